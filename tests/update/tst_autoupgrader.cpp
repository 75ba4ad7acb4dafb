/*
 * Tests TAutoUpgrader end to end against a LocalUpdateServer on loopback. Each test serves a
 * signed information file and, where needed, a setup and its signature, runs one CheckUpdate
 * through check(), and then compares the events EventRecorder collected, the paths the server was
 * asked for, what startSetup received and which files are left in the temporary download folder.
 * settingsFor ties the settings to the test's key pair and folder, and replaces starting the setup
 * and ending the program with lambdas that only record into a SetupStart. init empties the shared
 * download folder before each test, so downloadedFiles sees only that test's files.
 */
#include "TestEnvironment.h"

#include "LocalUpdateServer.h"
#include "core/SettingsKeys.h"
#include "core/TSettingsStore.h"
#include "platform/ProgramFolder.h"
#include "update/TAutoUpgrader.h"
#include "update/TUpgradeEvents.h"
#include "update/UpdateInformation.h"
#include "update/UpdateSignature.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

namespace {

// Records the events of the update component; answers OnBeginUpgrade with canUpgrade.
class EventRecorder : public TUpgradeEvents
{
public:
    // Every event in arrival order. Terminal events come from finish and BeginUpgrade from its own
    // handler, so tests compare either the whole list or its last entry.
    QStringList events;
    // Every percent OnProgress reported; the successful run expects at least one, with 100 last.
    QList<int> percents;
    // The text passed to OnBeginUpgrade. declinedUpdateDownloadsNothing expects "<p>history</p>"
    // when the information file's message is "{<p>history</p>}".
    QByteArray message;
    bool canUpgrade = true;
    // check polls this flag with a 20 s limit, so every path that ends a run must set it.
    bool done = false;

    void OnHostUnreachable(const QString& hostName) override { finish("HostUnreachable " + hostName); }
    void OnNoInfoFile() override { finish("NoInfoFile"); }
    void OnNoUpdateAvailable() override { finish("NoUpdateAvailable"); }
    void OnRefused(const QString& reason) override { finish("Refused " + reason); }
    void OnBeginUpgrade(const QByteArray& text, bool latestIsNewer, QStringList& files, bool& upgrade) override
    {
        message = text;
        // The files are joined with spaces after "BeginUpgrade ", or after "BeginUpgrade not newer
        // " when latestIsNewer is false.
        events.append((latestIsNewer ? "BeginUpgrade " : "BeginUpgrade not newer ") + files.join(' '));
        upgrade = canUpgrade;
        // When the update is declined, the tests expect no later event, so the wait ends here.
        done = !canUpgrade;
    }
    void OnProgress(const QString&, int percent) override { percents.append(percent); }
    void OnLostFile(const QString& fileUrl, bool& continueUpgrade) override
    {
        // Refusing to continue makes the first lost file end the run, which lets the tests read
        // the LostFile entry as the last event.
        continueUpgrade = false;
        finish("LostFile " + fileUrl);
    }
    void OnConnLost(const QString& fileUrl) override { finish("ConnLost " + fileUrl); }
    void OnEndUpgrade() override { finish("EndUpgrade"); }

private:
    // Shared by every terminal event: records it and releases the wait in check.
    void finish(const QString& event)
    {
        events.append(event);
        done = true;
    }
};

// Stands in for the process launch: an empty program afterwards means startSetup was never called,
// and programEnded tells whether endProgram ran.
struct SetupStart
{
    QString program;
    QStringList arguments;
    bool programEnded = false;
};

// Builds 300000 bytes where byte i is i * step % 251. With step 7 they run 0, 7, 14, ...; step 11
// gives different content of the same size, so the named and the older setup differ only in their
// bytes and hash.
QByteArray setupProgram(int step = 7)
{
    QByteArray bytes;
    for (int i = 0; i < 300000; ++i)
        bytes.append(char(i * step % 251));
    return bytes;
}

// The exact event text the signature refusal tests compare against.
const QString unsignedInformation =
    QStringLiteral("Refused The update information file does not carry a valid signature of the publisher.");

} // namespace

class TestAutoUpgrader : public QObject
{
    Q_OBJECT

private:
    // Both lambdas capture start by reference, so the SetupStart must outlive the upgrader built
    // from these settings. startSetup returns true, reporting a successful launch.
    TUpgradeSettings settingsFor(const QUrl& information, SetupStart& start) const
    {
        TUpgradeSettings settings;
        settings.informationUrl = information;
        settings.publicKey = m_key.publicKey();
        settings.downloadFolder = m_folder.path();
        // Ten seconds, well below the 20000 ms that check waits for the last event.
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
        // A null key keeps the test's key, but an empty string is not null: the "empty public key"
        // row passes "" and so replaces the key with an empty one.
        if (!publicKey.isNull())
            settings.publicKey = publicKey;
        return check(settings, events);
    }

    QStringList check(const TUpgradeSettings& settings, EventRecorder& events)
    {
        // The upgrader lives on this stack frame until the wait below ends.
        TAutoUpgrader upgrader(settings, events);
        upgrader.CheckUpdate();
        // QTRY_VERIFY_WITH_TIMEOUT fails with a bare return; wrapping it in a void lambda keeps
        // that return legal inside a function returning QStringList.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(events.done, 20000); }();
        return events.events;
    }

    // Offers version 2.0 with the setup and, unless it is null, its signature file.
    void serveSetup(LocalUpdateServer& server, const QByteArray& setup, const QByteArray& signature) const
    {
        // The setup is given as setupData, so the information file carries its SHA-256 hash as
        // well as the address.
        m_key.serveSigned(server, "/update.inf", informationFile("2.0", server.url("/files/setup.exe"), "{}", setup));
        server.serve("/files/setup.exe", setup);
        // With a null signature no .sig is served, and the server answers 404 for it.
        if (!signature.isNull())
            server.serve("/files/setup.exe.sig", signature);
    }

    // Every file in the download folder and below, by its path from there.
    QStringList downloadedFiles() const
    {
        QStringList files;
        // Subdirectories are searched because each download lands in its own folder; paths are
        // made relative and sorted so they compare with fixed lists.
        QDirIterator found(m_folder.path(), QDir::Files, QDirIterator::Subdirectories);
        while (found.hasNext())
            files.append(QDir(m_folder.path()).relativeFilePath(found.next()));
        files.sort();
        return files;
    }

    TestSigningKey m_key;
    QTemporaryDir m_folder;

private Q_SLOTS:
    // m_folder is one QTemporaryDir for all test functions. Clearing it here keeps files of an
    // earlier test, such as keepsServerNamesOutOfTheFileSystem's own settings.ini, from showing up
    // in downloadedFiles.
    void init()
    {
        QDir folder(m_folder.path());
        for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            entry.isDir() ? QDir(entry.filePath()).removeRecursively() : folder.remove(entry.fileName());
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
        // An empty QUrl has no scheme or host and is expected to be refused.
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
        // A null body means the test serves nothing, so the server answers 404.
        QTest::newRow("missing file") << QByteArray() << "NoInfoFile";
        QTest::newRow("not an information file") << QByteArray("<html>Moved</html>") << "NoInfoFile";
        QTest::newRow("no update") << informationFile("1.0.0", QUrl("https://example.com/setup.exe"))
                                   << "NoUpdateAvailable";
        // A version that is not a number is expected to make the file count as no information
        // file.
        QTest::newRow("version not a number") << informationFile("latest", QUrl("https://example.com/setup.exe"))
                                              << "NoInfoFile";
    }

    void reportsWhatTheCheckFinds()
    {
        QFETCH(QByteArray, information);
        QFETCH(QString, event);
        LocalUpdateServer server;
        // isNull separates the "missing file" row from any served body.
        if (!information.isNull())
            m_key.serveSigned(server, "/update.inf", information);
        EventRecorder events;
        SetupStart start;
        QCOMPARE(check(server.url("/update.inf"), events, start), QStringList{event});
        QCOMPARE(server.requested.first(), QStringLiteral("/update.inf"));
        // The check may stop after the first request, or may go on to fetch the signature file;
        // the assertion accepts either path but no other request.
        QVERIFY(server.requested.size() == 1 || server.requested.last() == QStringLiteral("/update.inf.sig"));
    }

    void asksForThePasswordTheSiteWants_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("event");
        QTest::newRow("right password") << "s3cret" << true << "NoUpdateAvailable";
        // The callback returns false here, declining to give credentials.
        QTest::newRow("declined") << "" << false << "NoInfoFile";
        QTest::newRow("wrong password") << "guess" << true << "NoInfoFile";
    }

    void asksForThePasswordTheSiteWants()
    {
        QFETCH(QString, password);
        QFETCH(bool, answered);
        QFETCH(QString, event);
        LocalUpdateServer server;
        // Every request without this Basic header gets 401 with realm "updates", including the
        // .sig request.
        server.requireCredentials("ann", "s3cret");
        m_key.serveSigned(server, "/update.inf", informationFile("1.0.0", QUrl("https://example.com/setup.exe")));
        EventRecorder events;
        SetupStart start;
        TUpgradeSettings settings = settingsFor(server.url("/update.inf"), start);
        int asked = 0;
        QString askedHost;
        QString askedRealm;
        // The callback receives the host and realm of the 401 answer, fills in user and password,
        // and returns whether it answered.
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
        // Between one and three prompts are accepted, so a repeated prompt after a refused
        // password still passes.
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
        // Plain http to a non-loopback host; the .invalid name never resolves, and the expected
        // result is NoInfoFile.
        QCOMPARE(check(QUrl("http://tessaly.invalid/update.inf"), events, start), QStringList{"NoInfoFile"});
    }

    void followsOnlyPermittedRedirects()
    {
        LocalUpdateServer server;
        m_key.serveSigned(server, "/update.inf", informationFile("1.0.0", QUrl("https://example.com/setup.exe")));
        // /moved.inf points to a permitted loopback address, /away.inf to plain http on another
        // host.
        server.redirect("/moved.inf", server.url("/update.inf"));
        server.redirect("/away.inf", QUrl("http://tessaly.invalid/update.inf"));
        EventRecorder followed;
        EventRecorder refused;
        SetupStart start;
        QCOMPARE(check(server.url("/moved.inf"), followed, start), QStringList{"NoUpdateAvailable"});
        QCOMPARE(check(server.url("/away.inf"), refused, start), QStringList{"NoInfoFile"});
        // After /away.inf there is no further request, so the refused redirect was never followed.
        QCOMPARE(server.requested, QStringList({"/moved.inf", "/update.inf", "/update.inf.sig", "/away.inf"}));
    }

    void readsAddressAndKeyFromTheSettings()
    {
        TSettingsStore settings(m_folder.filePath("settings.ini"));
        const TUpgradeSettings defaults = TUpgradeSettings::fromSettings(settings);
        // The built-in address uses https and passes the same address rule the upgrader applies.
        QVERIFY(defaults.informationUrl.scheme() == QStringLiteral("https"));
        QVERIFY(TAutoUpgrader::isPermittedAddress(defaults.informationUrl));
        UpdateSignature publisherKey(defaults.publicKey);
        QCOMPARE(defaults.restartParameters, QStringList({"/suppressmsgboxes", "/verysilent"}));

        // Values written to the store take precedence over the defaults in fromSettings.
        settings.write(SettingsKeys::UpdateURL, QStringLiteral("http://127.0.0.1:1/update.inf"));
        settings.write(SettingsKeys::UpdatePublicKey, m_key.publicKey());
        const TUpgradeSettings configured = TUpgradeSettings::fromSettings(settings);
        QCOMPARE(configured.informationUrl, QUrl("http://127.0.0.1:1/update.inf"));
        QCOMPARE(configured.publicKey, m_key.publicKey());
        QCOMPARE(configured.downloadFolder, platform::cacheFolder() + QStringLiteral("updates"));
        // The download folder lies in the cache folder, outside the program's own folder.
        QVERIFY(!configured.downloadFolder.startsWith(platform::programFolder()));
    }

    void declinedUpdateDownloadsNothing()
    {
        LocalUpdateServer server;
        m_key.serveSigned(server, "/update.inf",
                          informationFile("2.0", server.url("/files/setup.exe"), "{<p>history</p>}"));
        EventRecorder events;
        // Declining in OnBeginUpgrade must leave the setup unrequested: only the information file
        // and its signature appear in requested.
        events.canUpgrade = false;
        SetupStart start;
        QCOMPARE(check(server.url("/update.inf"), events, start),
                 QStringList{"BeginUpgrade " + server.url("/files/setup.exe").toString()});
        QCOMPARE(events.message, QByteArray("<p>history</p>"));
        QCOMPARE(server.requested, QStringList({"/update.inf", "/update.inf.sig"}));
        QVERIFY(start.program.isEmpty());
    }

    void startsAVerifiedSetupWithTheRestartParameters()
    {
        LocalUpdateServer server;
        const QByteArray setup = setupProgram();
        // Setup, information file with the setup's hash, and a valid signature: the one full
        // success path.
        serveSetup(server, setup, m_key.signatureFile(setup));
        EventRecorder events;
        SetupStart start;
        const QStringList seen = check(server.url("/update.inf"), events, start);

        QCOMPARE(seen.last(), QStringLiteral("EndUpgrade"));
        QVERIFY(!events.percents.isEmpty());
        QCOMPARE(events.percents.last(), 100);
        const QString saved = start.program;
        QCOMPARE(QFileInfo(saved).fileName(), QStringLiteral("setup.exe"));
        const QFileInfo folder(QFileInfo(saved).path());
        // The setup's folder sits directly inside the download folder.
        QCOMPARE(folder.path(), QDir(m_folder.path()).absolutePath());
        // The folder must grant no read to group or others and no execute to others.
        QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), QFile::Permissions());
        QCOMPARE(start.arguments, QStringList({"/suppressmsgboxes", "/verysilent"}));
        QVERIFY(start.programEnded);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), setup);
        // The saved setup must be executable by its owner so startSetup could run it.
        QVERIFY(file.permissions() & QFile::ExeOwner);
    }

    void neverStartsASetupWithoutItsSignature_data()
    {
        QTest::addColumn<QByteArray>("signature");
        const QByteArray setup = setupProgram();
        // A fresh key pair, so its signatures cannot match m_key's public key.
        TestSigningKey otherKey;
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("made by another key") << otherKey.signatureFile(setup);
        QTest::newRow("of other data") << m_key.signatureFile(setup + "x");
        QTest::newRow("not base64") << QByteArray("not a signature");
        // The first 40 base64 characters of a valid signature decode to too few bytes.
        QTest::newRow("too short") << m_key.signatureFile(setup).left(40);
        // One byte over the limit the upgrader declares for a signature file.
        QTest::newRow("too large") << QByteArray(TAutoUpgrader::maximumSignatureSize + 1, 'A');
    }

    void neverStartsASetupWithoutItsSignature()
    {
        QFETCH(QByteArray, signature);
        LocalUpdateServer server;
        serveSetup(server, setupProgram(), signature);
        EventRecorder events;
        SetupStart start;
        QCOMPARE(check(server.url("/update.inf"), events, start).last(),
                 "LostFile " + server.url("/files/setup.exe").toString());
        QVERIFY(start.program.isEmpty());
        QVERIFY(!start.programEnded);
        // A refused setup leaves nothing behind in the download folder.
        QCOMPARE(downloadedFiles(), QStringList{});
    }

    void reportsAMissingSetupAsLost()
    {
        LocalUpdateServer server;
        // The information file names a setup and its hash of "x", but no /files/setup.exe is
        // served, so the download gets 404.
        m_key.serveSigned(server, "/update.inf", informationFile("2.0", server.url("/files/setup.exe"), "{}", "x"));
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
        m_key.serveSigned(server, "/update.inf", informationFile("2.0", server.url("/files/setup.exe"), "{}", setup));
        // The server announces all 300000 bytes, sends the first 100000 and closes the connection.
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
        // A setup address the rules refuse; the expected requests end with the signature, so no
        // download was even tried.
        m_key.serveSigned(server, "/update.inf", informationFile("2.0", QUrl("http://tessaly.invalid/setup.exe")));
        EventRecorder events;
        SetupStart start;
        QCOMPARE(check(server.url("/update.inf"), events, start).last(),
                 QStringLiteral("LostFile http://tessaly.invalid/setup.exe"));
        QCOMPARE(server.requested, QStringList({"/update.inf", "/update.inf.sig"}));
    }

    // Nothing in an information file is believed, nor anything downloaded, before its
    // signature by the publisher's key checked out.
    void refusesAnInformationFileWithoutThePublishersSignature_data()
    {
        QTest::addColumn<QByteArray>("information");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<QString>("publicKey");
        const QByteArray published = informationFile("2.0", QUrl("https://example.com/setup.exe"));
        const QByteArray changed = informationFile("99.0", QUrl("https://example.com/setup.exe"));
        TestSigningKey otherKey;
        // A null signature means no .sig is served, so that request gets 404.
        QTest::newRow("missing") << published << QByteArray() << QString();
        QTest::newRow("made by another key") << published << otherKey.signatureFile(published) << QString();
        // A valid signature of the published file laid over content that was changed to offer
        // 99.0.
        QTest::newRow("of the file before it was changed") << changed << m_key.signatureFile(published) << QString();
        QTest::newRow("not base64") << published << QByteArray("not a signature") << QString();
        QTest::newRow("public key that is no key") << published << m_key.signatureFile(published) << "not a key";
        QTest::newRow("empty public key") << published << m_key.signatureFile(published) << "";
    }

    void refusesAnInformationFileWithoutThePublishersSignature()
    {
        QFETCH(QByteArray, information);
        QFETCH(QByteArray, signature);
        QFETCH(QString, publicKey);
        LocalUpdateServer server;
        // Served without serveSigned, so only the row's signature, if any, accompanies it.
        server.serve("/update.inf", information);
        if (!signature.isNull())
            server.serve("/update.inf.sig", signature);
        EventRecorder events;
        SetupStart start;
        QCOMPARE(check(server.url("/update.inf"), events, start, publicKey), QStringList{unsignedInformation});
        // Even in the rows with a bad public key, both files are requested before the refusal.
        QCOMPARE(server.requested, QStringList({"/update.inf", "/update.inf.sig"}));
        QVERIFY(start.program.isEmpty());
    }

    // The server's names for the files (the settings file, the history, a way up) decide
    // nothing: every file lands in a fresh folder of the download folder under a name of
    // the component's.
    void keepsServerNamesOutOfTheFileSystem()
    {
        QDir folder(m_folder.path());
        for (const QString& name : {QStringLiteral("settings.ini"), QStringLiteral("history.db")}) {
            QFile mine(folder.filePath(name));
            // These own files must still hold "mine" after the update has downloaded files named
            // like them.
            QVERIFY(mine.open(QIODevice::WriteOnly) && mine.write("mine") == 4);
        }
        LocalUpdateServer server;
        const QByteArray setup = setupProgram();
        const QStringList extraFiles{"/files/settings.ini", "/files/history.db", "/settings.ini"};
        QByteArray information = informationFile("2.0", server.url("/files/setup.exe"), "{}", setup);
        // Three extra files: two relative names and one that climbs two folders up.
        information += "#url0=files/settings.ini\r\n#url1=files/history.db\r\n#url2=files/../../settings.ini\r\n";
        for (int i = 0; i < extraFiles.size(); ++i) {
            const QByteArray data = "theirs " + QByteArray::number(i);
            m_key.serveSigned(server, extraFiles[i], data);
            // Each extra file gets its hash line, e.g. #hash0 for "theirs 0", so all three pass
            // verification and are downloaded.
            information += "#hash" + QByteArray::number(i) + "=" + sha256Hex(data) + "\r\n";
        }
        m_key.serveSigned(server, "/files/setup.exe", setup);
        m_key.serveSigned(server, "/update.inf", information);
        EventRecorder events;
        SetupStart start;
        QCOMPARE(check(server.url("/update.inf"), events, start).last(), QStringLiteral("EndUpgrade"));

        // The name of the fresh folder is taken from the started setup's parent.
        const QString downloads = QFileInfo(start.program).dir().dirName();
        // Downloads are renamed in order as file1, file2, file3 with their extensions, so
        // files/../../settings.ini ends up as file3.ini inside the fresh folder.
        QCOMPARE(downloadedFiles(), QStringList({downloads + "/file1.ini", downloads + "/file2.db",
                                                 downloads + "/file3.ini", downloads + "/setup.exe", "history.db",
                                                 "settings.ini"}));
        for (const QString& name : {QStringLiteral("settings.ini"), QStringLiteral("history.db")}) {
            QFile mine(folder.filePath(name));
            QVERIFY(mine.open(QIODevice::ReadOnly));
            QCOMPARE(mine.readAll(), QByteArray("mine"));
        }
    }

    // The signed version binds the setup: a setup of another version, though signed, is not
    // started, and a signed version not above the running one is no update.
    void neverStartsAnOlderSetupAsAnUpdate_data()
    {
        QTest::addColumn<QString>("installedVersion");
        QTest::addColumn<bool>("servesTheNamedSetup");
        QTest::addColumn<QString>("lastEvent");
        QTest::newRow("higher version naming another setup")
            << "1.0.0.0" << false << "Refused The file %s is not the one the signed update information file names.";
        QTest::newRow("signed version below the running one") << "3.0" << true << "NoUpdateAvailable";
        QTest::newRow("signed version equal to the running one") << "2.0" << true << "NoUpdateAvailable";
    }

    void neverStartsAnOlderSetupAsAnUpdate()
    {
        QFETCH(QString, installedVersion);
        QFETCH(bool, servesTheNamedSetup);
        QFETCH(QString, lastEvent);
        LocalUpdateServer server;
        const QByteArray namedSetup = setupProgram();
        const QByteArray olderSetup = setupProgram(11);
        m_key.serveSigned(server, "/update.inf",
                          informationFile("2.0", server.url("/files/setup.exe"), "{}", namedSetup));
        // Every row serves a setup with a valid signature; only its hash tells the named setup
        // from the other one.
        m_key.serveSigned(server, "/files/setup.exe", servesTheNamedSetup ? namedSetup : olderSetup);
        EventRecorder events;
        SetupStart start;
        TUpgradeSettings settings = settingsFor(server.url("/update.inf"), start);
        settings.installedVersion = installedVersion;
        // %s in the expected text becomes the setup's address.
        QCOMPARE(check(settings, events).last(),
                 QString(lastEvent).replace("%s", server.url("/files/setup.exe").toString()));
        QVERIFY(start.program.isEmpty());
        QCOMPARE(downloadedFiles(), QStringList{});
    }

    // The maximum holds while the bytes arrive, also for a body without a length.
    void stopsATransferSoonAfterItsMaximum_data()
    {
        QTest::addColumn<QString>("streamed");
        QTest::addColumn<qint64>("maximum");
        QTest::addColumn<QString>("event");
        // For the information file the maximum set below equals the component's own limit.
        QTest::newRow("information file") << "/update.inf" << qint64(UpdateInformation::maximumSize)
                                          << "Refused The update information file is too large.";
        QTest::newRow("setup") << "/files/setup.exe" << qint64(2 * 1024 * 1024)
                               << "Refused The download of %s was stopped because it is too large.";
    }

    void stopsATransferSoonAfterItsMaximum()
    {
        QFETCH(QString, streamed);
        QFETCH(qint64, maximum);
        QFETCH(QString, event);
        // The server counts bytes the socket accepted, which includes whatever buffers hold, so up
        // to 32 MiB over the maximum is tolerated.
        constexpr qint64 slack = 32 * 1024 * 1024;
        LocalUpdateServer server;
        // In the "information file" row, /update.inf is also registered as a stream; the server
        // checks streams before served files, so the stream is what it sends.
        m_key.serveSigned(server, "/update.inf", informationFile("2.0", server.url("/files/setup.exe"), "{}", "x"));
        // 16 × 32 MiB = 512 MiB, far more than either maximum, sent chunked with no length.
        server.stream(streamed, 16 * slack);
        EventRecorder events;
        SetupStart start;
        TUpgradeSettings settings = settingsFor(server.url("/update.inf"), start);
        settings.maximumFileSize = maximum;
        QCOMPARE(check(settings, events).last(), QString(event).replace("%s", server.url(streamed).toString()));
        // The run must stop long before the whole stream; the message shows the count when it does
        // not.
        QVERIFY2(server.streamedBytes() < maximum + slack, qPrintable(QString::number(server.streamedBytes())));
        QCOMPARE(downloadedFiles(), QStringList{});
    }
};

TESSALY_TEST_MAIN(TestAutoUpgrader)
#include "tst_autoupgrader.moc"
