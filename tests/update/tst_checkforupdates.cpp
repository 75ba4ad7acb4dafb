/*
 * Tests the check-for-updates window TfrmCheckForUpdates and the version history dialog
 * TfrmUpdateInformation through their named child controls. checkWindow builds the window with
 * settings that point at a LocalUpdateServer, the test's key and the temporary folder, and records
 * the setup path in m_started instead of starting it. Modal dialogs opened during a check are
 * driven by ModalCloser callbacks, and links the dialogs open are captured by UrlCatcher per
 * scheme. init creates a settings store over settings.ini in the temporary folder and clears
 * m_started before each test.
 */
#include "TestEnvironment.h"

#include "LocalUpdateServer.h"
#include "ModalCloser.h"
#include "UrlCatcher.h"
#include "controls/TWindowPlacement.h"
#include "core/TSettingsStore.h"
#include "platform/ProgramVersion.h"
#include "update/TfrmCheckForUpdates.h"
#include "update/TfrmUpdateInformation.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>

#include <optional>

namespace {

// A history entry: for "2.0" and "20240301" it gives "<!-- version:2.0 timestamp:20240301
// -->\n<p>2.0</p>\n". The tests build histories from these, and the versions the dialog offers
// come from them.
QByteArray marker(const QString& version, const char* timestamp)
{
    return "<!-- version:" + version.toLatin1() + " timestamp:" + timestamp + " -->\n<p>" + version.toLatin1()
        + "</p>\n";
}

template <typename Control>
Control* control(QWidget* window, const char* name)
{
    // Looks up the child by object name; qFatal ends the whole run on a missing name rather than
    // continuing with a null pointer.
    auto* found = window->findChild<Control*>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Whether the window's picture is the given header picture, at the window's picture size.
bool shows(QWidget* window, DialogImages::Header picture)
{
    const QPixmap shown = control<QLabel>(window, "imgUpdate")->pixmap();
    // The label shows a scaled copy, so the reference image is scaled to the shown size in the
    // same way before the pixels are compared.
    return shown.toImage() == DialogImages::headerImage(picture).scaled(shown.size(), Qt::KeepAspectRatio,
                                                                       Qt::SmoothTransformation).toImage();
}

} // namespace

class TestCheckForUpdates : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TfrmCheckForUpdates> checkWindow(const QUrl& information)
    {
        TUpgradeSettings upgrade;
        upgrade.informationUrl = information;
        upgrade.publicKey = m_key.publicKey();
        upgrade.downloadFolder = m_folder.path();
        // Records the program instead of running it and reports success.
        upgrade.startSetup = [this](const QString& program, const QStringList&) {
            m_started = program;
            return true;
        };
        upgrade.endProgram = [] {};
        return std::make_unique<TfrmCheckForUpdates>(upgrade, *m_settings);
    }

    TestSigningKey m_key;
    QTemporaryDir m_folder;
    std::unique_ptr<TSettingsStore> m_settings;
    QString m_started;

private Q_SLOTS:
    void init()
    {
        m_settings = std::make_unique<TSettingsStore>(m_folder.filePath("settings.ini"));
        m_started.clear();
    }

    void failureOffersRetryAndRetryChecksAgain()
    {
        LocalUpdateServer server;
        // Nothing is served yet, so the first check gets 404 for /update.inf.
        const auto window = checkWindow(server.url("/update.inf"));
        auto* lblStatus = control<QLabel>(window.get(), "lblStatus");
        auto* btnRetry = control<QPushButton>(window.get(), "btnRetry");
        auto* btnClose = control<QPushButton>(window.get(), "btnClose");
        auto* mmMemo = control<QPlainTextEdit>(window.get(), "mmMemo");
        // Before show the status is "..." and both buttons are disabled; the check starts once the
        // window is shown.
        QCOMPARE(lblStatus->text(), QStringLiteral("..."));
        QVERIFY(!btnRetry->isEnabled());
        QVERIFY(!btnClose->isEnabled());

        window->show();
        QTRY_COMPARE(lblStatus->text(), QStringLiteral("Failed with errors"));
        QCOMPARE(mmMemo->toPlainText(), QStringLiteral("The update information file could not be retrieved."));
        QVERIFY(btnRetry->isEnabled());
        QVERIFY(btnClose->isEnabled());
        QVERIFY(shows(window.get(), DialogImages::Header::Error));

        // Served only now, so the retry finds the file; requested shows the first attempt stopped
        // after its 404 without asking for the signature.
        m_key.serveSigned(server, "/update.inf", informationFile("1.0.0", server.url("/files/setup.exe")));
        QTest::mouseClick(btnRetry, Qt::LeftButton);
        QTRY_COMPARE(lblStatus->text(), QStringLiteral("Completed"));
        QCOMPARE(mmMemo->toPlainText(), QStringLiteral("The version you are using is the latest version."));
        QVERIFY(shows(window.get(), DialogImages::Header::Update));
        QCOMPARE(server.requested, QStringList({"/update.inf", "/update.inf", "/update.inf.sig"}));
    }

    void unsignedInformationIsReported()
    {
        LocalUpdateServer server;
        // Served without a signature file, so the .sig request gets 404.
        server.serve("/update.inf", informationFile("2.0", server.url("/files/setup.exe")));
        const auto window = checkWindow(server.url("/update.inf"));
        window->show();
        QTRY_COMPARE(control<QLabel>(window.get(), "lblStatus")->text(), QStringLiteral("Failed with errors"));
        QCOMPARE(control<QPlainTextEdit>(window.get(), "mmMemo")->toPlainText(),
                 QStringLiteral("The update information file does not carry a valid signature of the publisher."));
        QVERIFY(control<QPushButton>(window.get(), "btnRetry")->isEnabled());
    }

    void reportsTheHostThatCannotBeReached()
    {
        QUrl closed;
        {
            // The server is destroyed at the end of the block, closing its port.
            LocalUpdateServer server;
            closed = server.url("/update.inf");
        }
        const auto window = checkWindow(closed);
        window->show();
        QTRY_COMPARE(control<QLabel>(window.get(), "lblStatus")->text(), QStringLiteral("Failed with errors"));
        QCOMPARE(control<QPlainTextEdit>(window.get(), "mmMemo")->toPlainText(),
                 QStringLiteral("Failed to contact web site to retrieve update information: 127.0.0.1"));
    }

    // The running version heads the history: only older versions are offered, Cancel skips
    // the update and the check window closes by itself.
    void runningTheLatestVersionClosesAfterCancel()
    {
        const QString current = platform::programVersionText();
        LocalUpdateServer server;
        // The information file offers 9.0, but the newest marker in the history is the running
        // version, and the test expects that to count as the latest available.
        m_key.serveSigned(server, "/update.inf",
                     informationFile("9.0", server.url("/files/setup.exe"),
                                     "{" + marker(current, "20240301") + marker("0.9.0.1", "20231115") + "}"));
        const auto window = checkWindow(server.url("/update.inf"));
        bool inspected = false;
        // Runs on the modal history dialog: it checks the offer and presses Escape, which cancels
        // it.
        ModalCloser closer([&](QDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Update Tessaly"));
            QCOMPARE(control<QLabel>(dialog, "lblCurrentVersion")->text(),
                     "This version of Tessaly is " + current + ", which is the latest available version.");
            QCOMPARE(dialog->focusWidget(), control<QPushButton>(dialog, "btnCancel"));
            QVERIFY(!control<QRadioButton>(dialog, "rbLatestVersion")->isEnabled());
            QCOMPARE(control<QRadioButton>(dialog, "rbLatestVersion")->text(), "&latest version (" + current + ")");
            QVERIFY(control<QRadioButton>(dialog, "rbOlderVersions")->isChecked());
            QCOMPARE(control<QComboBox>(dialog, "cbOlderVersions")->currentText(), QStringLiteral("0.9.0.1"));
            QTest::keyClick(dialog, Qt::Key_Escape);
            inspected = true;
        });
        window->show();
        QTRY_VERIFY(!window->isVisible());
        QVERIFY(inspected);
        // Cancelling the history dialog still ends the check window as Accepted, with "Update
        // skipped" in the memo.
        QCOMPARE(window->result(), int(QDialog::Accepted));
        QCOMPARE(control<QLabel>(window.get(), "lblStatus")->text(), QStringLiteral("Completed"));
        QCOMPARE(control<QPlainTextEdit>(window.get(), "mmMemo")->toPlainText(), QStringLiteral("Update skipped"));
        // The history dialog's placement is stored in the settings under frmUpdateInformation.
        QVERIFY(TWindowPlacement::read(*m_settings, QStringLiteral("frmUpdateInformation")).has_value());
    }

    // A history without markers offers the latest version with an empty name and nothing
    // older; only web links of the history reach the browser.
    void historyWithoutMarkers()
    {
        TfrmUpdateInformation dialog(*m_settings);
        dialog.LoadVersionHistory("<p><a href=\"https://example.com/news\">news</a> "
                                  "<a href=\"file:///bin/sh\">shell</a></p>",
                                  true);
        dialog.show();
        QVERIFY(control<QRadioButton>(&dialog, "rbLatestVersion")->isEnabled());
        QVERIFY(control<QRadioButton>(&dialog, "rbLatestVersion")->isChecked());
        QCOMPARE(control<QRadioButton>(&dialog, "rbLatestVersion")->text(), QStringLiteral("&latest version ()"));
        QVERIFY(!control<QRadioButton>(&dialog, "rbOlderVersions")->isEnabled());
        QVERIFY(!control<QComboBox>(&dialog, "cbOlderVersions")->isEnabled());
        QVERIFY(control<QPushButton>(&dialog, "btnUpdate")->isVisible());
        QVERIFY(!dialog.runningLatest());

        UrlCatcher web(QStringLiteral("https"));
        UrlCatcher files(QStringLiteral("file"));
        auto* history = control<QTextBrowser>(&dialog, "htmlWhatsNew");
        history->setFocus();
        // Tab moves focus to the first link and Return opens it through the https catcher.
        QTest::keyClick(history, Qt::Key_Tab);
        QTest::keyClick(history, Qt::Key_Return);
        QCOMPARE(web.opened, QList<QUrl>{QUrl("https://example.com/news")});
        // The file link is emitted directly, since keyboard navigation would not reach it; no file
        // URL must be opened.
        Q_EMIT history->anchorClicked(QUrl("file:///bin/sh"));
        QVERIFY(files.opened.isEmpty());
        QTest::mouseClick(control<QPushButton>(&dialog, "btnUpdate"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The offered version has an empty name, so no setup file name results.
        QVERIFY(dialog.setupFileName().isEmpty());
    }

    void titleBarHelpOpensTheUpdatePage()
    {
        UrlCatcher catcher(QStringLiteral("file"));
        LocalUpdateServer server;
        const auto window = checkWindow(server.url("/update.inf"));
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Sent to the application as the title-bar help button would; the window is expected to
        // open its help page once, through a file URL.
        QEvent enter(QEvent::EnterWhatsThisMode);
        QCoreApplication::sendEvent(qApp, &enter);
        QCOMPARE(catcher.opened.size(), 1);
        QVERIFY(catcher.opened.first().path().endsWith(QStringLiteral("/31400.html")));
    }

    // The setup of an older version lies next to the latest one.
    void olderVersionIsDownloadedFromTheLatestFolder()
    {
        LocalUpdateServer server;
        m_key.serveSigned(server, "/update.inf",
                     informationFile("2.3.0.5", server.url("/files/setup2305.exe"),
                                     "{" + marker("2.3.0.5", "20240301") + marker("2.3.0.1", "20231115")
                                         + "<p><openbrace>braces<closebrace></p>}"));
        const auto window = checkWindow(server.url("/update.inf"));
        ModalCloser closer([&](QDialog* dialog) {
            QVERIFY(control<QTextBrowser>(dialog, "htmlWhatsNew")->toPlainText().contains("{braces}"));
            QVERIFY(control<QRadioButton>(dialog, "rbLatestVersion")->isChecked());
            QTest::mouseClick(control<QRadioButton>(dialog, "rbOlderVersions"), Qt::LeftButton);
            QTest::mouseClick(control<QPushButton>(dialog, "btnUpdate"), Qt::LeftButton);
        });
        window->show();
        auto* lblStatus = control<QLabel>(window.get(), "lblStatus");
        QTRY_COMPARE(lblStatus->text(), QStringLiteral("Failed with errors"));
        QVERIFY(closer.sawDialog());
        // The 404 for the older setup ends the run without a signature request.
        QCOMPARE(server.requested, QStringList({"/update.inf", "/update.inf.sig", "/files/setup2301.exe"}));
        QCOMPARE(control<QPlainTextEdit>(window.get(), "mmMemo")->toPlainText(),
                 "Tessaly failed to download the new setup file from " + server.url("/files/setup2301.exe").toString()
                     + ".  Please try again later.");
        QVERIFY(m_started.isEmpty());
        QVERIFY(window->isVisible());
    }

    // The setup starts only after its signature checked out and the user read that the
    // program will close.
    void verifiedSetupStartsAfterTheClosingMessage()
    {
        LocalUpdateServer server;
        const QByteArray setup(100000, 'S');
        m_key.serveSigned(server, "/update.inf", informationFile("2.0", server.url("/files/setup.exe"),
                                                    "{" + marker("2.0", "20240301") + "}", setup));
        server.serve("/files/setup.exe", setup);
        server.serve("/files/setup.exe.sig", m_key.signatureFile(setup));
        const auto window = checkWindow(server.url("/update.inf"));
        // The closing message only appears after the choice dialog is accepted, so its closer is
        // created inside the first callback.
        std::optional<ModalCloser> closingMessage;
        bool startedBeforeMessage = true;
        ModalCloser choice([&](QDialog*) {
            // Records whether startSetup had already run when the closing message appeared.
            closingMessage.emplace([&](QDialog*) { startedBeforeMessage = !m_started.isEmpty(); }, QDialog::Accepted);
        }, QDialog::Accepted);
        window->show();
        QTRY_VERIFY(!m_started.isEmpty());
        QVERIFY(closingMessage && closingMessage->sawDialog());
        QCOMPARE(closingMessage->seenTitle(), QStringLiteral("Information"));
        QVERIFY(!startedBeforeMessage);
        QCOMPARE(QFileInfo(m_started).fileName(), QStringLiteral("setup.exe"));
        // The setup sits in a fresh folder inside the download folder.
        QCOMPARE(QFileInfo(QFileInfo(m_started).path()).path(), m_folder.path());
        // endProgram does nothing here, so the window stays in its downloading state.
        QCOMPARE(control<QLabel>(window.get(), "lblStatus")->text(), QStringLiteral("Downloading updates..."));
    }

    void connectionLostMidDownloadIsReported()
    {
        LocalUpdateServer server;
        const QByteArray setup(200000, 'S');
        m_key.serveSigned(server, "/update.inf", informationFile("2.0", server.url("/files/setup.exe"),
                                                    "{" + marker("2.0", "20240301") + "}", setup));
        // Only 1000 of 200000 announced bytes are sent before the connection closes.
        server.cutOff("/files/setup.exe", setup, 1000);
        const auto window = checkWindow(server.url("/update.inf"));
        // No callback: every modal dialog, including the version choice, is simply accepted.
        ModalCloser closer({}, QDialog::Accepted);
        window->show();
        QTRY_COMPARE(control<QLabel>(window.get(), "lblStatus")->text(), QStringLiteral("Failed with errors"));
        QCOMPARE(control<QPlainTextEdit>(window.get(), "mmMemo")->toPlainText(),
                 "Tessaly failed to download the new setup file from " + server.url("/files/setup.exe").toString()
                     + ".  The connection was lost.  Please try again later.");
        QVERIFY(control<QPushButton>(window.get(), "btnRetry")->isEnabled());
        QVERIFY(m_started.isEmpty());
    }

    // A latest version that is not newer than the running program is never offered: only
    // an older one can be chosen.
    void latestNotNewerIsNotOffered()
    {
        TfrmUpdateInformation dialog(*m_settings);
        // With false, the 2.0 entry is not offered and the older 0.9 is preselected.
        dialog.LoadVersionHistory("{" + marker("2.0", "20240301") + marker("0.9", "20231115") + "}", false);
        dialog.show();
        QVERIFY(!control<QRadioButton>(&dialog, "rbLatestVersion")->isEnabled());
        QVERIFY(control<QRadioButton>(&dialog, "rbOlderVersions")->isChecked());
        QCOMPARE(control<QComboBox>(&dialog, "cbOlderVersions")->currentText(), QStringLiteral("0.9"));
    }

    // The history comes from the web site: a local file it names as an image (such as
    // /dev/zero) is never read.
    void historyLoadsNoResource()
    {
        QImage picture(400, 400, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // A 400×400 red picture saved as a local file, referenced below both as a plain path and
        // as a file URL.
        const QString path = QDir(m_folder.path()).filePath("picture.png");
        QVERIFY(picture.save(path));
        TfrmUpdateInformation dialog(*m_settings);
        dialog.LoadVersionHistory("<p>news</p><img src=\"" + path.toUtf8() + "\"><img src=\"file://" + path.toUtf8()
                                      + "\">",
                                  true);
        dialog.show();
        auto* history = control<QTextBrowser>(&dialog, "htmlWhatsNew");
        // Grabbing renders the browser, so any image it would load is fetched before the size
        // checks.
        history->grab();
        // A loaded picture would make the document at least 400 pixels tall.
        QVERIFY(history->document()->size().height() < picture.height());
        for (const QUrl& url : {QUrl(path), QUrl::fromLocalFile(path)}) {
            const QVariant found = history->document()->resource(QTextDocument::ImageResource, url);
            // A null image has width 0 and passes; the picture from disk would be 400 wide.
            QVERIFY(found.value<QImage>().width() < picture.width());
            QVERIFY(found.value<QPixmap>().width() < picture.width());
        }
    }
};

TESSALY_TEST_MAIN(TestCheckForUpdates)
#include "tst_checkforupdates.moc"
