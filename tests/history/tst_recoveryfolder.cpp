/*
 * Tests the recovery copies of open script windows. A snapshot must encode and decode without its
 * password, and damaged bytes must be rejected. A TRecoveryFolder held by a live object keeps its
 * copies from being offered until the object is destroyed, and then TRecoveryOffer reads what was
 * left. The offer takes a folder over, skips but keeps copies that are unreadable or too large,
 * never follows links, and handles lock files that name no owner. The session file is checked last
 * for permissions, password, window order and active index. Each test uses its own numbered root
 * from newRoot.
 */
#include "CreationMode.h"
#include "TestEnvironment.h"

#include "history/ScriptSnapshotFormat.h"
#include "history/SessionFile.h"
#include "history/TRecoveryFolder.h"
#include "history/TRecoveryOffer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

TScriptSnapshot snapshot(const QString& database, const QString& text)
{
    // Every field gets a value that is not its default, so a round trip that dropped any field
    // would show. The password string is searched for in encoded bytes to prove it is never
    // written.
    TScriptSnapshot snapshot;
    snapshot.connection.DatabaseFile = database;
    snapshot.connection.Password = QStringLiteral("Secret-Wort");
    snapshot.connection.CommandTimeout = 30;
    snapshot.connection.MaxDatabaseSize = 256;
    snapshot.connection.LockEscalation = 70;
    snapshot.connection.CompactVersion = TCompactVersion::cv30;
    snapshot.scriptFileName = QStringLiteral("/home/ann/report.sql");
    snapshot.encodingName = QStringLiteral("Ascii");
    snapshot.text = text;
    snapshot.caretLine = 2;
    snapshot.caretIndex = 5;
    snapshot.changed = true;
    return snapshot;
}

// Gives "database:text" for each offered script in offer order, so one comparison checks which
// windows were offered, what they held and their order.
QStringList databasesOf(const TRecoveryOffer& offer)
{
    QStringList databases;
    for (const TRecoveryOffer::Script& script : offer.scripts())
        databases << script.snapshot.connection.DatabaseFile + QLatin1Char(':') + script.snapshot.text;
    return databases;
}

} // namespace

// Recovery copies: their form, the folder a running program holds, and what the next start
// finds of a program that ended without closing its windows.
class TestRecoveryFolder : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;
    // Numbers the roots. The link test also uses the current value to name its "elsewhere" folder
    // with the same number.
    int m_roots = 0;

    QString newRoot() { return m_files.scratchPath(QStringLiteral("recovery-%1").arg(++m_roots)); }

private Q_SLOTS:
    void aSnapshotComesBackWithoutItsPassword()
    {
        // The non-ASCII database path, the non-ASCII text and the CRLF check that characters and
        // line endings survive encoding.
        const TScriptSnapshot written = snapshot(QStringLiteral("/data/Läden.sdf"), QStringLiteral("SELECT 'ü'\r\nFROM T"));
        const QByteArray bytes = ScriptSnapshotFormat::encode(written);
        QVERIFY(!bytes.contains("Secret-Wort"));
        const TScriptSnapshot read = ScriptSnapshotFormat::decode(bytes);
        QCOMPARE(read.connection.DatabaseFile, written.connection.DatabaseFile);
        // The decoded password is empty even though the written one was not.
        QVERIFY(read.connection.Password.isEmpty());
        QCOMPARE(read.connection.CommandTimeout, 30);
        QCOMPARE(read.connection.MaxDatabaseSize, 256);
        QCOMPARE(read.connection.LockEscalation, 70);
        QCOMPARE(read.connection.CompactVersion, TCompactVersion::cv30);
        QCOMPARE(read.scriptFileName, written.scriptFileName);
        QCOMPARE(read.encodingName, written.encodingName);
        QCOMPARE(read.text, written.text);
        QCOMPARE(read.caretLine, 2);
        QCOMPARE(read.caretIndex, 5);
        QVERIFY(read.changed);
    }

    void unreadableBytesAreNoSnapshot_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        // The rows are: the first 40 bytes of a real encoding; a top-level array instead of an
        // object; and objects that lack the database or the script. Each must throw FormatError
        // rather than yield a partial snapshot.
        QTest::newRow("cut short") << ScriptSnapshotFormat::encode(snapshot(QStringLiteral("/a.sdf"), QStringLiteral("x"))).left(40);
        QTest::newRow("array") << QByteArray("[1, 2]");
        QTest::newRow("no database") << QByteArray("{\"script\": \"SELECT 1\"}");
        QTest::newRow("no script") << QByteArray("{\"database\": \"/a.sdf\"}");
    }

    void unreadableBytesAreNoSnapshot()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY_THROWS_EXCEPTION(ScriptSnapshotFormat::FormatError, ScriptSnapshotFormat::decode(bytes));
    }

    // While a program runs, its copies are its own; once it has gone, they are offered.
    void copiesOfARunningProgramAreNotOffered()
    {
        const QString root = newRoot();
        // The folder is held by a unique_ptr so it can be destroyed in the middle of the test with
        // reset.
        auto running = std::make_unique<TRecoveryFolder>(root);
        running->write(1, snapshot(QStringLiteral("/a.sdf"), QStringLiteral("one")));
        running->write(2, snapshot(QStringLiteral("/b.sdf"), QStringLiteral("two")));
        // Waiting for the writes puts both copies on disk, so an empty offer below is due to the
        // live owner, not to files not yet written.
        running->waitForWrites();
        const TRecoveryFolder starting(root);
        // The offer is made with the root and the starting folder's own path, and must find
        // nothing while the first folder object is alive.
        QVERIFY(TRecoveryOffer(root, starting.path()).scripts().empty());

        running.reset();
        const TRecoveryOffer offer(root, starting.path());
        // Once the owner is gone, both windows are offered, window 1 before window 2.
        QCOMPARE(databasesOf(offer), (QStringList{"/a.sdf:one", "/b.sdf:two"}));
    }

    void theLatestCopyOfAWindowReplacesTheEarlierOne()
    {
        const QString root = newRoot();
        {
            TRecoveryFolder folder(root);
            // Twenty writes for window 7 must leave only version 20. Window 8 is written and then
            // removed, so it must not be offered at all.
            for (int version = 1; version <= 20; ++version)
                folder.write(7, snapshot(QStringLiteral("/a.sdf"), QStringLiteral("version %1").arg(version)));
            folder.write(8, snapshot(QStringLiteral("/b.sdf"), QStringLiteral("closed")));
            folder.remove(8);
        }
        const TRecoveryOffer offer(root, QString());
        QCOMPARE(databasesOf(offer), (QStringList{"/a.sdf:version 20"}));
    }

    void aCleanEndLeavesNothing()
    {
        const QString root = newRoot();
        {
            TRecoveryFolder folder(root);
            folder.write(1, snapshot(QStringLiteral("/a.sdf"), QStringLiteral("one")));
            folder.remove(1);
        }
        // Writing a window, removing it and destroying the folder must leave the root with no
        // entries at all.
        QVERIFY(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

    // The offer takes a folder over: a second start meanwhile does not offer it again, and
    // the folder goes once its copies are done with.
    void anOfferTakesTheFolderOver()
    {
        const QString root = newRoot();
        // The temporary folder is destroyed at the end of this statement, so its copy is left
        // behind as if its program had ended.
        std::make_unique<TRecoveryFolder>(root)->write(3, snapshot(QStringLiteral("/a.sdf"), QStringLiteral("one")));
        {
            const TRecoveryOffer offer(root, QString());
            QCOMPARE(offer.scripts().size(), std::size_t(1));
            // A second offer made while the first one is still alive finds nothing.
            QVERIFY(TRecoveryOffer(root, QString()).scripts().empty());
            // Discarding the only script and then destroying the offer must empty the root
            // completely.
            TRecoveryOffer::discard(offer.scripts().front());
        }
        QVERIFY(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

    void anUnreadableCopyIsSkippedAndKept()
    {
        const QString root = newRoot();
        QString damagedCopy;
        {
            TRecoveryFolder folder(root);
            folder.write(1, snapshot(QStringLiteral("/a.sdf"), QStringLiteral("one")));
            folder.write(2, snapshot(QStringLiteral("/b.sdf"), QStringLiteral("two")));
            folder.waitForWrites();
            // Window 1's copy is cut to an incomplete object while its folder still exists. Window
            // 2's copy stays intact.
            damagedCopy = folder.copyFileName(1);
            QFile damaged(damagedCopy);
            QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            damaged.write("{\"database\": ");
        }
        {
            const TRecoveryOffer offer(root, QString());
            QCOMPARE(databasesOf(offer), (QStringList{"/b.sdf:two"}));
            QCOMPARE(offer.unreadable().size(), std::size_t(1));
            // The unreadable copy is reported under its original path. keptAs names a file that
            // holds the same damaged bytes.
            QCOMPARE(offer.unreadable().front().copyFile, damagedCopy);
            QFile kept(offer.unreadable().front().keptAs);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("{\"database\": "));
        }
        const TRecoveryOffer again(root, QString());
        // A second offer still offers window 2, which was neither restored nor discarded, but does
        // not report the kept copy again.
        QCOMPARE(databasesOf(again), (QStringList{"/b.sdf:two"}));
        QVERIFY(again.unreadable().empty());
    }

    void aCopyTooLargeToReadIsNamedAndKept()
    {
        const QString root = newRoot();
        QString largeCopy;
        {
            TRecoveryFolder folder(root);
            folder.write(1, snapshot(QStringLiteral("/a.sdf"), QStringLiteral("one")));
            folder.waitForWrites();
            largeCopy = folder.copyFileName(1);
            // 3 << 30 bytes is 3 GiB.
            QVERIFY(QFile::resize(largeCopy, qint64(3) << 30)); // sparse: no disk space taken
        }
        const TRecoveryOffer offer(root, QString());
        QVERIFY(offer.scripts().empty());
        QCOMPARE(offer.unreadable().size(), std::size_t(1));
        QCOMPARE(offer.unreadable().front().copyFile, largeCopy);
        // 3 << 30 bytes is 3072 MB, which is above the 256 MB limit named in the reason, so the
        // copy is not read at all.
        QCOMPARE(offer.unreadable().front().reason,
                 QStringLiteral("it holds 3072 MB, more than the 256 MB up to which a recovery copy is read"));
        // The kept file still has the full 3 GiB size.
        QCOMPARE(QFileInfo(offer.unreadable().front().keptAs).size(), qint64(3) << 30);
    }

    // A link among the run folders, or in one of them, is never followed: the files it
    // points at stay where they are, and a link in the recovery folder is not offered.
    void cleaningUpNeverFollowsALink()
    {
        const QString root = newRoot();
        const QString elsewhere = m_files.scratchPath(QStringLiteral("elsewhere-%1").arg(m_roots));
        QVERIFY(QDir().mkpath(elsewhere));
        const QString kept = elsewhere + QStringLiteral("/kept.txt");
        QFile keptFile(kept);
        QVERIFY(keptFile.open(QIODevice::WriteOnly));
        keptFile.close();
        std::make_unique<TRecoveryFolder>(root)->write(1, snapshot(QStringLiteral("/a.sdf"), QStringLiteral("one")));
        // After one write, the root holds a single run folder. An inner link is placed in it, and
        // a link named "1-1" is placed at the top of the root; both point at the elsewhere folder.
        const QString staleFolder = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot).constFirst();
        QVERIFY(QFile::link(elsewhere, QDir(root).filePath(staleFolder) + QStringLiteral("/inner-link")));
        QVERIFY(QFile::link(elsewhere, QDir(root).filePath(QStringLiteral("1-1"))));
        {
            const TRecoveryOffer offer(root, QString());
            // Only the real copy is offered, not the link in the root.
            QCOMPARE(databasesOf(offer), (QStringList{"/a.sdf:one"}));
            TRecoveryOffer::discard(offer.scripts().front());
        }
        // A folder is opened and closed again on the root before the checks, so they also cover
        // what a new start does with the leftovers.
        TRecoveryFolder(root).waitForWrites();
        QVERIFY(QFileInfo::exists(kept));
        QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"kept.txt"});
        // The only entry left in the root is the link "1-1" itself. The run folder and its inner
        // link are gone, and the elsewhere folder keeps kept.txt alone.
        QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList{"1-1"});
    }

    // A program that ended while it wrote its lock leaves the lock file without an owner's
    // name; its copies are offered all the same.
    void aLockNamingNoOwnerIsStale_data()
    {
        QTest::addColumn<QByteArray>("lockContents");
        // The rows are an empty lock, two lines with no process number, and 16 NUL bytes.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no process number") << QByteArray("tessaly\nhost\n");
        QTest::newRow("zeros") << QByteArray(16, '\0');
    }

    void aLockNamingNoOwnerIsStale()
    {
        QFETCH(QByteArray, lockContents);
        const QString root = newRoot();
        QString lockFile;
        {
            TRecoveryFolder folder(root);
            folder.write(1, snapshot(QStringLiteral("/a.sdf"), QStringLiteral("one")));
            // path() is joined to the file name without a separator, so it must already end in
            // one.
            lockFile = folder.path() + QStringLiteral("owner.lock");
        }
        QFile lock(lockFile);
        // NewOnly fails if the file exists, so this line also requires that the destroyed folder
        // removed its own lock.
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        lock.write(lockContents);
        lock.close();
        const TRecoveryOffer offer(root, QString());
        QCOMPARE(databasesOf(offer), (QStringList{"/a.sdf:one"}));
    }

    // A lock file without an owner's name that a running program holds is not taken.
    void aHeldLockNamingNoOwnerIsNotTaken()
    {
        const QString root = newRoot();
        TRecoveryFolder running(root);
        running.write(1, snapshot(QStringLiteral("/a.sdf"), QStringLiteral("one")));
        running.waitForWrites();
        QFile lock(running.path() + QStringLiteral("owner.lock"));
        // The held lock is emptied while its owner is still alive. An empty lock alone therefore
        // must not make the folder stale.
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.close();
        QVERIFY(TRecoveryOffer(root, QString()).scripts().empty());
    }

    void aNewSessionFileIsTheUsersAlone()
    {
        const CreationMode usualMode;
        const QString file = m_files.scratchPath(QStringLiteral("user-only-session.json"));
        // The session holds one window, with active index 0.
        QVERIFY(SessionFile::write(file, {{snapshot(QStringLiteral("/a.sdf"), QStringLiteral("one"))}, 0}));
        QVERIFY(CreationMode::isUserOnly(file));
    }

    void aSessionKeepsItsWindowsInOrder()
    {
        const QString file = m_files.scratchPath(QStringLiteral("session.json"));
        // Reading before the file exists gives an empty window list rather than an error.
        QVERIFY(SessionFile::read(file).windows.empty());
        QVERIFY(SessionFile::write(file, {{snapshot(QStringLiteral("/a.sdf"), QStringLiteral("one")),
                                           snapshot(QStringLiteral("/b.sdf"), QStringLiteral("two"))},
                                          1}));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(!written.readAll().contains("Secret-Wort"));
        const TSession session = SessionFile::read(file);
        QCOMPARE(session.windows.size(), std::size_t(2));
        QCOMPARE(session.windows.at(1).text, QStringLiteral("two"));
        // Index 1 marks the second window as active, and it must come back as written.
        QCOMPARE(session.activeIndex, 1);
    }
};

TESSALY_TEST_MAIN(TestRecoveryFolder)
#include "tst_recoveryfolder.moc"
