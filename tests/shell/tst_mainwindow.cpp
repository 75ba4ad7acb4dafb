/*
 * Exercises the main window as a whole: its menus, the welcome links and the start-up connect
 * timer, SQL windows opened on real scratch databases, and the results-below-the-editor view. It
 * also covers update checks, window placement and the welcome layout arithmetic. init deletes
 * settings.ini first, so every test starts from defaults; the placement test relies on this for
 * its first, maximized show. Tests that show the window stop timerMain at once unless the timer
 * itself is under test. ModalCloser objects close whatever modal dialog a step opens.
 */
#include "ModalCloser.h"
#include "TestEnvironment.h"

#include "controls/TProgramPictures.h"
#include "core/TdmCommon.h"
#include "desktop/QsciHeaders.h"
#include "platform/ProgramFolder.h"
#include "shell/TfrmMain.h"
#include "shell/WelcomeLayout.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlwindow/TfrmSQL.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <memory>

class TestMainWindow : public QObject
{
    Q_OBJECT

    TestEnvironment m_files;

    // Creates the database only when the file is missing. Calling this twice with one name
    // therefore opens the same file, as the two-tab test needs.
    TSQLConnectionProperties databaseRecord(const QString& name) const
    {
        TSQLConnectionProperties properties;
        properties.DatabaseFile = m_files.scratchPath(name);
        if (!QFile::exists(properties.DatabaseFile))
            dal::TMSCompactConnection::createDatabase(properties.DatabaseFile, {});
        return properties;
    }

    static QTabWidget* tabs(TfrmMain& window) { return window.findChild<QTabWidget*>(QStringLiteral("pgcMain")); }
    // Icons have no equality, so both are rendered at 16 by 16 and the images are compared.
    static bool showsImage(TfrmMain& window, int index, const QIcon& image)
    {
        return tabs(window)->tabIcon(index).pixmap(16, 16).toImage() == image.pixmap(16, 16).toImage();
    }

    // Puts the script into the editor of the tab's SQL window and executes it.
    static void startRun(TfrmMain& window, int tab, const QString& script)
    {
        TfrmSQL* sqlWindow = window.SQLWindowOfTab(tab);
        sqlWindow->findChild<QsciScintilla*>(QStringLiteral("mmSQLEx"))->setText(script);
        sqlWindow->actExecute()->trigger();
    }

    static QWidget* control(QWidget& window, const char* name) { return window.findChild<QWidget*>(name); }

    static QByteArray settingsBytes()
    {
        QFile file(platform::programFolder() + QStringLiteral("settings.ini"));
        // A missing file reads as empty, so a later contains() check simply fails.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Chooses View > Results below the editor with the keyboard.
    static void toggleResultsBelowEditor(TfrmMain& window)
    {
        // The offscreen platform leaves a closed menu the active window.
        window.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &window);
        // Alt+V opens the View menu. R then picks its item by the mnemonic in "&Results below the
        // editor".
        QTest::keyClick(&window, Qt::Key_V, Qt::AltModifier);
        // The menu opens through the event loop, so the test waits for the popup before sending R
        // to it.
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_R);
    }

    // The editor and the result pages show together on the editor page, which is the
    // window's only page besides the object browser.
    static void verifyResultsBelowEditor(TfrmSQL& sqlWindow)
    {
        auto* pages = sqlWindow.findChild<QTabWidget*>(QStringLiteral("pgcSQL"));
        // Two pages means the separate results page of the normal layout is gone.
        QCOMPARE(pages->count(), 2);
        QCOMPARE(pages->currentWidget(), control(sqlWindow, "tabSQLEditor"));
        QVERIFY(control(sqlWindow, "mmSQLEx")->isVisible());
        QVERIFY(control(sqlWindow, "frameQueryDetails")->isVisible());
        const QWidget* results = control(sqlWindow, "pgcResultSets");
        // The result sets sit in the splitter under the editor, and both must have height, so
        // neither pane is collapsed.
        QCOMPARE(results->parentWidget(), control(sqlWindow, "splitResults"));
        QVERIFY(results->height() > 0);
        QVERIFY(control(sqlWindow, "mmSQLEx")->height() > 0);
    }
    static QAction* action(QWidget& window, const char* name) { return window.findChild<QAction*>(name); }

    // Shows the window without its start-up connect dialog, which would otherwise open
    // modally whenever a later wait lets the 100 ms timer fire.
    static void showWithoutStartupConnect(TfrmMain& window)
    {
        window.show();
        // Stopped after show() because showing is what starts it, as
        // timerOpensTheConnectDialogOnceAfterShowing checks.
        window.findChild<QTimer*>(QStringLiteral("timerMain"))->stop();
    }

    static void triggerConnectAndCancel(TfrmMain& window)
    {
        // Created before the trigger, so the dialog the action opens is closed at once, which
        // counts as a cancel.
        ModalCloser closer;
        action(window, "actConnect")->trigger();
    }

private Q_SLOTS:
    void init()
    {
        // Every test starts without saved settings, so window placement and the results layout
        // begin at their defaults.
        QFile::remove(platform::programFolder() + QStringLiteral("settings.ini"));
    }

    void menusHoldEveryItemWithItsCaption()
    {
        TfrmMain window;
        QStringList captions;
        for (QAction* menu : window.menuBar()->actions()) {
            QStringList items;
            for (QAction* item : menu->menu()->actions())
                items << (item->isSeparator() ? QStringLiteral("-") : item->text());
            captions << menu->text() + QLatin1Char(':') + items.join(QLatin1Char('|'));
        }
        // Each entry is a menu caption, a colon, then its items joined with "|". The "&" marks the
        // keyboard mnemonic.
        QCOMPARE(captions, (QStringList{
                               "&Database:&Connect...|&New database...|&Disconnect|Disconnect &all|-|E&xit",
                               "&View:&Results below the editor",
                               "&Tools:&Save current layout|Query &history|-|&Options",
                               "&Help:&Help|-|Check for &updates...|-|&About",
                           }));
        QCOMPARE(action(window, "actSaveLayout")->toolTip(), QStringLiteral("Save current layout"));
    }

    void welcomeLinksWaitForTheFirstConnectDialog()
    {
        TdmCommon common;
        TfrmMain window;
        showWithoutStartupConnect(window);
        QVERIFY(!control(window, "lblConnect")->isVisible());
        QVERIFY(!control(window, "imgClose")->isVisible());
        QVERIFY(!window.WelcomeEnabled());

        // The welcome links appear only once the first connect dialog has closed, here by
        // cancelling it.
        triggerConnectAndCancel(window);

        QVERIFY(window.WelcomeEnabled());
        for (const char* name : {"imgConnect", "lblConnect", "imgClose", "lblClose"})
            QVERIFY2(control(window, name)->isVisible(), name);
        QVERIFY(!control(window, "pgcMain")->isVisible());
        QVERIFY(!action(window, "actDisconnect")->isEnabled());
        QVERIFY(!action(window, "actDisconnectAll")->isEnabled());
    }

    void timerOpensTheConnectDialogOnceAfterShowing()
    {
        TdmCommon common;
        TfrmMain window;
        int connects = 0;
        // Counts every trigger of actConnect, whether it comes from the timer or from anywhere
        // else.
        connect(action(window, "actConnect"), &QAction::triggered, this, [&] { ++connects; });
        // Made before show() so the dialog the timer opens is closed when it appears.
        ModalCloser closer;
        window.show();
        const auto* timer = window.findChild<QTimer*>(QStringLiteral("timerMain"));
        QVERIFY(timer->isActive());
        QVERIFY(timer->isSingleShot());
        QCOMPARE(timer->interval(), 100);
        // Exactly one trigger: the timer is single-shot and does not restart.
        QTRY_COMPARE(connects, 1);
        QVERIFY(!timer->isActive());
        QVERIFY(closer.sawDialog());
    }

    void welcomeLinkActivatesFromTheKeyboard()
    {
        TdmCommon common;
        TfrmMain window;
        showWithoutStartupConnect(window);
        triggerConnectAndCancel(window);
        int connects = 0;
        connect(action(window, "actConnect"), &QAction::triggered, this, [&] { ++connects; });
        QWidget* link = control(window, "lblConnect");
        QCOMPARE(link->accessibleName(), QStringLiteral("Connect to SQL Server Compact database..."));
        ModalCloser closer;
        // Return on the focused link triggers Connect at once, so no wait is needed before
        // counting.
        QTest::keyClick(link, Qt::Key_Return);
        QCOMPARE(connects, 1);
    }

    void f5WithoutATabDoesNothing()
    {
        TfrmMain window;
        showWithoutStartupConnect(window);
        QTest::keyClick(&window, Qt::Key_F5);
        // F5 with no tab open leaves no active SQL window and opens nothing.
        QCOMPARE(window.ActiveSQLWindow(), nullptr);
    }

    void f5AfterOtherKeysInTheEditorRunsTheScript()
    {
        TdmCommon common;
        TfrmMain window;
        showWithoutStartupConnect(window);
        QVERIFY(window.OpenSQLWindow(databaseRecord(QStringLiteral("keys.sdf"))));
        TfrmSQL* sqlWindow = window.ActiveSQLWindow();
        auto* editor = sqlWindow->findChild<QWidget*>(QStringLiteral("mmSQLEx"));
        // Keys go to the focus proxy when the editor has one, since that is the widget that takes
        // the typing.
        QWidget* target = editor->focusProxy() ? editor->focusProxy() : editor;
        QTest::keyClicks(target, QStringLiteral("SELECT 1"));
        QTest::keyClick(target, Qt::Key_F5);
        // Still running right after F5: the run goes on in the background and ends later.
        QVERIFY(sqlWindow->isRunning());
        QTRY_VERIFY(!sqlWindow->isRunning());
    }

    // Nothing leaves the machine: the check asks a closed port on the loopback address.
    void resultsBelowTheEditorShowInEveryWindowAndAreKept()
    {
        TdmCommon common;
        TfrmMain window;
        showWithoutStartupConnect(window);
        QVERIFY(window.OpenSQLWindow(databaseRecord(QStringLiteral("below1.sdf"))));
        QVERIFY(window.OpenSQLWindow(databaseRecord(QStringLiteral("below2.sdf"))));
        // A finished run in the normal layout leaves the results page current, which the toggle
        // below must undo.
        startRun(window, 1, QStringLiteral("SELECT 1;"));
        TfrmSQL* sqlWindow = window.SQLWindowOfTab(1);
        QTRY_VERIFY(!sqlWindow->isRunning());
        auto* pages = sqlWindow->findChild<QTabWidget*>(QStringLiteral("pgcSQL"));
        QCOMPARE(pages->currentWidget(), control(*sqlWindow, "tabResults"));
        QVERIFY(!action(window, "actResultsBelowEditor")->isChecked());

        toggleResultsBelowEditor(window);
        QVERIFY(action(window, "actResultsBelowEditor")->isChecked());
        verifyResultsBelowEditor(*sqlWindow);
        // The setting is on disk as soon as the toggle is chosen, not only when the window closes.
        QVERIFY(settingsBytes().contains("ResultsBelowEditor=TRUE\n"));
        window.setActiveTab(0);
        // The other open window, and one opened afterwards, take the same layout.
        verifyResultsBelowEditor(*window.SQLWindowOfTab(0));
        QVERIFY(window.OpenSQLWindow(databaseRecord(QStringLiteral("below3.sdf"))));
        verifyResultsBelowEditor(*window.ActiveSQLWindow());

        // A run with the results below the editor keeps the editor in sight.
        window.setActiveTab(1);
        startRun(window, 1, QStringLiteral("SELECT 2;"));
        QTRY_VERIFY(!sqlWindow->isRunning());
        verifyResultsBelowEditor(*sqlWindow);
        // Ctrl+Tab in the editor goes on to the result pages below it.
        QWidget* editor = control(*sqlWindow, "mmSQLEx");
        window.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &window);
        editor->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), editor);
        QTest::keyClick(editor, Qt::Key_Tab, Qt::ControlModifier);
        // Ctrl+Tab moves focus out of the editor and into the result pages below it.
        QVERIFY(control(*sqlWindow, "pgcResultSets")->isAncestorOf(QApplication::focusWidget()));
        verifyResultsBelowEditor(*sqlWindow);

        toggleResultsBelowEditor(window);
        QVERIFY(!action(window, "actResultsBelowEditor")->isChecked());
        QVERIFY(settingsBytes().contains("ResultsBelowEditor=FALSE\n"));
        // Back to three pages, with Results second again and the result sets returned under it.
        QCOMPARE(pages->count(), 3);
        QCOMPARE(pages->tabText(1), QStringLiteral("Results"));
        QCOMPARE(control(*sqlWindow, "pgcResultSets")->parentWidget(), control(*sqlWindow, "tabResults"));
        pages->setCurrentIndex(1);
        QVERIFY(control(*sqlWindow, "frameQueryDetails")->isVisible());
        // On the Results page the details frame shows and the editor does not.
        QVERIFY(!control(*sqlWindow, "mmSQLEx")->isVisible());
    }

    void checkForUpdatesWithoutTabsOpensTheCheckWindow()
    {
        TdmCommon common;
        // The update address points at port 1 on the loopback address, so the check cannot reach
        // any outside host.
        common.settings().write(SettingsKeys::UpdateURL, QStringLiteral("http://127.0.0.1:1/update.inf"));
        TfrmMain window;
        ModalCloser closer;
        action(window, "actCheckForUpdates")->trigger();
        QVERIFY(closer.sawDialog());
        QCOMPARE(closer.seenTitle(), QStringLiteral("Check For Updates"));
    }

    void placementIsRestoredOnceTheSettingsFileExists()
    {
        const QRect saved(40, 50, 700, 500);
        {
            TdmCommon common;
            TfrmMain window;
            ModalCloser closer;
            window.ShowWithPlacement();
            // With no settings file, the window opens maximized.
            QVERIFY(window.isMaximized());
            window.showNormal();
            window.setGeometry(saved);
            // Closing writes the placement, and with it the settings file.
            window.close();
        }
        TdmCommon common;
        TfrmMain window;
        ModalCloser closer;
        window.ShowWithPlacement();
        QVERIFY(!window.isMaximized());
        // The second window restores the saved normal geometry instead of opening maximized; only
        // its size is compared.
        QCOMPARE(window.geometry().size(), saved.size());
    }

    void twoTabsOnOneFileSayWhichTheyAreAndHaveTheirOwnCompletion()
    {
        TdmCommon common;
        TfrmMain window;
        showWithoutStartupConnect(window);
        const TSQLConnectionProperties shop = databaseRecord(QStringLiteral("shop.sdf"));
        QVERIFY(window.OpenSQLWindow(shop));
        QVERIFY(window.OpenSQLWindow(shop));
        QCOMPARE(tabs(window)->tabText(0), shop.DatabaseFile);
        // A second tab on the same file is marked with its window number in brackets.
        QCOMPARE(tabs(window)->tabText(1), shop.DatabaseFile + QStringLiteral(" (2)"));
        // The two windows used ids 1 and 2.
        QCOMPARE(window.NextWindowId(), 3);
        // Puts the running image, index 1, on tab 0, so the checks below can see whether a run on
        // tab 1 touches it.
        window.SetTabImage(tabs(window)->widget(0), 1);

        // A run of the second window shows on its tab only, and its completion, which comes
        // to that window, brings back its idle image.
        startRun(window, 1, QStringLiteral("SELECT 1;"));
        // The running image appears on tab 1 as soon as the run starts.
        QVERIFY(showsImage(window, 1, TProgramPictures::runningTabImage()));
        QTRY_VERIFY(showsImage(window, 1, TProgramPictures::idleTabImage()));
        // Tab 0 still shows the image set by hand, so the completion went only to the window that
        // ran.
        QVERIFY(showsImage(window, 0, TProgramPictures::runningTabImage()));

        // The same holds the other way round.
        window.SetTabImage(tabs(window)->widget(1), 1);
        startRun(window, 0, QStringLiteral("SELECT 2;"));
        QTRY_VERIFY(showsImage(window, 0, TProgramPictures::idleTabImage()));
        QVERIFY(showsImage(window, 1, TProgramPictures::runningTabImage()));
    }

    void aFailedConnectUsesUpAnIdAndLeavesNoTab()
    {
        TdmCommon common;
        TfrmMain window;
        showWithoutStartupConnect(window);
        triggerConnectAndCancel(window);
        TSQLConnectionProperties missing;
        missing.DatabaseFile = m_files.scratchPath(QStringLiteral("missing.sdf"));
        ModalCloser closer;
        // The missing file fails to open, and the error shows in a modal dialog.
        QVERIFY(!window.OpenSQLWindow(missing));
        QVERIFY(closer.sawDialog());
        QCOMPARE(tabs(window)->count(), 0);
        QVERIFY(control(window, "lblConnect")->isVisible());
        QVERIFY(window.OpenSQLWindow(databaseRecord(QStringLiteral("shop.sdf"))));
        // The failed connect took id 1 and the successful one id 2, so the next is 3.
        QCOMPARE(window.NextWindowId(), 3);
    }

    void checkForUpdatesWithATabOpenWarnsAndChecksNothing()
    {
        TdmCommon common;
        TfrmMain window;
        QVERIFY(window.OpenSQLWindow(databaseRecord(QStringLiteral("shop.sdf"))));
        ModalCloser closer;
        action(window, "actCheckForUpdates")->trigger();
        QVERIFY(closer.sawDialog());
        // With a tab open, a warning comes instead of the check window.
        QCOMPARE(closer.seenTitle(), QStringLiteral("Warning"));
    }

    void disconnectingTheLastTabBringsBackTheWelcomeScreen()
    {
        TdmCommon common;
        TfrmMain window;
        showWithoutStartupConnect(window);
        triggerConnectAndCancel(window);
        QVERIFY(window.OpenSQLWindow(databaseRecord(QStringLiteral("a.sdf"))));
        QVERIFY(window.OpenSQLWindow(databaseRecord(QStringLiteral("b.sdf"))));
        QVERIFY(action(window, "actDisconnect")->isEnabled());
        QVERIFY(!control(window, "lblConnect")->isVisible());

        // Disconnect closes only the active tab.
        action(window, "actDisconnect")->trigger();
        QCOMPARE(tabs(window)->count(), 1);
        QVERIFY(action(window, "actDisconnectAll")->isEnabled());

        // Disconnect all closes the rest. With no tab left, both actions turn off and the welcome
        // links return.
        action(window, "actDisconnectAll")->trigger();
        QCOMPARE(tabs(window)->count(), 0);
        QVERIFY(!action(window, "actDisconnect")->isEnabled());
        QVERIFY(!action(window, "actDisconnectAll")->isEnabled());
        QVERIFY(control(window, "lblConnect")->isVisible());
        QVERIFY(!tabs(window)->isVisible());
    }

    void welcomeLayout_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("textWidth");
        QTest::addColumn<QPoint>("connectPicture");
        QTest::addColumn<QPoint>("closeLink");
        // Every row uses a 48 by 48 picture. The design row gives the positions at the window's
        // design size.
        QTest::newRow("design size") << QSize(865, 551) << 400 << QPoint(196, 179) << QPoint(268, 287);
        // The width and height are odd, so halved values are cut toward zero.
        QTest::newRow("odd sizes truncate") << QSize(1001, 601) << 300 << QPoint(314, 204) << QPoint(386, 312);
        // A window smaller than its content gives negative positions, and nothing clamps them.
        QTest::newRow("too small goes negative") << QSize(200, 100) << 400 << QPoint(-136, -46) << QPoint(-64, 62);
    }

    void welcomeLayout()
    {
        QFETCH(QSize, window);
        QFETCH(int, textWidth);
        QFETCH(QPoint, connectPicture);
        QFETCH(QPoint, closeLink);
        const WelcomeLayout layout = WelcomeLayout::compute(window, QSize(48, 48), textWidth);
        QCOMPARE(layout.connectPicture, connectPicture);
        // The link sits 72 to the right of its picture and 12 below it, and the close picture sits
        // 96 below the connect picture.
        QCOMPARE(layout.connectLink, connectPicture + QPoint(72, 12));
        QCOMPARE(layout.closePicture, connectPicture + QPoint(0, 96));
        // The close link is the connect link moved 96 down. In the design row, (196 + 72, 179 + 12
        // + 96) gives (268, 287).
        QCOMPARE(layout.closeLink, closeLink);
    }
};

TESSALY_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
