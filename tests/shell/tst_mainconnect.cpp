/*
 * Drives the main window's connect flows from outside: it triggers actions, sends drag and drop
 * events, and offers files while a modal dialog is open. It reads what each dialog showed through
 * ModalCloser callbacks. init gives each test a fresh TfrmMain and TdmCommon with an empty
 * connection list, and cleanup drops both, so window state and settings from one test do not reach
 * the next. Databases are real files created under a scratch folder, because a connect or a drop
 * only succeeds on an existing file.
 */
#include "ModalCloser.h"
#include "TestEnvironment.h"
#include "UrlCatcher.h"

#include "core/SettingsKeys.h"
#include "core/TdmCommon.h"
#include "shell/TfrmMain.h"
#include "sqlite/TMSCompactConnection.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>

#include <optional>

// Receives the help pages handed to the desktop.
// The main window's Connect: the connect dialog, the command-line file in the first one,
// files dropped on the window or handed over by a later start, the SQL window opened for
// a successful connect, and "New database..." opening what it made in a tab.
class TestMainConnect : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;
    std::unique_ptr<TfrmMain> m_main;
    std::unique_ptr<TdmCommon> m_common;

    // Finds the window's page control by object name. Its page count is the number of SQL windows
    // opened by connects.
    QTabWidget* tabs() const { return m_main->findChild<QTabWidget*>(QStringLiteral("pgcMain")); }
    void connectAction() { m_main->findChild<QAction*>(QStringLiteral("actConnect"))->trigger(); }

    static QComboBox* fileNameOf(QDialog* dialog)
    {
        return dialog->findChild<QComboBox*>(QStringLiteral("edtFileName"));
    }

    // Creates the scratch folder on each call, which does nothing once it exists, and only builds
    // the path. The file itself is not made.
    QString fileInScratch(const QString& name) const
    {
        const QString folder = m_files.scratchPath(QStringLiteral("main"));
        QDir().mkpath(folder);
        return QDir(folder).filePath(name);
    }

    // Unlike fileInScratch, this leaves a database on disk, so a connect to it can succeed.
    QString newDatabase(const QString& name) const
    {
        const QString database = fileInScratch(name);
        dal::TMSCompactConnection::createDatabase(database, QString());
        return database;
    }

    // Drags the data onto the middle of the window and drops it there when the window
    // accepts the drag; answers whether it did.
    bool drop(const QMimeData& data)
    {
        // The enter event takes an integer point and the drop a floating one, hence the two forms
        // of the same centre.
        const QPointF centre = QRectF(m_main->rect()).center();
        QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_main.get(), &enter);
        // A refused drag enter ends here, as a real drag would, so the drop never reaches the
        // window.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_main.get(), &dropped);
        return dropped.isAccepted();
    }

private Q_SLOTS:
    void init()
    {
        // Each test builds its own window, so the command-line file and its once-only offer start
        // fresh.
        m_main = std::make_unique<TfrmMain>();
        m_common = std::make_unique<TdmCommon>();
        // An empty connection list means the ConnectionList checks see only what the test itself
        // connected.
        m_common->settings().write(SettingsKeys::ConnectionList, QString());
    }

    void cleanup()
    {
        m_main.reset();
        m_common.reset();
    }

    void onlyTheFirstDialogOffersTheCommandLineFile()
    {
        const QString file = QStringLiteral("/data/from the command line.sdf");
        // Set before the first Connect, so that dialog starts with this file in its name field.
        m_main->setInitialDatabaseFile(file);
        QString offered;
        QString dialogName;
        ModalCloser first([&](QDialog* dialog) {
            dialogName = dialog->objectName();
            offered = fileNameOf(dialog)->currentText();
        });
        // Closing the dialog without OK leaves no tab but turns on the welcome links.
        connectAction();
        QVERIFY(first.sawDialog());
        QCOMPARE(dialogName, QStringLiteral("frmConnectCompact"));
        QCOMPARE(offered, file);
        QVERIFY(m_main->WelcomeEnabled());
        QCOMPARE(tabs()->count(), 0);

        // The second dialog finds an empty name field: the command-line file is offered once only.
        ModalCloser second([&](QDialog* dialog) { offered = fileNameOf(dialog)->currentText(); });
        connectAction();
        QVERIFY(second.sawDialog());
        QCOMPARE(offered, QString());
    }

    void f1InTheDialogOpensItsHelpPage()
    {
        // Catches the file URLs handed to the desktop, so no help page really opens.
        UrlCatcher catcher(QStringLiteral("file"));
        ModalCloser closer([](QDialog* dialog) {
            fileNameOf(dialog)->lineEdit()->setFocus();
            // F1 on the focused name field must open the connect dialog's own help page.
            QTest::keyClick(fileNameOf(dialog)->lineEdit(), Qt::Key_F1);
        });
        connectAction();
        QVERIFY(closer.sawDialog());
        QCOMPARE(catcher.opened.size(), 1);
        QVERIFY2(catcher.opened.first().path().endsWith(QStringLiteral("/31100.html")),
                 qPrintable(catcher.opened.first().toString()));
    }

    void successfulConnectOpensATab()
    {
        const QString database = newDatabase(QStringLiteral("demo.sdf"));
        m_main->setInitialDatabaseFile(database);

        ModalCloser closer([](QDialog* dialog) {
            // OK with the offered file connects at once, so the tab exists before connectAction
            // returns.
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        connectAction();

        QVERIFY(closer.sawDialog());
        QCOMPARE(tabs()->count(), 1);
        QCOMPARE(tabs()->tabText(0), database);
        // No override cursor may be left behind by the connect.
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(m_main->WelcomeEnabled());
        // The first SQL window used id 1, so the next one would get 2.
        QCOMPARE(m_main->NextWindowId(), 2);
        // The connected file is written to the front of the list, followed by a star and whatever
        // the list keeps after it.
        QVERIFY(m_common->ReadSetting(QStringLiteral("ConnectionList")).startsWith(database + QLatin1Char('*')));
    }

    void aDroppedFileIsOfferedInTheConnectDialog()
    {
        const QString database = newDatabase(QStringLiteral("Dropped shop.sdf"));
        QMimeData data;
        // The remote URL comes first, so the drop must skip it and take the local file rather than
        // refuse the whole list.
        data.setUrls({QUrl(QStringLiteral("https://example.com/remote.sdf")), QUrl::fromLocalFile(database)});
        QString offered;
        ModalCloser closer([&](QDialog* dialog) { offered = fileNameOf(dialog)->currentText(); });
        QVERIFY(drop(data));
        // The dialog opens after the drop has returned, so the test waits for it.
        QTRY_VERIFY(closer.sawDialog());
        QCOMPARE(offered, database);
    }

    void onlyAnExistingLocalFileIsTaken_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << QList<QUrl>() << QStringLiteral("SELECT 1");
        // The scratch folder itself: a local path, but not a file.
        QTest::newRow("folder") << QList<QUrl>{QUrl::fromLocalFile(m_files.scratchPath(QString()))} << QString();
        QTest::newRow("missing file") << QList<QUrl>{QUrl::fromLocalFile(m_files.scratchPath(QStringLiteral("gone.sdf")))}
                                      << QString();
        QTest::newRow("remote file") << QList<QUrl>{QUrl(QStringLiteral("sftp://host/shop.sdf"))} << QString();
    }

    void onlyAnExistingLocalFileIsTaken()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, text);
        QMimeData data;
        data.setUrls(urls);
        if (!text.isEmpty())
            data.setText(text);
        // Each row must be refused, either at the drag enter or at the drop.
        QVERIFY(!drop(data));
    }

    // A file handed over while the connect dialog is open goes into that dialog.
    void anOfferedFileGoesIntoTheOpenDialog()
    {
        const QString database = newDatabase(QStringLiteral("Handed over.sdf"));
        QString offered;
        ModalCloser closer([&](QDialog* dialog) {
            // Offered while the connect dialog is modal, the file lands in its name field straight
            // away, before the callback reads it.
            m_main->OfferDatabaseFile(database);
            offered = fileNameOf(dialog)->currentText();
        });
        connectAction();
        QVERIFY(closer.sawDialog());
        QCOMPARE(offered, database);
    }

    // A file handed over while another dialog is open waits for it to close, then opens
    // the connect dialog.
    void anOfferedFileWaitsForTheOpenDialog()
    {
        const QString database = newDatabase(QStringLiteral("Waiting.sdf"));
        QString firstDialog;
        QString offered;
        // Optional so that the closer for the connect dialog can be made inside the options
        // callback, once that dialog is open, and still outlive it.
        std::optional<ModalCloser> connectDialog;
        ModalCloser options([&](QDialog* dialog) {
            firstDialog = dialog->objectName();
            // The offer arrives while the options dialog is modal. The connect dialog may only
            // open once that dialog has closed.
            m_main->OfferDatabaseFile(database);
            connectDialog.emplace([&](QDialog* next) { offered = fileNameOf(next)->currentText(); });
        });
        m_main->findChild<QAction*>(QStringLiteral("actOptions"))->trigger();
        QVERIFY(options.sawDialog());
        QCOMPARE(firstDialog, QStringLiteral("frmOptions"));
        // The connect dialog comes later, from the event loop, so the check waits for it.
        QTRY_VERIFY(connectDialog->sawDialog());
        QCOMPARE(offered, database);
    }

    void aNewDatabaseOpensInANewTab()
    {
        // Only the path is built here; the dialog is what creates the file.
        const QString file = fileInScratch(QStringLiteral("New shop.sdf"));
        ModalCloser closer([&](QDialog* dialog) {
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("edtFileName")), file);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        m_main->findChild<QAction*>(QStringLiteral("actNewDatabase"))->trigger();
        QVERIFY(closer.sawDialog());
        QCOMPARE(closer.seenTitle(), QStringLiteral("New database"));
        QCOMPARE(tabs()->count(), 1);
        QCOMPARE(tabs()->tabText(0), file);
        QVERIFY(m_common->ReadSetting(QStringLiteral("ConnectionList")).startsWith(file + QLatin1Char('*')));

        // The open file is not replaced under its tab.
        QString refusal;
        ModalCloser again([&](QDialog* dialog) {
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("edtFileName")), file);
            // Made before OK is clicked, so it is armed for the error box that the click raises.
            ModalCloser error([&](QDialog* box) {
                refusal = box->findChild<QWidget*>(QStringLiteral("mmText"))->property("plainText").toString();
            });
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        m_main->findChild<QAction*>(QStringLiteral("actNewDatabase"))->trigger();
        // The refusal text must say the file is open. The text is printed if the check fails.
        QVERIFY2(refusal.contains(QStringLiteral("is open in Tessaly")), qPrintable(refusal));
        // The tab on the file is left as it was, and no second tab is opened.
        QCOMPARE(tabs()->count(), 1);
    }
};

TESSALY_TEST_MAIN(TestMainConnect)
#include "tst_mainconnect.moc"
