/*
 * Checks the single-instance link from both sides: the frame format a listening copy accepts, a
 * hand-over of a file name through a local socket, and two real program processes started one
 * after the other. Decoding is tested alone on byte arrays built by frame(). The channel tests
 * pair one listening TInstanceChannel with a sending one, on a fresh server name each time. A
 * hand-over blocks, so it runs inside HandOver on a thread of its own. Meanwhile the QTRY macros
 * keep the test thread's event loop turning, and that is what lets the listener read and answer.
 */
#include "TestEnvironment.h"

#include "shell/InstanceMessage.h"
#include "shell/TInstanceChannel.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

using InstanceMessage::Status;

// Builds a raw message the way decode expects it: the four header bytes, then the name length as
// two bytes with the high byte first, then the name bytes. For the six-byte name "/a.sdf" the two
// length bytes are 0x00 and 0x06.
QByteArray frame(const QByteArray& name)
{
    const char length[2] = {char(name.size() >> 8), char(name.size() & 0xff)};
    return QByteArrayLiteral("TSLY") + QByteArray(length, 2) + name;
}

// Runs a hand-over on a thread of its own: the listening channel answers on this one.
class HandOver
{
public:
    // Starts the thread at once. m_taken is declared before m_thread, so it is already false when
    // the thread may write it. The channel is captured by reference and must outlive this object.
    HandOver(const TInstanceChannel& channel, const QString& fileName)
        : m_thread(QThread::create([this, &channel, fileName] { m_taken = channel.handOver(fileName); }))
    {
        m_thread->start();
    }
    // Waiting here keeps the thread, which uses both this object and the channel, from running on
    // after either is destroyed.
    ~HandOver() { m_thread->wait(); }
    bool finished() const { return m_thread->isFinished(); }
    bool taken() const { return m_taken; }

private:
    // Atomic because the worker thread writes it and the test thread reads it through taken().
    std::atomic<bool> m_taken = false;
    std::unique_ptr<QThread> m_thread;
};

} // namespace

// Registers Status with the meta-type system so that decode_data can use it as a column type and
// decode can fetch it.
Q_DECLARE_METATYPE(InstanceMessage::Status)

// The channel between a second start and the running copy: the message checked as outside
// input, the hand-over of a file, and the program itself started twice.
class TestInstanceChannel : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;
    QString m_database;
    int m_channels = 0;

    // Each call gives a new socket path under the scratch folder (channel-1, channel-2 and so on),
    // so no test connects to a listener left over from an earlier one.
    QString newServerName() { return m_files.scratchPath(QStringLiteral("channel-%1").arg(++m_channels)); }

private Q_SLOTS:
    // An empty file is enough, because the hand-over tests only need the database path to exist.
    void initTestCase()
    {
        m_database = m_files.scratchPath(QStringLiteral("Shop.sdf"));
        QFile file(m_database);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("fileName");
        const QString name = QStringLiteral("/home/ann/Läden.sdf");
        QTest::newRow("message") << frame(name.toUtf8()) << Status::Complete << name;
        QTest::newRow("nothing yet") << QByteArray() << Status::Incomplete << QString();
        QTest::newRow("part of the header") << QByteArray("TSL") << Status::Incomplete << QString();
        // Three bytes short of the declared length means the rest may still come, so the status
        // stays Incomplete rather than Invalid.
        QTest::newRow("part of the name") << frame(name.toUtf8()).chopped(3) << Status::Incomplete << QString();
        QTest::newRow("another protocol") << QByteArray("GET / HTTP/1.1\r\n") << Status::Invalid << QString();
        // One byte beyond the declared length is refused outright instead of being left for a
        // later message.
        QTest::newRow("bytes after the name") << frame("/a.sdf") + "x" << Status::Invalid << QString();
        QTest::newRow("empty name") << frame(QByteArray()) << Status::Invalid << QString();
        // The header alone declares 65535 name bytes. decode must reject this from the length
        // field, before any name bytes arrive.
        QTest::newRow("too long") << QByteArray("TSLY\xff\xff") << Status::Invalid << QString();
        // A name must be absolute. This row and every row below it is a complete frame whose
        // content is refused.
        QTest::newRow("relative name") << frame("a.sdf") << Status::Invalid << QString();
        QTest::newRow("line break") << frame("/a.sdf\n/b.sdf") << Status::Invalid << QString();
        // The explicit size 8 keeps the zero byte and the x after it, which a plain literal would
        // cut off at the zero.
        QTest::newRow("zero byte") << frame(QByteArray("/a.sdf\0x", 8)) << Status::Invalid << QString();
        QTest::newRow("not UTF-8") << frame("/caf\xe9.sdf") << Status::Invalid << QString();
    }

    void decode()
    {
        QFETCH(QByteArray, received);
        QFETCH(Status, status);
        QFETCH(QString, fileName);
        const InstanceMessage::Decoded decoded = InstanceMessage::decode(received);
        QCOMPARE(decoded.status, status);
        QCOMPARE(decoded.fileName, fileName);
    }

    // encode must return an empty array for each name that decode would reject, so a sender never
    // writes a message the listener refuses.
    void encodeSendsOnlyWhatDecodeTakes()
    {
        const QString name = QStringLiteral("/home/ann/Läden.sdf");
        QCOMPARE(InstanceMessage::decode(InstanceMessage::encode(name)).fileName, name);
        QVERIFY(InstanceMessage::encode(QStringLiteral("a.sdf")).isEmpty());
        QVERIFY(InstanceMessage::encode(QStringLiteral("/a\tb.sdf")).isEmpty());
        // The slash plus maxNameBytes letters comes to maxNameBytes + 1 bytes, one past the limit.
        QVERIFY(InstanceMessage::encode(QLatin1Char('/') + QString(InstanceMessage::maxNameBytes, QLatin1Char('a'))).isEmpty());
    }

    // A relative name is made absolute by the start that sends it.
    void theRunningCopyTakesAnExistingFile()
    {
        const QString name = newServerName();
        TInstanceChannel running(name);
        QVERIFY(running.listen());
        QSignalSpy received(&running, &TInstanceChannel::fileReceived);
        const TInstanceChannel sender(name);
        const QFileInfo database(m_database);
        // The bare file name in the second pass resolves against this folder, so both passes must
        // arrive as the same absolute path.
        QVERIFY(QDir::setCurrent(database.absolutePath()));
        for (const QString& given : {m_database, database.fileName()}) {
            // The object lives for one pass only. Its destructor joins the thread before the next
            // hand-over starts.
            HandOver handOver(sender, given);
            // QTRY_VERIFY spins the event loop, which lets running accept and answer while the
            // hand-over waits on its own thread.
            QTRY_VERIFY(handOver.finished());
            QVERIFY(handOver.taken());
        }
        QCOMPARE(received.count(), 2);
        QCOMPARE(received.at(0).at(0).toString(), m_database);
        QCOMPARE(received.at(1).at(0).toString(), m_database);
    }

    void aMissingFileIsRefused()
    {
        const QString name = newServerName();
        TInstanceChannel running(name);
        QVERIFY(running.listen());
        QSignalSpy received(&running, &TInstanceChannel::fileReceived);
        const TInstanceChannel sender(name);
        // The running copy refuses a path that does not exist, and the sender learns this through
        // a false result.
        HandOver handOver(sender, m_files.scratchPath(QStringLiteral("gone.sdf")));
        QTRY_VERIFY(handOver.finished());
        QVERIFY(!handOver.taken());
        QCOMPARE(received.count(), 0);
    }

    void withoutARunningCopyNothingIsHandedOver()
    {
        const TInstanceChannel sender(newServerName());
        // No listener exists under the fresh name, so this is called directly on the test thread:
        // nothing has to answer.
        QVERIFY(!sender.handOver(m_database));
    }

    void onlyOneCopyListens()
    {
        const QString name = newServerName();
        TInstanceChannel first(name);
        QVERIFY(first.listen());
        TInstanceChannel second(name);
        // The second listen fails while the first keeps serving the name.
        QVERIFY(!second.listen());
        QVERIFY(first.isListening());
    }

    void aSocketLeftBehindIsReplaced()
    {
        const QString name = newServerName();
        // An ordinary file at the server path, with nothing listening behind it, must not stop
        // listen from taking the name.
        QFile leftBehind(name);
        QVERIFY(leftBehind.open(QIODevice::WriteOnly));
        leftBehind.close();
        TInstanceChannel channel(name);
        QVERIFY(channel.listen());
    }

    void aStrangerIsHungUpOn()
    {
        const QString name = newServerName();
        TInstanceChannel running(name);
        QVERIFY(running.listen());
        QSignalSpy received(&running, &TInstanceChannel::fileReceived);
        QLocalSocket stranger;
        stranger.connectToServer(name);
        QVERIFY(stranger.waitForConnected(TInstanceChannel::TimeoutMs));
        // Bytes of another protocol decode as Invalid, so the channel closes the connection
        // instead of waiting for more.
        stranger.write("GET / HTTP/1.1\r\n\r\n");
        QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
        // The channel sent nothing back before closing.
        QCOMPARE(stranger.bytesAvailable(), qint64(0));
        QCOMPARE(received.count(), 0);
    }

    // The program itself: a second start with a file hands it over and ends, while the
    // first copy runs on.
    void aSecondStartHandsItsFileToTheFirst()
    {
        const QString runtime = m_files.scratchPath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        // The runtime folder is readable, writable and searchable by its owner only.
        // XDG_RUNTIME_DIR points the program there, so the instance socket lands in the scratch
        // folder.
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_files.scratchPath(QStringLiteral("config")));
        // The offscreen platform lets the program start with no display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString program = QStringLiteral(TESSALY_BUILD_DIR "/src/tessaly");

        QProcess first;
        first.setProcessEnvironment(environment);
        first.start(program);
        QVERIFY(first.waitForStarted());
        // The socket file appearing in the runtime folder shows that the first copy is listening.
        // This must hold before the second start, or there is no copy to hand over to.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("com.orvane.Tessaly.instance"))), 30000);

        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(program, {m_database});
        // An exit code of 0, with the first copy still running, means the second start handed its
        // file over and ended.
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        // The first copy never ends on its own, so it is killed and then waited for.
        first.kill();
        first.waitForFinished();
    }
};

TESSALY_TEST_MAIN(TestInstanceChannel)
#include "tst_instancechannel.moc"
