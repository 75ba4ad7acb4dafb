/*
 * Drives the SQL window end to end through the main window. Tests open windows on scratch database
 * files, put scripts in the editor, press F5 and wait for the asynchronous run to end. They then
 * inspect the status panels, result pages, errors panel, object browser, clipboard, settings file
 * and export files. initTestCase creates the shared database once, with table items holding rows 1
 * "one" and 2 "two". init and cleanup open and close a fresh main window around every test, so
 * each test's first window is tab 0. Child widgets are found by object name, so renaming a
 * widget's object name breaks these lookups.
 */
#include "FilePermissionsObeyed.h"
#include "FileSizeLimit.h"
#include "GridProbes.h"
#include "MainWindows.h"
#include "ModalCloser.h"
#include "TestEnvironment.h"
#include "TestFixtures.h"

#include "controls/TCollapsiblePanel.h"
#include "controls/TProgramPictures.h"
#include "core/SharedRoutines.h"
#include "core/TdmCommon.h"
#include "desktop/QsciHeaders.h"
#include "platform/AccountName.h"
#include "platform/AnsiCodec.h"
#include "platform/ProgramFolder.h"
#include "resultviews/ResultTextView.h"
#include "resultviews/TResultExportJob.h"
#include "resultviews/TfmeQueryDetails.h"
#include "resultviews/TfmeQueryDetailsData.h"
#include "shell/TfrmMain.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"
#include "sqlwindow/TSQLCompact30HighlighterU.h"
#include "sqlwindow/TSQLStatusBar.h"
#include "sqlwindow/TfrmSQL.h"

#include <QAction>
#include <QApplication>
#include <QScopeGuard>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QMimeData>
#include <QMouseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QHeaderView>
#include <QTimer>
#include <QToolButton>

#include <cerrno>

namespace {

// The recursive CTE has no stop condition, so count(*) never finishes. Tests use it when a run
// must still be going while they act.
const QString endlessQuery =
    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n");
// Milliseconds that waitForRunEnd waits before it gives up.
constexpr int RunTimeout = 20000;

// Builds count statements, one result set each, separated by ";\n". For example, selects(2) gives
// "SELECT 1 AS n;\nSELECT 2 AS n".
QString selects(int count)
{
    QStringList statements;
    for (int index = 1; index <= count; ++index)
        statements.append(QStringLiteral("SELECT %1 AS n").arg(index));
    return statements.join(QStringLiteral(";\n"));
}

QImage imageOf(const QIcon& icon)
{
    // QIcon has no equality, so icons are compared by the pixels of a 16×16 image.
    return icon.pixmap(16, 16).toImage();
}

// Drags the splitter's handle between its first and second widget by `offset` pixels.
void dragHandle(QSplitter* splitter, int offset)
{
    // The layout settles before a user can see the handle, let alone drag it.
    QCoreApplication::processEvents();
    // Handle 1 sits between widgets 0 and 1; QSplitter never shows handle 0.
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint start = handle->rect().center();
    // A vertical splitter moves along y and a horizontal one along x.
    const QPoint end = start + (splitter->orientation() == Qt::Vertical ? QPoint(0, offset) : QPoint(offset, 0));
    // Events go straight to the handle. Positions are in handle coordinates, with the global
    // position derived from them.
    auto send = [handle](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, handle->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, end, Qt::LeftButton);
    // A release carries the released button with no buttons still held.
    send(QEvent::MouseButtonRelease, end, Qt::NoButton);
}

QByteArray settingsBytes()
{
    QFile file(platform::programFolder() + QStringLiteral("settings.ini"));
    // An unreadable or missing file gives empty bytes, so the later contains checks fail instead
    // of the test erroring out.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString layoutText(const TFormLayout& layout)
{
    // The order is errors panel height, columns panel width, object list width; the defaults give
    // "84/409/260".
    return QStringLiteral("%1/%2/%3").arg(layout.ErrorsPanelHeight).arg(layout.ColumnsPanelWidth).arg(layout.ObjectListWidth);
}

} // namespace

class TestSQLWindow : public QObject
{
    Q_OBJECT

private:
    // Source of scratch paths for the databases and export files that tests create.
    TestEnvironment m_files;
    QString m_database;
    // Created in initTestCase and released in cleanupTestCase. Every test uses it to close the
    // main window and to read or change options.
    std::unique_ptr<TdmCommon> m_common;
    // A fresh main window per test, replaced by init and closed by cleanup.
    std::unique_ptr<TfrmMain> m_main;

    TSQLConnectionProperties propertiesFor(const QString& file) const
    {
        TSQLConnectionProperties properties;
        properties.DatabaseFile = file;
        // This version text ends up in the engine panel as "SQL Server Compact Edition 3.5
        // (SQLite)".
        properties.ServerVersion = QStringLiteral("3.5 (SQLite)");
        return properties;
    }

    TfrmSQL* openWindow(const QString& file)
    {
        // A failed connect returns false, and callers QVERIFY the nullptr that comes back.
        if (!m_main->OpenSQLWindow(propertiesFor(file)))
            return nullptr;
        // The window just opened is the active one.
        return m_main->ActiveSQLWindow();
    }

    static QsciScintilla* editor(TfrmSQL* window) { return window->findChild<QsciScintilla*>(QStringLiteral("mmSQLEx")); }
    static QAction* action(TfrmSQL* window, const char* name)
    {
        return window->findChild<QAction*>(QString::fromLatin1(name));
    }
    static QTabWidget* resultPages(TfrmSQL* window)
    {
        return window->findChild<QTabWidget*>(QStringLiteral("pgcResultSets"));
    }
    static QString status(TfrmSQL* window, StatusPanel panel)
    {
        return window->findChild<TSQLStatusBar*>(QStringLiteral("sbMain"))->panelText(panel);
    }
    static QString errorsText(TfrmSQL* window)
    {
        return window->findChild<QPlainTextEdit*>(QStringLiteral("mmErrors"))->toPlainText();
    }
    // isHidden is asked rather than isVisible, so the answer does not depend on whether an
    // ancestor is shown.
    static bool errorsShown(TfrmSQL* window) { return !window->findChild<QWidget*>(QStringLiteral("pnlErrors"))->isHidden(); }
    static QWidget* currentPage(TfrmSQL* window)
    {
        return window->findChild<QTabWidget*>(QStringLiteral("pgcSQL"))->currentWidget();
    }
    static void showPage(TfrmSQL* window, int index)
    {
        window->findChild<QTabWidget*>(QStringLiteral("pgcSQL"))->setCurrentIndex(index);
    }
    static TfmeQueryDetails* firstFrame(TfrmSQL* window)
    {
        return window->findChild<TfmeQueryDetails*>(QStringLiteral("frameQueryDetails"));
    }
    static int errorsPanelHeight(TfrmSQL* window) { return window->findChild<QWidget*>(QStringLiteral("pnlErrors"))->height(); }
    QIcon tabIcon(TfrmSQL* window) const
    {
        // The window's tab on the main window's page control, whose icon shows whether the window
        // is running.
        auto* tabs = m_main->findChild<QTabWidget*>(QStringLiteral("pgcMain"));
        return tabs->tabIcon(tabs->indexOf(window));
    }

    // Puts the script in the editor with the caret on the first line and presses F5.
    static void pressF5On(TfrmSQL* window, const QString& script)
    {
        editor(window)->setText(script);
        // F5 runs the block at the caret, so the caret goes to the first line of the script.
        editor(window)->setCursorPosition(0, 0);
        QTest::keyClick(editor(window), Qt::Key_F5);
    }

    static bool waitForRunEnd(TfrmSQL* window)
    {
        // qWaitFor runs the event loop, which delivers the run's rows and completion while it
        // waits. It returns false once RunTimeout passes.
        return QTest::qWaitFor([window] { return !window->isRunning(); }, RunTimeout);
    }

    static void run(TfrmSQL* window, const QString& script)
    {
        pressF5On(window, script);
        // A failed QVERIFY here is recorded but only leaves this helper; the calling test goes on
        // with its own checks.
        QVERIFY(waitForRunEnd(window));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_common = std::make_unique<TdmCommon>();
        m_database = m_files.scratchPath(QStringLiteral("window.sdf"));
        dal::TMSCompactConnection::createDatabase(m_database, {});
        dal::TMSCompactConnection connection;
        connection.setDatabase(m_database);
        connection.open();
        dal::TMSQuery query(connection);
        // Many tests rely on these two rows: id 1 "one" and id 2 "two". Tests that add rows delete
        // them again.
        query.setSql(QStringLiteral("CREATE TABLE items (id int PRIMARY KEY, name nvarchar(20));"
                                    "INSERT INTO items VALUES (1, 'one');"
                                    "INSERT INTO items VALUES (2, 'two')"));
        query.execute();
    }

    void init()
    {
        m_main = MainWindows::open();
    }

    void cleanup()
    {
        // Closes every window of the test through the main window, so no window leaks into the
        // next test.
        MainWindows::close(m_main, *m_common);
    }

    void cleanupTestCase() { m_common.reset(); }

    // On a dark desktop palette the editor and its highlighter start from their dark set: light
    // text and keywords on dark paper, a dark caret line; a caret line colour the user chose stays.
    void aDarkPaletteKeepsTheEditorReadable()
    {
        const QPalette light = QApplication::palette();
        const int chosenRow = m_common->options().EditorOptions.rowColor;
        // The guard restores the palette and the caret-line colour even when a check fails and
        // returns early.
        const auto restore = qScopeGuard([&] {
            QApplication::setPalette(light);
            m_common->options().EditorOptions.rowColor = chosenRow;
        });
        QPalette dark = light;
        dark.setColor(QPalette::Base, QColor(0x1E1E1E));
        dark.setColor(QPalette::Text, QColor(0xDCDCDC));
        dark.setColor(QPalette::Window, QColor(0x2D2D2D));
        dark.setColor(QPalette::WindowText, QColor(0xDCDCDC));
        QApplication::setPalette(dark);
        // The main window is reopened so that it and its editors are built under the dark palette.
        MainWindows::close(m_main, *m_common);
        m_main = MainWindows::open();
        TfrmSQL* window = openWindow(m_database);
        QVERIFY(window);
        QsciScintilla* script = editor(window);
        const auto colour = [script](int message, long style) {
            const long bgr = script->SendScintilla(message, style);
            return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
        };
        const auto lightness = [&](int message, SqlStyle style) { return colour(message, long(style)).lightness(); };
        // A lightness under 128 counts as dark paper, and foregrounds need at least 128.
        QVERIFY(lightness(QsciScintillaBase::SCI_STYLEGETBACK, SqlStyle::Default) < 128);
        QVERIFY(lightness(QsciScintillaBase::SCI_STYLEGETBACK, SqlStyle::Keyword) < 128);
        for (SqlStyle style : {SqlStyle::Default, SqlStyle::Keyword, SqlStyle::DataType, SqlStyle::Function,
                               SqlStyle::Predicate, SqlStyle::String, SqlStyle::Comment})
            QVERIFY2(lightness(QsciScintillaBase::SCI_STYLEGETFORE, style) >= 128, qPrintable(QString::number(int(style))));
        QVERIFY(colour(QsciScintillaBase::SCI_GETCARETLINEBACK, 0).lightness() < 128);

        // The option is stored in Scintilla's BGR order, so 0x203040 reads back as red 0x40, green
        // 0x30, blue 0x20.
        m_common->options().EditorOptions.rowColor = 0x203040;
        window->ApplyEditorOptions();
        QCOMPARE(colour(QsciScintillaBase::SCI_GETCARETLINEBACK, 0), QColor(0x40, 0x30, 0x20));
    }

    // A run that creates or drops tables refreshes the object browser; F5 in its list
    // refreshes it too, and the focused table's properties show either way.
    void theObjectBrowserFollowsTheSchemaARunChanges()
    {
        // A new empty file, so the object count starts at 0.
        const QString file = m_files.scratchPath(QStringLiteral("ddl.sdf"));
        dal::TMSCompactConnection::createDatabase(file, {});
        TfrmSQL* window = openWindow(file);
        QVERIFY(window);
        auto* count = window->findChild<QLabel*>(QStringLiteral("lblCount"));
        auto* list = window->findChild<QTableView*>(QStringLiteral("grdObjectList"));
        auto* columns = window->findChild<TCollapsiblePanel*>(QStringLiteral("pnlResultSet1"));
        QCOMPARE(count->text(), QStringLiteral("0"));

        // GO separates the two statements into batches; both tables exist afterwards.
        run(window, QStringLiteral("CREATE TABLE Alpha (a int, b int)\nGO\nCREATE TABLE Beta (c int)"));
        QCOMPARE(count->text(), QStringLiteral("2"));
        // Page 2 is the object browser. Its columns panel shows the focused table, and Alpha has
        // two columns.
        showPage(window, 2);
        QCOMPARE(columns->caption(), QStringLiteral("Columns: 2"));

        showPage(window, 0);
        run(window, QStringLiteral("SELECT * FROM Alpha"));
        // A SELECT leaves the schema and the count as they were.
        QCOMPARE(count->text(), QStringLiteral("2"));
        run(window, QStringLiteral("DROP TABLE Alpha"));
        QCOMPARE(count->text(), QStringLiteral("1"));
        showPage(window, 2);
        // With Alpha gone, Beta is the only table and has one column.
        QCOMPARE(columns->caption(), QStringLiteral("Columns: 1"));

        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        // F5 on the focused list refreshes the list instead of running the script.
        QTest::keyClick(list, Qt::Key_F5);
        QCOMPARE(count->text(), QStringLiteral("1"));
        QCOMPARE(columns->caption(), QStringLiteral("Columns: 1"));
        QCOMPARE(list->model()->rowCount(), 1);
    }

    // "Script as CREATE" puts the script on lines of its own below the text at the caret.
    void scriptAsCreateGoesOnLinesOfItsOwn()
    {
        TfrmSQL* window = openWindow(m_database);
        QVERIFY(window);
        editor(window)->setText(QStringLiteral("SELECT 1"));
        // Column 8 is the end of "SELECT 1", so the caret sits after the existing text.
        editor(window)->setCursorPosition(0, 8);
        showPage(window, 2);
        window->findChild<QAction*>(QStringLiteral("actScriptAsCreate"))->trigger();
        // The action switches back to the editor page even though it was triggered from the object
        // browser.
        QCOMPARE(currentPage(window)->objectName(), QStringLiteral("tabSQLEditor"));
        const QStringList lines = editor(window)->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("SELECT 1"));
        QVERIFY2(lines.value(1).startsWith(QStringLiteral("CREATE TABLE [items]")), qPrintable(lines.value(1)));
    }

    void windowStartsReadyWithItsDesignedControls()
    {
        TfrmSQL* window = openWindow(m_database);
        QVERIFY(window);
        for (const char* name : {"toolbarSQL", "pgcSQL", "tabSQLEditor", "tabResults", "tabObjectBrowser", "mmSQLEx",
                                 "pnlErrors", "mmErrors", "pgcResultSets", "tsResultSet1", "frameQueryDetails", "sbMain",
                                 "timerQuery", "popupResults", "popupFieldDefinitions", "Find1", "Repeatlastfind1",
                                 "Copy1", "miResultSetSelectAll"})
            QVERIFY2(window->findChild<QObject*>(QString::fromLatin1(name)), name);

        auto* pages = window->findChild<QTabWidget*>(QStringLiteral("pgcSQL"));
        QCOMPARE(pages->tabText(0), QStringLiteral("SQL editor"));
        QCOMPARE(pages->tabText(1), QStringLiteral("Results"));
        QCOMPARE(pages->tabText(2), QStringLiteral("Object browser"));
        QCOMPARE(currentPage(window)->objectName(), QStringLiteral("tabSQLEditor"));
        QVERIFY(!errorsShown(window));
        QCOMPARE(resultPages(window)->count(), 1);
        // A single result page shows no tab bar.
        QVERIFY(resultPages(window)->tabBar()->isHidden());

        QCOMPARE(status(window, StatusPanel::State), QStringLiteral("Ready"));
        QCOMPARE(status(window, StatusPanel::FileName), QStringLiteral("(unnamed)"));
        QCOMPARE(status(window, StatusPanel::Engine), QStringLiteral("SQL Server Compact Edition 3.5 (SQLite)"));
        QCOMPARE(status(window, StatusPanel::Account), platform::accountText());
        QCOMPARE(status(window, StatusPanel::Encoding), QStringLiteral("Unicode"));
        QCOMPARE(status(window, StatusPanel::Elapsed), QStringLiteral("0:00:00"));
        QCOMPARE(status(window, StatusPanel::Rows), QStringLiteral("Rows: 0"));
        QCOMPARE(status(window, StatusPanel::Caret), QStringLiteral("Ln 1, Col 1"));
        QCOMPARE(window->findChild<TSQLStatusBar*>()->panelWidth(StatusPanel::State), 150);
        window->findChild<QTabWidget*>(QStringLiteral("pgcSQL"))->setCurrentIndex(1);
        // The columns width is read while the Results page is shown. 409 is the default that
        // layoutText later reports.
        QCOMPARE(window->findChild<TfmeQueryDetails*>(QStringLiteral("frameQueryDetails"))->columnsWidth(), 409);
        window->findChild<QTabWidget*>(QStringLiteral("pgcSQL"))->setCurrentIndex(0);

        editor(window)->setText(QStringLiteral("SELECT 1\nFROM items"));
        editor(window)->setCursorPosition(1, 3);
        QTRY_COMPARE(status(window, StatusPanel::Caret), QStringLiteral("Ln 2, Col 4"));
    }

    void actionsHaveTheirCaptionsHintsShortcutsAndStates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("new") << "actNewFile" << "New script" << "New script" << QKeySequence() << true;
        QTest::newRow("open") << "actLoadFile" << "Open script file..." << "Open script file..." << QKeySequence() << true;
        QTest::newRow("save") << "actSaveFile" << "Save script..." << "Save script..." << QKeySequence(QStringLiteral("Ctrl+S")) << false;
        QTest::newRow("save as") << "actSaveFileAs" << "Save script as..." << "Save script as..." << QKeySequence() << true;
        // An empty caption means the action shows a tooltip only.
        QTest::newRow("find") << "actFind" << "" << "Search... (Ctrl+F)" << QKeySequence() << true;
        QTest::newRow("execute") << "actExecute" << "Execute script" << "Execute script (F5)" << QKeySequence() << true;
        // Cancel owns Escape but is disabled while nothing runs; Save is disabled for an unchanged
        // script.
        QTest::newRow("cancel") << "actCancel" << "Cancel" << "Cancel (Esc)" << QKeySequence(Qt::Key_Escape) << false;
        QTest::newRow("select all") << "actSelectAll" << "" << "Select all" << QKeySequence() << true;
    }

    void actionsHaveTheirCaptionsHintsShortcutsAndStates()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(QKeySequence, shortcut);
        QFETCH(bool, enabled);
        TSQLCompact30HighlighterU highlighter;
        // The window is built directly, with no main window or connection, so the states checked
        // are those before any open.
        TfrmSQL window(highlighter);
        auto* subject = window.findChild<QAction*>(name);
        QVERIFY(subject);
        QCOMPARE(subject->text(), caption);
        QCOMPARE(subject->toolTip(), hint);
        QCOMPARE(subject->shortcut(), shortcut);
        QCOMPARE(subject->isEnabled(), enabled);
    }

    void f5RunsTheBlockAtTheCaretAndShowsItsResultSets()
    {
        TfrmSQL* window = openWindow(m_database);
        QVERIFY(window);
        // The blank line ends the block at the caret. F5 runs the two statements before it, giving
        // two result sets, and SELECT 99 does not run.
        pressF5On(window, QStringLiteral("SELECT * FROM items;\nSELECT 'x' AS b, 2 AS c\n\nSELECT 99"));
        // The run is asynchronous, so right after F5 it is still going: Execute is off, Cancel is
        // on and the tab shows the running picture.
        QVERIFY(window->isRunning());
        QVERIFY(!action(window, "actExecute")->isEnabled());
        QVERIFY(action(window, "actCancel")->isEnabled());
        QCOMPARE(status(window, StatusPanel::State), QStringLiteral("Executing..."));
        QCOMPARE(imageOf(tabIcon(window)), imageOf(TProgramPictures::runningTabImage()));

        QVERIFY(waitForRunEnd(window));
        QCOMPARE(status(window, StatusPanel::State), QStringLiteral("Ready"));
        QVERIFY(action(window, "actExecute")->isEnabled());
        QVERIFY(!action(window, "actCancel")->isEnabled());
        QCOMPARE(imageOf(tabIcon(window)), imageOf(TProgramPictures::idleTabImage()));
        // The caption "Result 1" counts from 1, and the second page's frame is named
        // fmeResultSet2.
        QCOMPARE(window->ResultSetCount(), 2);
        QCOMPARE(resultPages(window)->count(), 2);
        QCOMPARE(resultPages(window)->tabText(0), QStringLiteral("Result 1"));
        QCOMPARE(resultPages(window)->tabText(1), QStringLiteral("Result 2"));
        QVERIFY(window->findChild<TfmeQueryDetails*>(QStringLiteral("fmeResultSet2")));
        QCOMPARE(currentPage(window)->objectName(), QStringLiteral("tabResults"));
        // The first result set holds the two rows of items.
        QCOMPARE(window->findChild<TfmeQueryDetails*>(QStringLiteral("frameQueryDetails"))->rowCount(), 2);
        QCOMPARE(status(window, StatusPanel::Rows), QStringLiteral("Rows: 2"));
        QVERIFY(!errorsShown(window));
        // After a run, the active store is the first result set's.
        QCOMPARE(window->activeResultStore(), window->ResultSets()[0].get());
    }

    void aFailingStatementShowsItsErrorLinesBelowTheEditor()
    {
        TfrmSQL* window = openWindow(m_database);
        QVERIFY(window);
        run(window, QStringLiteral("SELECT 1;\nSELECT * FROM nowhere"));
        QCOMPARE(status(window, StatusPanel::State), QStringLiteral("Error"));
        const QStringList lines = errorsText(window).split(u'\n');
        QCOMPARE(lines.size(), 2);
        // The header names the script line of the failing statement.
        QCOMPARE(lines[0], QStringLiteral("Level 16, State 1, Line 2"));
        QVERIFY(lines[1].startsWith(QStringLiteral("SQL error ")));
        QVERIFY(errorsShown(window));
        // 84 is the errors panel's default height.
        QCOMPARE(window->GetLayout().ErrorsPanelHeight, 84);
        QCOMPARE(currentPage(window)->objectName(), QStringLiteral("tabSQLEditor"));
        QCOMPARE(window->ResultSetCount(), 0);
        QCOMPARE(window->findChild<QPlainTextEdit*>(QStringLiteral("mmErrors"))->palette().color(QPalette::Text),
                 QColor(Qt::red));

        run(window, QStringLiteral("INSERT INTO items VALUES (3, 'three')"));
        QCOMPARE(status(window, StatusPanel::State), QStringLiteral("Ready"));
        // A successful statement without rows reports its affected rows in the errors panel, which
        // stays on the editor page.
        QCOMPARE(errorsText(window), QStringLiteral("(1 row(s) affected)"));
        QCOMPARE(currentPage(window)->objectName(), QStringLiteral("tabSQLEditor"));
        // Removes row 3 so items keeps its two rows for the other tests.
        run(window, QStringLiteral("DELETE FROM items WHERE id = 3"));
    }

    void twentyResultSetsFillFifteenPages()
    {
        TfrmSQL* window = openWindow(m_database);
        QVERIFY(window);
        run(window, selects(20));
        QCOMPARE(status(window, StatusPanel::State), QStringLiteral("Ready"));
        // Twenty statements give only 15 result sets and pages.
        QCOMPARE(window->ResultSetCount(), 15);
        QCOMPARE(resultPages(window)->count(), 15);
        QCOMPARE(resultPages(window)->tabText(14), QStringLiteral("Result 15"));
        resultPages(window)->setCurrentIndex(14);
        // A page made by the run takes the saved layout's columns width.
        QCOMPARE(window->findChild<TfmeQueryDetails*>(QStringLiteral("fmeResultSet15"))->columnsWidth(),
                 TdmCommon::instance()->layout().ColumnsPanelWidth);
        // Slot 15 exists but holds no result store.
        QVERIFY(!window->ResultSets()[15]);
    }

    void aShorterRunRemovesTheSurplusPagesAndShowsItsFirst()
    {
        TfrmSQL* window = openWindow(m_database);
        QVERIFY(window);
        run(window, selects(5));
        resultPages(window)->setCurrentIndex(1);
        // Pages 4 and 5 and their frames are removed. The current page goes back to the first,
        // although page 1 was chosen.
        run(window, selects(3));
        QCOMPARE(window->ResultSetCount(), 3);
        QCOMPARE(resultPages(window)->count(), 3);
        QCOMPARE(resultPages(window)->currentIndex(), 0);
        QCOMPARE(resultPages(window)->tabText(2), QStringLiteral("Result 3"));
        QCOMPARE(window->findChild<TfmeQueryDetails*>(QStringLiteral("fmeResultSet3"))->rowCount(), 1);
        QVERIFY(!window->findChild<TfmeQueryDetails*>(QStringLiteral("fmeResultSet4")));
        QVERIFY(!window->findChild<TfmeQueryDetails*>(QStringLiteral("fmeResultSet5")));
        resultPages(window)->setCurrentIndex(2);
        // Switching to a page makes its result store the active one.
        QVERIFY(window->activeResultStore());
        QVERIFY(window->activeResultStore()->hasRows());
    }

    void emptyRunTextDoesNothing()
    {
        TfrmSQL* window = openWindow(m_database);
        QVERIFY(window);
        // Only newlines: there is no statement, so F5 starts nothing.
        pressF5On(window, QStringLiteral("\n\n"));
        QVERIFY(!window->isRunning());
        QVERIFY(action(window, "actExecute")->isEnabled());
        QCOMPARE(status(window, StatusPanel::State), QStringLiteral("Ready"));
    }

    void cancelEndsALongQueryThroughTheCompletion()
    {
        TfrmSQL* window = openWindow(m_database);
        QVERIFY(window);
        pressF5On(window, endlessQuery);
        // Waits until the clock shows a whole second, so the run is surely under way.
        QTRY_COMPARE(status(window, StatusPanel::Elapsed), QStringLiteral("0:00:01"));
        // A second F5 during the run leaves the state at Executing.
        QTest::keyClick(editor(window), Qt::Key_F5);
        QCOMPARE(status(window, StatusPanel::State), QStringLiteral("Executing..."));
        action(window, "actCancel")->trigger();
        QVERIFY(waitForRunEnd(window));
        QVERIFY(action(window, "actExecute")->isEnabled());
        // A cancelled run ends through the normal completion as an error with its message. The
        // clock keeps the elapsed time.
        QCOMPARE(status(window, StatusPanel::State), QStringLiteral("Error"));
        QVERIFY(errorsText(window).contains(QStringLiteral("The command was cancelled.")));
        QVERIFY(status(window, StatusPanel::Elapsed) != QStringLiteral("0:00:00"));
    }

    // The rows show while they arrive, counted with "..." in the caption; Cancel keeps
    // those that arrived and says that the result is incomplete. A text column sized by
    // its values takes the size of the longest value that arrived.
    void rowsShowWhileTheyArriveAndCancelKeepsThem()
    {
        TfrmSQL* window = openWindow(m_database);
        QVERIFY(window);
        showPage(window, 0);
        // Counts up to a billion, long enough to cancel while rows are still arriving.
        pressF5On(window, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                                         " WHERE i < 1000000000) SELECT i AS id, 'n' || i AS name FROM n"));
        TfmeQueryDetailsData* frame = firstFrame(window)->dataFrame();
        // The caption ends with "..." while rows are still arriving.
        QTRY_VERIFY(frame->rowsCaption().endsWith(QStringLiteral("...")));
        QVERIFY(window->isRunning());
        QCOMPARE(currentPage(window)->objectName(), QStringLiteral("tabResults"));
        QAbstractItemModel* rows = frame->rowsGrid()->model();
        const int shown = rows->rowCount();
        QVERIFY(shown >= 64);
        // The last shown id equals the row count, so the rows so far arrived in order with none
        // missing.
        QCOMPARE(rows->index(shown - 1, 0).data().toString(), QString::number(shown));
        // More rows arrive after the first look.
        QTRY_VERIFY(rows->rowCount() > shown);

        action(window, "actCancel")->trigger();
        QVERIFY(waitForRunEnd(window));
        QVERIFY(errorsText(window).contains(QStringLiteral("The command was cancelled.")));
        const int kept = rows->rowCount();
        QVERIFY(kept > shown);
        QCOMPARE(rows->index(kept - 1, 0).data().toString(), QString::number(kept));
        // The count is formatted by the locale, e.g. 12,345 in an English locale.
        QCOMPARE(frame->rowsCaption(),
                 QStringLiteral("Rows: %1  (incomplete: the run was cancelled)").arg(QLocale().toString(kept)));
        QCOMPARE(window->ResultSetCount(), 1);
        // Names are "n" followed by the id, so the longest belongs to the last row kept. For
        // example, 12345 rows give "n12345" and "nvarchar (6)".
        const QString longest = QStringLiteral("n") + QString::number(kept);
        QCOMPARE(fixtures::columnTexts(*frame->columnGrid(), 2).at(1),
                 QStringLiteral("nvarchar (%1)").arg(longest.size()));
    }

    void aResultSetFailingAfterRowsArrivedEndsAsAFailedRun()
    {
        TfrmSQL* window = openWindow(m_database);
        QVERIFY(window);
        // Rows up to 199999 arrive first. After them SQLite's abs of the smallest 64-bit integer
        // fails with an integer overflow. The literal is written as -9223372036854775807 - 1
        // because it cannot be written directly as an integer.
        run(window, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000)"
                                   " SELECT CASE WHEN i < 200000 THEN i ELSE abs(-9223372036854775807 - 1) END AS v"
                                   " FROM n"));
        QCOMPARE(status(window, StatusPanel::State), QStringLiteral("Error"));
        QVERIFY(errorsShown(window));
        QCOMPARE(currentPage(window)->objectName(), QStringLiteral("tabSQLEditor"));
        QCOMPARE(window->ResultSetCount(), 0);
        TfmeQueryDetailsData* frame = firstFrame(window)->dataFrame();
        // Unlike a cancel, a failure keeps none of the rows that arrived: the grid is empty and
        // the caption says "Rows: 0".
        QCOMPARE(frame->rowsGrid()->model()->rowCount(), 0);
        QCOMPARE(frame->rowsCaption(), QStringLiteral("Rows: 0"));
    }

    void closingDuringARunCancelsItAndFreesTheWindow()
    {
        TfrmSQL* window = openWindow(m_database);
        QVERIFY(window);
        // The QPointer becomes null once the window is deleted.
        QPointer<TfrmSQL> guard(window);
        pressF5On(window, endlessQuery);
        QTRY_COMPARE(status(window, StatusPanel::Elapsed), QStringLiteral("0:00:01"));
        // pressF5On changed the text, which enables Save. Disabling it lets CloseTab close without
        // the save question that a changed script gets.
        action(window, "actSaveFile")->setEnabled(false);
        m_main->CloseTab(0);
        // The window is gone as soon as CloseTab returns, with its run still going.
        QVERIFY(guard.isNull());
        QCOMPARE(m_main->findChild<QTabWidget*>(QStringLiteral("pgcMain"))->count(), 0);

        // A new window on the same file runs normally after the cancelled run.
        TfrmSQL* again = openWindow(m_database);
        QVERIFY(again);
        run(again, QStringLiteral("SELECT COUNT(*) FROM items"));
        QCOMPARE(status(again, StatusPanel::State), QStringLiteral("Ready"));
    }

    void closingAWindowWhoseRunJustEndedChangesNoOtherWindow()
    {
        TfrmSQL* first = openWindow(m_database);
        QVERIFY(first);
        QPointer<TfrmSQL> guard(first);
        TfrmSQL* second = openWindow(m_database);
        QVERIFY(second);
        // The second window finishes in Error; the checks below show that this state is left
        // alone.
        run(second, QStringLiteral("SELECT 1;\nSELECT nothing FROM nowhere"));
        QCOMPARE(status(second, StatusPanel::State), QStringLiteral("Error"));

        // The first window's rows and completion are on their way to it when its tab closes.
        m_main->findChild<QTabWidget*>(QStringLiteral("pgcMain"))->setCurrentWidget(first);
        pressF5On(first, QStringLiteral("SELECT name FROM items ORDER BY id"));
        action(first, "actSaveFile")->setEnabled(false);
        // Tab 0 is the first window, opened first.
        m_main->CloseTab(0);
        QVERIFY(guard.isNull());
        // Delivers whatever the closed window's run had in flight. None of it may change the
        // second window's state, Execute action or tab icon.
        QCoreApplication::processEvents();
        QCOMPARE(status(second, StatusPanel::State), QStringLiteral("Error"));
        QVERIFY(!second->isRunning());
        QVERIFY(action(second, "actExecute")->isEnabled());
        QCOMPARE(imageOf(tabIcon(second)), imageOf(TProgramPictures::idleTabImage()));
    }

    void twoWindowsOnTheSameFileRunIndependently()
    {
        TfrmSQL* first = openWindow(m_database);
        TfrmSQL* second = openWindow(m_database);
        QVERIFY(first && second);
        // Each window gets its own id, even on the same file.
        QVERIFY(first->WindowId() != second->WindowId());
        auto* tabs = m_main->findChild<QTabWidget*>(QStringLiteral("pgcMain"));
        tabs->setCurrentWidget(first);
        pressF5On(first, endlessQuery);
        QVERIFY(first->isRunning());
        tabs->setCurrentWidget(second);
        // The second window's run finishes while the first window's run is still going.
        run(second, QStringLiteral("SELECT name FROM items ORDER BY id"));
        QCOMPARE(second->ResultSetCount(), 1);
        QVERIFY(first->isRunning());
        QCOMPARE(imageOf(tabIcon(first)), imageOf(TProgramPictures::runningTabImage()));
        QCOMPARE(imageOf(tabIcon(second)), imageOf(TProgramPictures::idleTabImage()));
        action(first, "actCancel")->trigger();
        QVERIFY(waitForRunEnd(first));
        QCOMPARE(status(first, StatusPanel::State), QStringLiteral("Error"));
        QCOMPARE(status(second, StatusPanel::State), QStringLiteral("Ready"));
    }

    void aDatabaseLockedByAnotherProgramGivesAnEngineError()
    {
        TfrmSQL* window = openWindow(m_database);
        QVERIFY(window);
        // A second connection holds an exclusive transaction, so the window's run hits the lock
        // and fails with an engine error.
        dal::TMSCompactConnection other;
        other.setDatabase(m_database);
        other.open();
        dal::TMSQuery locker(other);
        locker.setSql(QStringLiteral("BEGIN EXCLUSIVE"));
        locker.execute();
        run(window, QStringLiteral("SELECT * FROM items"));
        QCOMPARE(status(window, StatusPanel::State), QStringLiteral("Error"));
        QVERIFY(errorsText(window).startsWith(QStringLiteral("Level ")));
        QVERIFY(errorsText(window).contains(QStringLiteral("SQL error ")));
        // Rolling back frees the file, and the same window runs again without reconnecting.
        locker.setSql(QStringLiteral("ROLLBACK"));
        locker.execute();
        run(window, QStringLiteral("SELECT * FROM items"));
        QCOMPARE(status(window, StatusPanel::State), QStringLiteral("Ready"));
    }

    void aDeletedDatabaseFileNeverCrashesTheWindow()
    {
        const QString file = m_files.scratchPath(QStringLiteral("doomed.sdf"));
        dal::TMSCompactConnection::createDatabase(file, {});
        TfrmSQL* window = openWindow(file);
        QVERIFY(window);
        // The file goes away under an open window. Either outcome is accepted; the runs only have
        // to return.
        QVERIFY(QFile::remove(file));
        run(window, QStringLiteral("CREATE TABLE t (id int)"));
        run(window, QStringLiteral("SELECT * FROM t"));
        const QString state = status(window, StatusPanel::State);
        QVERIFY2(state == QStringLiteral("Ready") || state == QStringLiteral("Error"), qPrintable(state));
    }

    // The old file would still answer with its old rows: the run fails instead and the
    // window offers to open the file now at the path.
    void aRemovedOrReplacedFileFailsTheRunAndOffersReconnect_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("removed") << false;
        QTest::newRow("replaced") << true;
    }

    void aRemovedOrReplacedFileFailsTheRunAndOffersReconnect()
    {
        QFETCH(bool, replaced);
        const QString file = m_files.scratchPath(QStringLiteral("moved.sdf"));
        // Both data rows use the same paths, so anything the previous row left is removed first.
        QFile::remove(file);
        dal::TMSCompactConnection::createDatabase(file, {});
        TfrmSQL* window = openWindow(file);
        QVERIFY(window);
        auto* reconnect = window->findChild<QPushButton*>(QStringLiteral("btnReconnect"));
        QVERIFY(reconnect->isHidden());
        QVERIFY(QFile::remove(file));
        const QString replacement = m_files.scratchPath(QStringLiteral("replacement.sdf"));
        QFile::remove(replacement);
        dal::TMSCompactConnection::createDatabase(replacement, {});
        // In the replaced row, a different database is renamed into the opened path.
        if (replaced)
            QVERIFY(QFile::rename(replacement, file));

        run(window, QStringLiteral("SELECT 1"));
        QCOMPARE(status(window, StatusPanel::State), QStringLiteral("Error"));
        QVERIFY2(errorsText(window).contains(
                     QStringLiteral("The database file %1 has been removed or replaced since it was opened.").arg(file)),
                 qPrintable(errorsText(window)));
        QVERIFY(errorsShown(window));
        // The reconnect button appears only after a run has found the file changed.
        QVERIFY(!reconnect->isHidden());

        if (!replaced) {
            QString heading;
            {
                // Records the heading of the error box that reconnecting shows while no file is at
                // the path.
                ModalCloser error([&heading](QDialog* box) {
                    heading = box->findChild<QLabel*>(QStringLiteral("lblCaption"))->text();
                });
                reconnect->setFocus();
                QTest::keyClick(reconnect, Qt::Key_Space);
            }
            QCOMPARE(heading, QStringLiteral("Connection Error"));
            QVERIFY(!reconnect->isHidden());
            // Moves a database into the path so that the next reconnect can succeed.
            QVERIFY(QFile::rename(replacement, file));
        }
        reconnect->setFocus();
        QTest::keyClick(reconnect, Qt::Key_Space);
        // A successful reconnect hides both the button and the errors panel. The run that follows
        // works on the file now at the path.
        QVERIFY(reconnect->isHidden());
        QVERIFY(!errorsShown(window));
        run(window, QStringLiteral("CREATE TABLE t (id int)"));
        QCOMPARE(status(window, StatusPanel::State), QStringLiteral("Ready"));
        QVERIFY(reconnect->isHidden());
    }

    void aReadOnlyDatabaseSaysSoInItsTabAndEnginePanel_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("writable") << false;
        QTest::newRow("read-only") << true;
    }

    void aReadOnlyDatabaseSaysSoInItsTabAndEnginePanel()
    {
        QFETCH(bool, readOnly);
        const QString file = m_files.scratchPath(QStringLiteral("rights.sdf"));
        QFile::remove(file);
        dal::TMSCompactConnection::createDatabase(file, {});
        // Owner write permission is added only for the writable row.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadUser | (readOnly ? QFile::Permissions() : QFile::WriteOwner)));
        TfrmSQL* window = nullptr;
        {
            const FilePermissionsObeyed asUser;
            window = openWindow(file);
        }
        QVERIFY(window);
        auto* tabs = m_main->findChild<QTabWidget*>(QStringLiteral("pgcMain"));
        const QString hint = tabs->tabToolTip(tabs->indexOf(window));
        const QString engine = status(window, StatusPanel::Engine);
        QCOMPARE(hint, readOnly ? file + QStringLiteral(" (read-only)") : file);
        QCOMPARE(engine, readOnly ? EngineText(propertiesFor(file)) + QStringLiteral(" (read-only)") : EngineText(propertiesFor(file)));
        // Restores write permission so the same path can be removed and recreated by the next row.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }

    void aFailedConnectShowsConnectionErrorAndLeavesNoTab()
    {
        const int idBefore = m_main->NextWindowId();
        QString heading;
        // Records the heading of the box shown when the connect fails.
        ModalCloser closer([&heading](QDialog* box) {
            heading = box->findChild<QLabel*>(QStringLiteral("lblCaption"))->text();
        });
        QVERIFY(!m_main->OpenSQLWindow(propertiesFor(m_files.scratchPath(QStringLiteral("missing.sdf")))));
        QVERIFY(closer.sawDialog());
        QCOMPARE(heading, QStringLiteral("Connection Error"));
        QCOMPARE(m_main->findChild<QTabWidget*>(QStringLiteral("pgcMain"))->count(), 0);
        // A failed open still uses up one window id, but leaves no tab and no window behind.
        QCOMPARE(m_main->NextWindowId(), idBefore + 1);
        QVERIFY(!m_main->findChild<TfrmSQL*>());
    }

    void closingAChangedScriptAsksOnceToSaveIt()
    {
        TfrmSQL* window = openWindow(m_database);
        QVERIFY(window);
        editor(window)->setText(QStringLiteral("SELECT 1"));
        // setText counts as a change, which enables Save.
        QVERIFY(action(window, "actSaveFile")->isEnabled());
        int prompts = 0;
        QString heading;
        ModalCloser closer([&](QDialog* box) {
            ++prompts;
            heading = box->findChild<QLabel*>(QStringLiteral("lblCaption"))->text();
            // Answers No, so the tab closes without saving.
            ModalCloser::clicking("btnNo")(box);
        });
        m_main->CloseTab(0);
        QVERIFY(closer.sawDialog());
        QCOMPARE(closer.seenTitle(), QStringLiteral("Save SQL Script"));
        QCOMPARE(heading, QStringLiteral("Changes have been made to the script."));
        // The count proves the question came exactly once while the tab closed.
        QCOMPARE(prompts, 1);
        QCOMPARE(m_main->findChild<QTabWidget*>(QStringLiteral("pgcMain"))->count(), 0);
    }

    void anUnchangedScriptClosesWithoutAPrompt()
    {
        TfrmSQL* window = openWindow(m_database);
        QVERIFY(window);
        ModalCloser closer;
        m_main->CloseTab(0);
        // Gives a dialog time to appear before concluding that none did.
        QTest::qWait(50);
        QVERIFY(!closer.sawDialog());
    }

    void ctrlCInTheEditorCopiesUnicodeAndLocaleText()
    {
        TfrmSQL* window = openWindow(m_database);
        QVERIFY(window);
        // Key events reach the editor only when its window is active.
        QApplication::setActiveWindow(m_main.get());
        const QString script = QStringLiteral("SELECT 'Ünïcödé'");
        editor(window)->setText(script);
        editor(window)->selectAll();
        editor(window)->setFocus();
        QTRY_VERIFY(editor(window)->hasFocus());
        QTest::keyClick(editor(window), Qt::Key_C, Qt::ControlModifier);
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QVERIFY(copied);
        QCOMPARE(copied->text(), script);
        // Besides Unicode text, the clipboard carries the text in the ANSI code page under a
        // charset-qualified MIME type.
        QCOMPARE(copied->data(QStringLiteral("text/plain;charset=") + QString::fromLatin1(platform::ansiCharset())),
                 platform::toAnsi(script));
    }

    void findIsEnabledWhileTheEditorOrAResultViewHasTheFocus()
    {
        TfrmSQL* window = openWindow(m_database);
        QVERIFY(window);
        QApplication::setActiveWindow(m_main.get());
        QAction* find = action(window, "actFind");
        editor(window)->setFocus();
        QTRY_VERIFY(editor(window)->hasFocus());
        QVERIFY(find->isEnabled());
        window->findChild<QPlainTextEdit*>(QStringLiteral("mmErrors"))->setFocus();
        // The errors memo takes the focus and Find turns off; it follows the focus through events,
        // hence QTRY.
        QTRY_VERIFY(!find->isEnabled());
        window->findChild<TfmeQueryDetails*>(QStringLiteral("frameQueryDetails"))->rowsGrid()->setFocus();
        QTRY_VERIFY(find->isEnabled());
    }

    // The find commands of a result grid reach its search: Find filters, F3 searches again.
    void findAndRepeatFindWorkOnTheResultGrid()
    {
        TfrmSQL* window = openWindow(m_database);
        QVERIFY(window);
        run(window, QStringLiteral("SELECT id, name FROM items ORDER BY id"));
        auto* frame = window->findChild<TfmeQueryDetails*>(QStringLiteral("frameQueryDetails"));
        QTableView* grid = frame->rowsGrid();
        QApplication::setActiveWindow(m_main.get());
        grid->setFocus();
        QTRY_VERIFY(action(window, "actFind")->isEnabled());
        ModalCloser closer([](QDialog* dialog) {
            // Searching "o" matches no id, so the first hit is "one" at row 0, column 1.
            dialog->findChild<QComboBox*>(QStringLiteral("cbText"))->setEditText(QStringLiteral("o"));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnFind")), Qt::LeftButton);
        });
        action(window, "actFind")->trigger();
        QVERIFY(closer.sawDialog());
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(grid->currentIndex().column(), 1);
        // Repeat find moves on to the next match, "two" at row 1.
        action(window, "Repeatlastfind1")->trigger();
        QCOMPARE(grid->currentIndex().row(), 1);
        QCOMPARE(grid->currentIndex().column(), 1);
    }

    // A result far wider and longer than its page; the next run must not open where the
    // user left the previous one.
    static QString wideResult()
    {
        QStringList columns;
        // 30 columns by 3000 rows, far larger than the page.
        for (int column = 1; column <= 30; ++column)
            columns.append(QStringLiteral("'column text ' || i AS c%1").arg(column));
        return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) SELECT ")
               + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM n");
    }

    static bool scrolledToStart(const QAbstractScrollArea& view)
    {
        return view.verticalScrollBar()->value() == view.verticalScrollBar()->minimum()
               && view.horizontalScrollBar()->value() == view.horizontalScrollBar()->minimum();
    }

    void aNewResultOpensAtItsFirstRowAndColumn_data()
    {
        QTest::addColumn<bool>("sorted");
        QTest::newRow("scrolled by keys") << false;
        QTest::newRow("scrolled by keys, then sorted") << true;
    }

    void aNewResultOpensAtItsFirstRowAndColumn()
    {
        QFETCH(bool, sorted);
        TfrmSQL* window = openWindow(m_database);
        QVERIFY(window);
        run(window, wideResult());
        TfmeQueryDetails* frame = firstFrame(window);
        QTableView* grid = frame->rowsGrid();
        QApplication::setActiveWindow(m_main.get());
        grid->setFocus();
        // Ctrl+End reaches the last row and End the last column: cell (2999, 29).
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(grid, Qt::Key_End);
        QCOMPARE(grid->currentIndex(), grid->model()->index(2999, 29));
        if (sorted)
            fixtures::clickHeader(*grid, 29); // a header click also selects its column
        QVERIFY(grid->currentIndex().row() > 0);
        QVERIFY(grid->verticalScrollBar()->value() > 0);
        QVERIFY(grid->horizontalScrollBar()->value() > 0);

        // The same query run again leaves no current cell and no selection, and both scroll bars
        // are back at their start.
        run(window, wideResult());
        QVERIFY(!grid->currentIndex().isValid());
        QVERIFY(!grid->selectionModel()->hasSelection());
        QVERIFY(scrolledToStart(*grid));
        // The first Down makes cell (0, 0) current without scrolling away from the start.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->currentIndex(), grid->model()->index(0, 0));
        QVERIFY(scrolledToStart(*grid));

        // The text view is scrolled to its end the same way. The next run must bring it back to
        // the start too, and so must the grid after switching back.
        QTest::mouseClick(frame->findChild<QToolButton*>(QStringLiteral("btnResultsToText")), Qt::LeftButton);
        ResultTextView* text = frame->textView();
        text->setFocus();
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(text, Qt::Key_End);
        QVERIFY(text->verticalScrollBar()->value() > 0);
        QVERIFY(text->horizontalScrollBar()->value() > 0);
        run(window, wideResult());
        QVERIFY(scrolledToStart(*text));
        QTest::mouseClick(frame->findChild<QToolButton*>(QStringLiteral("btnResultsToGrid")), Qt::LeftButton);
        QVERIFY(scrolledToStart(*grid));
    }

    void copyWithHeadersIsOfferedOnTheRowsGridsOnly()
    {
        TfrmSQL* window = openWindow(m_database);
        QVERIFY(window);
        auto* menu = window->findChild<QMenu*>(QStringLiteral("popupResults"));
        auto* selectAll = window->findChild<QAction*>(QStringLiteral("miResultSetSelectAll"));
        auto* withHeaders = window->findChild<QAction*>(QStringLiteral("Copywithheaders1"));
        QCOMPARE(withHeaders->text(), QStringLiteral("Copy with headers"));
        QCOMPARE(withHeaders->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
        auto* frame = window->findChild<TfmeQueryDetails*>(QStringLiteral("frameQueryDetails"));
        // The rows grid, the editor and the text view share popupResults, but only the rows grid
        // shows "Copy with headers". The column grid uses its own popup.
        Q_EMIT frame->rowsGrid()->customContextMenuRequested(QPoint(2, 2));
        QVERIFY(menu->isVisible());
        QVERIFY(selectAll->isVisible());
        QVERIFY(withHeaders->isVisible());
        menu->hide();
        Q_EMIT editor(window)->customContextMenuRequested(QPoint(2, 2));
        QVERIFY(menu->isVisible());
        QVERIFY(selectAll->isVisible());
        QVERIFY(!withHeaders->isVisible());
        menu->hide();
        Q_EMIT frame->textView()->customContextMenuRequested(QPoint(2, 2));
        QVERIFY(selectAll->isVisible());
        QVERIFY(!withHeaders->isVisible());
        menu->hide();
        Q_EMIT frame->columnGrid()->customContextMenuRequested(QPoint(2, 2));
        QVERIFY(window->findChild<QMenu*>(QStringLiteral("popupFieldDefinitions"))->isVisible());
        window->findChild<QMenu*>(QStringLiteral("popupFieldDefinitions"))->hide();
    }

    // Ctrl+A selects every cell, Ctrl+C copies the selection as tab-separated lines and
    // Ctrl+Shift+C with the captions first; cells, rows and columns select together.
    void theRowsGridCopiesItsSelectedCells()
    {
        TfrmSQL* window = openWindow(m_database);
        QVERIFY(window);
        QApplication::setActiveWindow(m_main.get());
        run(window, QStringLiteral("SELECT id, name, NULL AS note FROM items ORDER BY id"));
        QTableView* grid = firstFrame(window)->rowsGrid();
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        QClipboard* clipboard = QGuiApplication::clipboard();

        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        // Cells are separated by tabs and rows by newlines, with no trailing newline. NULL is
        // written as "NULL".
        QCOMPARE(clipboard->text(), QStringLiteral("1\tone\tNULL\n2\ttwo\tNULL"));
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("id\tname\tnote\n1\tone\tNULL\n2\ttwo\tNULL"));

        const auto cellCentre = [grid](int row, int column) {
            return grid->visualRect(grid->model()->index(row, column)).center();
        };
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(0, 0));
        // A Ctrl-click adds cell (1, 1) to cell (0, 0). The copy covers rows 0 to 1 and columns 0
        // to 1, with empty text for cells not selected: "1\t\n\ttwo".
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(1, 1));
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("1\t\n\ttwo"));

        QHeaderView* rowNumbers = grid->verticalHeader();
        QVERIFY(rowNumbers->isVisible());
        // A click on row number 2 selects that whole row, which copies with the captions first.
        QTest::mouseClick(rowNumbers->viewport(), Qt::LeftButton, {},
                          QPoint(rowNumbers->width() / 2,
                                 rowNumbers->sectionViewportPosition(1) + rowNumbers->sectionSize(1) / 2));
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("id\tname\tnote\n2\ttwo\tNULL"));

        QHeaderView* captions = grid->horizontalHeader();
        // A caption click also sorts, so the copy waits until sorting ends. The selected name
        // column copies without its caption.
        QTest::mouseClick(captions->viewport(), Qt::LeftButton, {},
                          QPoint(captions->sectionViewportPosition(1) + captions->sectionSize(1) / 2, captions->height() / 2));
        QTRY_VERIFY(!fixtures::isSorting(*grid));
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("one\ntwo"));
    }

    void optionsReachEveryOpenEditorOnOKOnly()
    {
        TfrmSQL* first = openWindow(m_database);
        TfrmSQL* second = openWindow(m_database);
        QVERIFY(first && second);
        const TEditorOptions before = m_common->options().EditorOptions;
        // Changes font size by 5, tab size by 3, and flips the caret-line highlight, so every
        // value differs from before.
        auto changeEditorOptions = [&before](QDialog* dialog) {
            dialog->findChild<QSpinBox*>(QStringLiteral("edtFontSize"))->setValue(before.fontSize + 5);
            dialog->findChild<QSpinBox*>(QStringLiteral("edtTabSize"))->setValue(before.tabSize + 3);
            dialog->findChild<QRadioButton*>(before.highlightRow ? QStringLiteral("rbHighlightRowFalse")
                                                                 : QStringLiteral("rbHighlightRowTrue"))
                ->setChecked(true);
        };
        auto* actOptions = m_main->findChild<QAction*>(QStringLiteral("actOptions"));
        {
            ModalCloser cancelled([&](QDialog* dialog) {
                changeEditorOptions(dialog);
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
            });
            actOptions->trigger();
            QVERIFY(cancelled.sawDialog());
        }
        // After Cancel, neither editor changed.
        for (TfrmSQL* window : {first, second}) {
            QCOMPARE(editor(window)->tabWidth(), before.tabSize);
            QCOMPARE(editor(window)->lexer()->font(0).pointSize(), before.fontSize);
        }

        {
            ModalCloser accepted([&](QDialog* dialog) {
                changeEditorOptions(dialog);
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
            });
            actOptions->trigger();
            QVERIFY(accepted.sawDialog());
        }
        const TEditorOptions& after = m_common->options().EditorOptions;
        QCOMPARE(after.tabSize, before.tabSize + 3);
        // After OK, both open editors carry the new tab size, font, caret-line visibility and
        // colour.
        for (TfrmSQL* window : {first, second}) {
            QsciScintilla* script = editor(window);
            QCOMPARE(script->tabWidth(), after.tabSize);
            QCOMPARE(script->lexer()->font(0).pointSize(), after.fontSize);
            QCOMPARE(script->lexer()->font(0).family(), QFont(after.fontName).family());
            QCOMPARE(script->SendScintilla(QsciScintillaBase::SCI_GETCARETLINEVISIBLE) != 0, after.highlightRow);
            QCOMPARE(int(script->SendScintilla(QsciScintillaBase::SCI_GETCARETLINEBACK)), after.rowColor);
        }
        // Puts the options back for the tests that follow.
        m_common->options().EditorOptions = before;
    }

    void aSavedLayoutReachesNewWindowsAndResultPagesOnly()
    {
        TfrmSQL* old = openWindow(m_database);
        TfrmSQL* source = openWindow(m_database);
        QVERIFY(old && source);
        // A failing run shows the errors panel at its default height of 84.
        run(source, QStringLiteral("SELECT * FROM nowhere"));
        QCOMPARE(errorsPanelHeight(source), 84);
        // Dragging the handle 36 pixels up makes the panel 84 + 36 = 120.
        dragHandle(source->findChild<QSplitter*>(QStringLiteral("splitErrors")), -36);
        QCOMPARE(errorsPanelHeight(source), 120);
        showPage(source, 1);
        // Dragging 76 pixels left makes the columns panel 409 - 76 = 333.
        dragHandle(firstFrame(source)->findChild<QSplitter*>(QStringLiteral("splitColumns")), -76);
        QCOMPARE(firstFrame(source)->columnsWidth(), 333);
        showPage(source, 0);

        m_main->findChild<QAction*>(QStringLiteral("actSaveLayout"))->trigger();
        // The object list was not touched and keeps 260.
        QCOMPARE(layoutText(m_common->layout()), QStringLiteral("120/333/260"));
        const QByteArray settings = settingsBytes();
        for (const char* line : {"Editor_Height_01=120\n", "Results_Data_Width_01=333\n", "ObjectBrowser_Width_01=260\n"})
            QVERIFY2(settings.contains(line), line);
        // A window opened before the save keeps its own layout.
        QCOMPARE(layoutText(old->GetLayout()), QStringLiteral("84/409/260"));

        // The new window's result page has never been shown: it reports the width it will show.
        TfrmSQL* fresh = openWindow(m_database);
        QVERIFY(fresh);
        QCOMPARE(layoutText(fresh->GetLayout()), QStringLiteral("120/333/260"));
        run(fresh, QStringLiteral("SELECT * FROM nowhere"));
        QCOMPARE(errorsPanelHeight(fresh), 120);
        showPage(fresh, 1);
        QCOMPARE(firstFrame(fresh)->columnsWidth(), 333);

        m_main->findChild<QTabWidget*>(QStringLiteral("pgcMain"))->setCurrentWidget(old);
        // Result pages made after the save take the saved width, 333. The first page was made
        // before and keeps 409, as does the window's reported layout.
        run(old, selects(2));
        resultPages(old)->setCurrentIndex(1);
        QCOMPARE(old->findChild<TfmeQueryDetails*>(QStringLiteral("fmeResultSet2"))->columnsWidth(), 333);
        resultPages(old)->setCurrentIndex(0);
        QCOMPARE(firstFrame(old)->columnsWidth(), 409);
        QCOMPARE(layoutText(old->GetLayout()), QStringLiteral("84/409/260"));
    }

    void theObjectListTakesTheSavedWidth()
    {
        // The values are in layoutText's order: errors height 90, columns width 400, object list
        // width 300.
        m_common->layoutManager().setLayout({90, 400, 300});
        TfrmSQL* window = openWindow(m_database);
        QVERIFY(window);
        QCOMPARE(layoutText(window->GetLayout()), QStringLiteral("90/400/300"));
        window->findChild<QTabWidget*>(QStringLiteral("pgcSQL"))->setCurrentIndex(2);
        // The width settles only after the page is laid out, hence QTRY.
        QTRY_COMPARE(window->findChild<QWidget*>(QStringLiteral("pnlObjectList"))->width(), 300);
        QCOMPARE(layoutText(window->GetLayout()), QStringLiteral("90/400/300"));
    }

    void exportWritesTheResultAsTheGridShowsIt()
    {
        TfrmSQL* window = openWindow(m_database);
        QVERIFY(window);
        pressF5On(window, QStringLiteral("SELECT id, name FROM items"));
        QVERIFY(waitForRunEnd(window));
        auto* grid = window->findChild<TfmeQueryDetails*>(QStringLiteral("frameQueryDetails"))->rowsGrid();
        // Two clicks on the name caption leave "two" before "one". Moving section 1 to the front
        // puts name first, and the file must follow both.
        fixtures::clickHeader(*grid, 1);
        fixtures::clickHeader(*grid, 1);
        grid->horizontalHeader()->moveSection(1, 0);

        const QString target = m_files.scratchPath(QStringLiteral("items.csv"));
        // The export runs in the background: the call returns true at once, and isExporting stays
        // true until the job ends.
        QVERIFY(window->exportResultsTo(target));
        QVERIFY(window->isExporting());
        QVERIFY(action(window, "actExportResults"));
        QTRY_VERIFY(!window->isExporting());
        // Lines end with CRLF, and the rows follow the grid's shown order and column order.
        QCOMPARE(fixtures::fileBytes(target), QByteArray("name,id\r\ntwo,2\r\none,1\r\n"));
        QCOMPARE(status(window, StatusPanel::State), QStringLiteral("Ready"));
    }

    void aCancelledOrFailedExportLeavesNoFile()
    {
        TfrmSQL* window = openWindow(m_database);
        QVERIFY(window);
        pressF5On(window, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000)"
                                         " SELECT i, 'some text ' || i AS t FROM n"));
        QVERIFY(waitForRunEnd(window));
        // A click that comes after the last row was written finds the file in place; on a busy
        // machine that can happen, so the export is tried again until a click comes in time.
        const QString target = m_files.scratchPath(QStringLiteral("cancelled.json"));
        auto* cancel = window->findChild<QToolButton*>(QStringLiteral("sbMainCancel"));
        // Each attempt adds one finished signal. Its second argument tells whether the cancel came
        // in time.
        QSignalSpy ended(window->findChild<TResultExportJob*>(), &TResultExportJob::finished);
        bool cancelledInTime = false;
        for (int attempt = 0; attempt < 5 && !cancelledInTime; ++attempt) {
            QFile::remove(target);
            QVERIFY(window->exportResultsTo(target));
            QVERIFY(cancel->isVisible());
            QTest::mouseClick(cancel, Qt::LeftButton);
            QTRY_VERIFY(!window->isExporting());
            QVERIFY(!cancel->isVisible());
            QCOMPARE(ended.size(), attempt + 1);
            cancelledInTime = ended.last().at(1).toBool();
            // The file exists exactly when the cancel came too late.
            QCOMPARE(QFile::exists(target), !cancelledInTime);
        }
        QVERIFY(cancelledInTime);

        ModalCloser closer;
        // An export into a missing folder still starts, then fails with a message box, and the job
        // ends.
        QVERIFY(window->exportResultsTo(m_files.scratchPath(QStringLiteral("no/such/folder/out.csv"))));
        QTRY_VERIFY(closer.sawDialog());
        QVERIFY(!window->isExporting());
    }

    // The disk filling up during an export: the message says why, and no file is left.
    void anExportTheDiskCannotTakeSaysWhyAndLeavesNoFile()
    {
        TfrmSQL* window = openWindow(m_database);
        QVERIFY(window);
        pressF5On(window, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000)"
                                         " SELECT i, 'some text ' || i AS t FROM n"));
        QVERIFY(waitForRunEnd(window));
        const QString target = m_files.scratchPath(QStringLiteral("limited.csv"));
        QSignalSpy ended(window->findChild<TResultExportJob*>(), &TResultExportJob::finished);
        ModalCloser closer;
        {
            // The export runs and ends while the limit is alive. Writing then fails with EFBIG, as
            // the expected message shows.
            const FileSizeLimit limit(200000);
            QVERIFY(window->exportResultsTo(target));
            QTRY_VERIFY(!window->isExporting());
        }
        QTRY_VERIFY(closer.sawDialog());
        QCOMPARE(ended.size(), 1);
        // The third argument of finished is the message: the target path followed by the system's
        // text for EFBIG.
        QCOMPARE(ended[0][2].toString(), QStringLiteral("%1 could not be written: %2").arg(target, qt_error_string(EFBIG)));
        QVERIFY(!QFile::exists(target));
        // No file starting with limited.csv may remain, hidden ones included.
        QCOMPARE(QDir(QFileInfo(target).path()).entryList({QStringLiteral("limited.csv*")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    void f5OnTheObjectListShowsTablesTheScriptCreated()
    {
        TfrmSQL* window = openWindow(m_database);
        QVERIFY(window);
        pressF5On(window, QStringLiteral("CREATE TABLE made_here (x int)"));
        QVERIFY(waitForRunEnd(window));
        window->findChild<QTabWidget*>(QStringLiteral("pgcSQL"))->setCurrentIndex(2);
        auto* list = window->findChild<QTableView*>(QStringLiteral("grdObjectList"));
        // The run changed the schema: the list already follows it.
        QCOMPARE(fixtures::columnTexts(*list, 0), (QStringList{"items", "made_here"}));

        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        // F5 on the focused list refreshes it and starts no run.
        QTest::keyClick(list, Qt::Key_F5);
        QCOMPARE(fixtures::columnTexts(*list, 0), (QStringList{"items", "made_here"}));
        QVERIFY(!window->isRunning());

        window->findChild<QTabWidget*>(QStringLiteral("pgcSQL"))->setCurrentIndex(0);
        // Drops the table again so the shared database keeps only items.
        pressF5On(window, QStringLiteral("DROP TABLE made_here"));
        QVERIFY(waitForRunEnd(window));
    }
};

TESSALY_TEST_MAIN(TestSQLWindow)
#include "tst_sqlwindow.moc"
