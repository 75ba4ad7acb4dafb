#include "TestEnvironment.h"

#include "LocalUpdateServer.h"
#include "core/SettingsKeys.h"
#include "core/TSettingsStore.h"
#include "update/TAutoUpgrader.h"
#include "update/TUpgradeEvents.h"
#include "update/UpdateSignature.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace {

// Records the events of the update component; answers OnBeginUpgrade with canUpgrade.
class EventRecorder : public TUpgradeEvents
{
public:
    QStringList events;
    QList<int> percents;
    QByteArray message;
    bool canUpgrade = true;
    bool done = false;

    void OnHostUnreachable(const QString& hostName) override { finish("HostUnreachable " + hostName); }
    void OnNoInfoFile() override { finish("NoInfoFile"); }
    void OnNoUpdateAvailable() override { finish("NoUpdateAvailable"); }
    void OnBeginUpgrade(const QByteArray& text, QStringList& files, bool& upgrade) override
    {
        message = text;
        events.append("BeginUpgrade " + files.join(' '));
        upgrade = canUpgrade;
        done = !canUpgrade;
    }
    void OnProgress(const QString&, int percent) override { percents.append(percent); }
    void OnLostFile(const QString& fileUrl, bool& continueUpgrade) override
    {
        continueUpgrade = false;
        finish("LostFile " + fileUrl);
    }
    void OnConnLost(const QString& fileUrl) override { finish("ConnLost " + fileUrl); }
    void OnEndUpgrade() override { finish("EndUpgrade"); }

private:
    void finish(const QString& event)
    {
        events.append(event);
        done = true;
    }
};

struct SetupStart
{
    QString program;
    QStringList arguments;
    bool programEnded = false;
};

QByteArray setupProgram()
{
    QByteArray bytes;
    for (int i = 0; i < 300000; ++i)
        bytes.append(char(i * 7 % 251));
    return bytes;
}

} // namespace

class TestAutoUpgrader : public QObject
{
    Q_OBJECT

private:
    TUpgradeSettings settingsFor(const QUrl& information, SetupStart& start) const
    {
        TUpgradeSettings settings;
        settings.informationUrl = information;
        settings.publicKey = m_key.publicKey();
        settings.downloadFolder = m_folder.path();
        settings.transferTimeoutMs = 10000;
        settings.startSetup = [&start](const QString& program, const QStringList& arguments) {
            start.program = program;
            start.arguments = arguments;
            return true;
        };
        settings.endProgram = [&start] { start.programEnded = true; };
        return settings;
    }

    // Runs one check against the server until its last event; a public key given replaces
    // the test's own.
    QStringList check(const QUrl& information, EventRecorder& events, SetupStart& start,
                      const QString& publicKey = QString())
    {
        TUpgradeSettings settings = settingsFor(information, start);
        if (!publicKey.isNull())
            settings.publicKey = publicKey;
        TAutoUpgrader upgrader(settings, events);
        upgrader.CheckUpdate();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(events.done, 20000); }();
        return events.events;
    }

    // Offers version 2.0 with the setup and, unless it is null, its signature file.
    static void serveSetup(LocalUpdateServer& server, const QByteArray& setup, const QByteArray& signature)
    {
        server.serve("/update.inf", informationFile("2.0", server.url("/files/setup.exe")));
        server.serve("/files/setup.exe", setup);
        if (!signature.isNull())
            server.serve("/files/setup.exe.sig", signature);
    }

    QStringList downloadedFiles() const { return QDir(m_folder.path()).entryList(QDir::Files); }

    TestSigningKey m_key;
    QTemporaryDir m_folder;

private Q_SLOTS:
    void init()
    {
        QDir folder(m_folder.path());
        for (const QString& name : folder.entryList(QDir::Files))
            folder.remove(name);
    }

    void permitsHttpsAndLoopbackHttpOnly_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("permitted");
        QTest::newRow("https") << QUrl("https://tessaly.example.com/update.inf") << true;
        QTest::newRow("http to 127.0.0.1") << QUrl("http://127.0.0.1:8080/update.inf") << true;
        QTest::newRow("http to ::1") << QUrl("http://[::1]/update.inf") << true;
        QTest::newRow("http to localhost") << QUrl("http://localhost/update.inf") << true;
        QTest::newRow("http to another host") << QUrl("http://tessaly.example.com/update.inf") << false;
        QTest::newRow("http to a name that starts like loopback") << QUrl("http://127.0.0.1.example.com/x") << false;
        QTest::newRow("ftp") << QUrl("ftp://127.0.0.1/update.inf") << false;
        QTest::newRow("file") << QUrl("file:///etc/passwd") << false;
        QTest::newRow("no address") << QUrl() << false;
    }

    void permitsHttpsAndLoopbackHttpOnly()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, permitted);
        QCOMPARE(TAutoUpgrader::isPermittedAddress(url), permitted);
    }

    void reportsWhatTheCheckFinds_data()
    {
        QTest::addColumn<QByteArray>("information");
        QTest::addColumn<QString>("event");
        QTest::newRow("missing file") << QByteArray() << "NoInfoFile";
        QTest::newRow("not an information file") << QByteArray("<html>Moved</html>") << "NoInfoFile";
        QTest::newRow("no update") << informationFile("1.0.0", QUrl("https://example.com/setup.exe"))
                                   << "NoUpdateAvailable";
        QTest::newRow("version not a number") << informationFile("latest", QUrl("https://example.com/setup.exe"))
                                              << "NoInfoFile";
    }

    void reportsWhatTheCheckFinds()
    {
        QFETCH(QByteArray, information);
        QFETCH(QString, event);
        LocalUpdateServer server;
        if (!information.isNull())
            server.serve("/update.inf", information);
        EventRecorder events;
        SetupStart start;
        QCOMPARE(check(server.url("/update.inf"), events, start), QStringList{event});
        QCOMPARE(server.requested, QStringList{"/update.inf"});
    }

    void asksForThePasswordTheSiteWants_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("event");
        QTest::newRow("right password") << "s3cret" << true << "NoUpdateAvailable";
        QTest::newRow("declined") << "" << false << "NoInfoFile";
        QTest::newRow("wrong password") << "guess" << true << "NoInfoFile";
    }

    void asksForThePasswordTheSiteWants()
    {
        QFETCH(QString, password);
        QFETCH(bool, answered);
        QFETCH(QString, event);
        LocalUpdateServer server;
        server.requireCredentials("ann", "s3cret");
        server.serve("/update.inf", informationFile("1.0.0", QUrl("https://example.com/setup.exe")));
        EventRecorder events;
        SetupStart start;
        TUpgradeSettings settings = settingsFor(server.url("/update.inf"), start);
        int asked = 0;
        QString askedHost;
        QString askedRealm;
        settings.askCredentials = [&](const QString& host, const QString& realm, QString& user, QString& given) {
            ++asked;
            askedHost = host;
            askedRealm = realm;
            user = QStringLiteral("ann");
            given = password;
            return answered;
        };
        TAutoUpgrader upgrader(settings, events);
        upgrader.CheckUpdate();
        QTRY_VERIFY_WITH_TIMEOUT(events.done, 20000);
        QCOMPARE(events.events, QStringList{event});
        QVERIFY(asked >= 1 && asked <= 3);
        QCOMPARE(askedHost, QStringLiteral("127.0.0.1"));
        QCOMPARE(askedRealm, QStringLiteral("updates"));
    }

    void reportsAnUnreachableHost()
    {
        QUrl closed;
        {
            LocalUpdateServer server;
            closed = server.url("/update.inf");
        }
        EventRecorder events;
        SetupStart start;
        QCOMPARE(check(closed, events, start), QStringList{"HostUnreachable 127.0.0.1"});
    }

    void refusesPlainHttpToAnotherHostWithoutAsking()
    {
        EventRecorder events;
        SetupStart start;
        QCOMPARE(check(QUrl("http://tessaly.invalid/update.inf"), events, start), QStringList{"NoInfoFile"});
    }

    void followsOnlyPermittedRedirects()
    {
        LocalUpdateServer server;
        server.serve("/update.inf", informationFile("1.0.0", QUrl("https://example.com/setup.exe")));
        server.redirect("/moved.inf", server.url("/update.inf"));
        server.redirect("/away.inf", QUrl("http://tessaly.invalid/update.inf"));
        EventRecorder followed;
        EventRecorder refused;
        SetupStart start;
        QCOMPARE(check(server.url("/moved.inf"), followed, start), QStringList{"NoUpdateAvailable"});
        QCOMPARE(check(server.url("/away.inf"), refused, start), QStringList{"NoInfoFile"});
        QCOMPARE(server.requested, QStringList({"/moved.inf", "/update.inf", "/away.inf"}));
    }

    void readsAddressAndKeyFromTheSettings()
    {
        TSettingsStore settings(m_folder.filePath("settings.ini"));
        const TUpgradeSettings defaults = TUpgradeSettings::fromSettings(settings);
        QVERIFY(defaults.informationUrl.scheme() == QStringLiteral("https"));
        QVERIFY(TAutoUpgrader::isPermittedAddress(defaults.informationUrl));
        UpdateSignature publisherKey(defaults.publicKey);
        QCOMPARE(defaults.restartParameters, QStringList({"/suppressmsgboxes", "/verysilent"}));

        settings.write(SettingsKeys::UpdateURL, QStringLiteral("http://127.0.0.1:1/update.inf"));
        settings.write(SettingsKeys::UpdatePublicKey, m_key.publicKey());
        const TUpgradeSettings configured = TUpgradeSettings::fromSettings(settings);
        QCOMPARE(configured.informationUrl, QUrl("http://127.0.0.1:1/update.inf"));
        QCOMPARE(configured.publicKey, m_key.publicKey());
    }

    void declinedUpdateDownloadsNothing()
    {
        LocalUpdateServer server;
        server.serve("/update.inf", informationFile("2.0", server.url("/files/setup.exe"), "{<p>history</p>}"));
        EventRecorder events;
        events.canUpgrade = false;
        SetupStart start;
        QCOMPARE(check(server.url("/update.inf"), events, start),
                 QStringList{"BeginUpgrade " + server.url("/files/setup.exe").toString()});
        QCOMPARE(events.message, QByteArray("<p>history</p>"));
        QCOMPARE(server.requested, QStringList{"/update.inf"});
        QVERIFY(start.program.isEmpty());
    }

    void startsAVerifiedSetupWithTheRestartParameters()
    {
        LocalUpdateServer server;
        const QByteArray setup = setupProgram();
        serveSetup(server, setup, m_key.signatureFile(setup));
        EventRecorder events;
        SetupStart start;
        const QStringList seen = check(server.url("/update.inf"), events, start);

        QCOMPARE(seen.last(), QStringLiteral("EndUpgrade"));
        QVERIFY(!events.percents.isEmpty());
        QCOMPARE(events.percents.last(), 100);
        const QString saved = QDir(m_folder.path()).filePath("setup.exe");
        QCOMPARE(start.program, saved);
        QCOMPARE(start.arguments, QStringList({"/suppressmsgboxes", "/verysilent"}));
        QVERIFY(start.programEnded);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), setup);
        QVERIFY(file.permissions() & QFile::ExeOwner);
    }

    void neverStartsASetupWithoutItsSignature_data()
    {
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<QString>("publicKey");
        const QByteArray setup = setupProgram();
        TestSigningKey otherKey;
        QTest::newRow("missing") << QByteArray() << QString();
        QTest::newRow("made by another key") << otherKey.signatureFile(setup) << QString();
        QTest::newRow("of other data") << m_key.signatureFile(setup + "x") << QString();
        QTest::newRow("not base64") << QByteArray("not a signature") << QString();
        QTest::newRow("too short") << m_key.signatureFile(setup).left(40) << QString();
        QTest::newRow("too large") << QByteArray(TAutoUpgrader::maximumSignatureSize + 1, 'A') << QString();
        QTest::newRow("public key that is no key") << m_key.signatureFile(setup) << "not a key";
        QTest::newRow("empty public key") << m_key.signatureFile(setup) << "";
    }

    void neverStartsASetupWithoutItsSignature()
    {
        QFETCH(QByteArray, signature);
        QFETCH(QString, publicKey);
        LocalUpdateServer server;
        serveSetup(server, setupProgram(), signature);
        EventRecorder events;
        SetupStart start;
        QCOMPARE(check(server.url("/update.inf"), events, start, publicKey).last(),
                 "LostFile " + server.url("/files/setup.exe").toString());
        QVERIFY(start.program.isEmpty());
        QVERIFY(!start.programEnded);
        QCOMPARE(downloadedFiles(), QStringList{});
    }

    void reportsAMissingSetupAsLost()
    {
        LocalUpdateServer server;
        server.serve("/update.inf", informationFile("2.0", server.url("/files/setup.exe")));
        EventRecorder events;
        SetupStart start;
        QCOMPARE(check(server.url("/update.inf"), events, start).last(),
                 "LostFile " + server.url("/files/setup.exe").toString());
        QVERIFY(start.program.isEmpty());
    }

    void reportsAConnectionLostMidDownload()
    {
        LocalUpdateServer server;
        const QByteArray setup = setupProgram();
        server.serve("/update.inf", informationFile("2.0", server.url("/files/setup.exe")));
        server.cutOff("/files/setup.exe", setup, setup.size() / 3);
        server.serve("/files/setup.exe.sig", m_key.signatureFile(setup));
        EventRecorder events;
        SetupStart start;
        QCOMPARE(check(server.url("/update.inf"), events, start).last(),
                 "ConnLost " + server.url("/files/setup.exe").toString());
        QVERIFY(start.program.isEmpty());
        QCOMPARE(downloadedFiles(), QStringList{});
    }

    void refusesASetupAddressOutsideTheRules()
    {
        LocalUpdateServer server;
        server.serve("/update.inf", informationFile("2.0", QUrl("http://tessaly.invalid/setup.exe")));
        EventRecorder events;
        SetupStart start;
        QCOMPARE(check(server.url("/update.inf"), events, start).last(),
                 QStringLiteral("LostFile http://tessaly.invalid/setup.exe"));
        QCOMPARE(server.requested, QStringList{"/update.inf"});
    }
};

TESSALY_TEST_MAIN(TestAutoUpgrader)
#include "tst_autoupgrader.moc"
