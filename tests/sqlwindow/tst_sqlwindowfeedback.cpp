/*
 * Qt Test checks of what a SQL window shows after a run, each test driving the window through
 * keys, mouse clicks and action triggers, then reading its child widgets by object name.
 * initTestCase creates one scratch SQLite database and the shared TdmCommon object. init and
 * cleanup then open and close a fresh main window around every test function and every data row.
 * Each test calls openWindow to get a SQL window on that database, and usually run to load a
 * script, press F5 and wait until isRunning turns false before inspecting panels, pages and the
 * status bar.
 */
#include "MainWindows.h"
#include "ModalCloser.h"
#include "TestEnvironment.h"

#include "core/RecentFolders.h"
#include "core/TdmCommon.h"
#include "desktop/QsciHeaders.h"
#include "resultviews/ResultTextView.h"
#include "resultviews/TfmeQueryDetails.h"
#include "shell/TfrmMain.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"
#include "sqlwindow/TSQLStatusBar.h"
#include "sqlwindow/TfrmSQL.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

// What a SQL window tells and offers after a run: result pages, the errors panel and its
// way back to the script, the status bar read aloud, pane sizes in small windows and
// the keyboard's way through every page.
namespace {

// Milliseconds, so 20 seconds, used as the bound for a run to finish in run() and for the first
// rows of the endless query to arrive.
constexpr int RunTimeout = 20000;

// Builds a script of count numbered SELECTs joined by ";\n" with no trailing separator; for
// example selects(2) gives "SELECT 1 AS n;\nSELECT 2 AS n", and a count of zero gives an empty
// script.
QString selects(int count, const QString& column = QStringLiteral("n"))
{
    QStringList statements;
    for (int index = 1; index <= count; ++index)
        statements.append(QStringLiteral("SELECT %1 AS %2").arg(index).arg(column));
    return statements.join(QStringLiteral(";\n"));
}

} // namespace

class TestSQLWindowFeedback : public QObject
{
    Q_OBJECT

private:
    // Supplies the scratch paths for the database file, the export folders and the script folder.
    TestEnvironment m_files;
    // Created only once in initTestCase, so every test's window opens the same file and tables
    // made by earlier runs stay in it.
    QString m_database;
    // Outlives every main window: it is handed to MainWindows::close in each cleanup and is reset
    // only in cleanupTestCase, after the last close.
    std::unique_ptr<TdmCommon> m_common;
    // Replaced before every test function and data row by init.
    std::unique_ptr<TfrmMain> m_main;

    // Returns nullptr when OpenSQLWindow fails so callers can QVERIFY the result; otherwise
    // returns the active SQL window, which is the one just opened.
    TfrmSQL* openWindow()
    {
        TSQLConnectionProperties properties;
        properties.DatabaseFile = m_database;
        properties.ServerVersion = QStringLiteral("3.5 (SQLite)");
        if (!m_main->OpenSQLWindow(properties))
            return nullptr;
        return m_main->ActiveSQLWindow();
    }

    // findChild searches the whole subtree and returns nullptr when no T carries that name, which
    // pagesPastTheRunGo relies on to see that pages are gone.
    template <typename T>
    static T* child(QObject* parent, const QString& name)
    {
        return parent->findChild<T*>(name);
    }
    static QsciScintilla* editor(TfrmSQL* window) { return child<QsciScintilla>(window, QStringLiteral("mmSQLEx")); }
    static QTabWidget* resultPages(TfrmSQL* window) { return child<QTabWidget>(window, QStringLiteral("pgcResultSets")); }
    static QPlainTextEdit* errors(TfrmSQL* window) { return child<QPlainTextEdit>(window, QStringLiteral("mmErrors")); }
    // Uses isHidden so the answer depends on the panel's own hidden state, not on whether its tab
    // page or window is currently on screen.
    static bool errorsShown(TfrmSQL* window) { return !child<QWidget>(window, QStringLiteral("pnlErrors"))->isHidden(); }
    // Pages are counted from 1: page 1 is the frame named frameQueryDetails and page 3, for
    // example, is fmeResultSet3; a missing page yields nullptr.
    static TfmeQueryDetails* resultFrame(TfrmSQL* window, int page)
    {
        return page == 1 ? child<TfmeQueryDetails>(window, QStringLiteral("frameQueryDetails"))
                         : child<TfmeQueryDetails>(window, QStringLiteral("fmeResultSet%1").arg(page));
    }
    // Switches the pgcSQL tab widget to the named child, such as "tabResults" or "tabSQLEditor".
    static void showPage(TfrmSQL* window, const char* name)
    {
        auto* pages = child<QTabWidget>(window, QStringLiteral("pgcSQL"));
        pages->setCurrentWidget(child<QWidget>(window, QString::fromLatin1(name)));
    }

    // caretLine counts from 0 and the caret goes to column 0, so the window runs the statements
    // found at that editor line.
    static void run(TfrmSQL* window, const QString& script, int caretLine = 0)
    {
        editor(window)->setText(script);
        editor(window)->setCursorPosition(caretLine, 0);
        QTest::keyClick(editor(window), Qt::Key_F5);
        QVERIFY(QTest::qWaitFor([window] { return !window->isRunning(); }, RunTimeout));
    }

private Q_SLOTS:
    // Runs once before any test; the empty second argument asks for a database with no further
    // options.
    void initTestCase()
    {
        m_common = std::make_unique<TdmCommon>();
        m_database = m_files.scratchPath(QStringLiteral("feedback.sdf"));
        dal::TMSCompactConnection::createDatabase(m_database, {});
    }

    // Runs before every test function and before each of its data rows.
    void init()
    {
        m_main = MainWindows::open();
    }

    // Runs after every test, including failed ones, so no window carries over to the next test.
    void cleanup()
    {
        MainWindows::close(m_main, *m_common);
    }

    void cleanupTestCase() { m_common.reset(); }

    // An empty notice means the errors panel must stay hidden; otherwise the count is the number
    // of result sets past 15, so 20 gives 20 - 15 = 5 and the plural wording.
    void resultSetsPastTheKeptOnesAreCountedInTheErrorsPanel_data()
    {
        QTest::addColumn<int>("resultSets");
        QTest::addColumn<QString>("notice");
        QTest::newRow("fifteen") << 15 << QString();
        QTest::newRow("sixteen") << 16 << QStringLiteral("1 more result set was not kept: a run keeps the first 15.");
        QTest::newRow("twenty") << 20 << QStringLiteral("5 more result sets were not kept: a run keeps the first 15.");
    }

    void resultSetsPastTheKeptOnesAreCountedInTheErrorsPanel()
    {
        QFETCH(int, resultSets);
        QFETCH(QString, notice);
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        run(window, selects(resultSets));
        // At most 15 result sets are kept, however many the script produced.
        QCOMPARE(window->ResultSetCount(), 15);
        QCOMPARE(window->findChild<TSQLStatusBar*>()->panelText(StatusPanel::State), QStringLiteral("Ready"));
        QCOMPARE(child<QTabWidget>(window, QStringLiteral("pgcSQL"))->currentWidget()->objectName(),
                 QStringLiteral("tabResults"));
        // The panel is shown exactly when a notice is expected, and then holds nothing but that
        // notice.
        QCOMPARE(errorsShown(window), !notice.isEmpty());
        QCOMPARE(errors(window)->toPlainText(), notice);

        // A later run within the limit must hide the notice left by this one.
        run(window, selects(2));
        QVERIFY(!errorsShown(window));
    }

    // Pages past a run's results go; the first page stays, its button looking disabled
    // after a run without a result.
    void pagesPastTheRunGo()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        run(window, selects(3, QStringLiteral("OrderNumber")));
        // Index 2 is the third page, so resultFrame(window, 3) is the one shown.
        resultPages(window)->setCurrentIndex(2);
        QCOMPARE(resultFrame(window, 3)->rowsGrid()->model()->columnCount(), 1);

        // One result after three: the extra frames are removed and the selection falls back from
        // index 2 to 0.
        run(window, selects(1, QStringLiteral("CustomerName")));
        QCOMPARE(resultPages(window)->count(), 1);
        QCOMPARE(resultPages(window)->currentIndex(), 0);
        QVERIFY(!resultFrame(window, 2));
        QVERIFY(!resultFrame(window, 3));
        QCOMPARE(resultFrame(window, 1)->rowsGrid()->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("CustomerName"));

        // CREATE TABLE returns no result set, yet the single page stays, drawn in the disabled
        // ButtonText colour, with a tooltip, and with an empty model.
        run(window, QStringLiteral("CREATE TABLE NoResultHere (id int)"));
        QCOMPARE(resultPages(window)->count(), 1);
        QTabBar* buttons = resultPages(window)->tabBar();
        QCOMPARE(buttons->tabTextColor(0), buttons->palette().color(QPalette::Disabled, QPalette::ButtonText));
        QVERIFY(!buttons->tabToolTip(0).isEmpty());
        QCOMPARE(resultFrame(window, 1)->rowsGrid()->model()->columnCount(), 0);

        run(window, selects(3));
        QCOMPARE(resultPages(window)->count(), 3);
        for (int index = 0; index < 3; ++index)
            QVERIFY(!buttons->tabTextColor(index).isValid());
        QCOMPARE(resultFrame(window, 3)->rowsGrid()->model()->columnCount(), 1);
    }

    // With a later page chosen, a long run shows its first page as its rows arrive, and the
    // status bar counts the rows of this run, not those of the last; Esc stops the run.
    void aRunShowsItsFirstPageAndItsOwnRowsWhileRowsArrive()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        auto* statusBar = window->findChild<TSQLStatusBar*>();
        // Leaves the third page chosen and "Rows: 1" from the last of three one-row results.
        run(window, selects(3));
        resultPages(window)->setCurrentIndex(2);
        QCOMPARE(statusBar->panelText(StatusPanel::Rows), QStringLiteral("Rows: 1"));

        // The recursive CTE has no stop condition, so the run keeps going until Esc ends it.
        editor(window)->setText(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                                               "SELECT i AS id FROM n"));
        editor(window)->setFocus();
        // F5 is pressed directly rather than through run(), which would wait for an end that never
        // comes.
        QTest::keyClick(editor(window), Qt::Key_F5);
        QVERIFY(window->isRunning());
        // The row counter drops to 0 as soon as the run starts, before any row of the new run
        // arrives.
        QCOMPARE(statusBar->panelText(StatusPanel::Rows), QStringLiteral("Rows: 0"));
        QTRY_VERIFY_WITH_TIMEOUT(resultFrame(window, 1)->rowCount() > 0, RunTimeout);
        QVERIFY(window->isRunning());
        QCOMPARE(resultPages(window)->currentIndex(), 0);
        QCOMPARE(child<QTabWidget>(window, QStringLiteral("pgcSQL"))->currentWidget()->objectName(),
                 QStringLiteral("tabResults"));
        QTRY_VERIFY(statusBar->panelText(StatusPanel::Rows) != QStringLiteral("Rows: 0"));

        // Esc goes to whichever widget holds focus, or to the window when none does.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([window] { return !window->isRunning(); }, RunTimeout));
        // After stopping, the counter matches exactly the rows the first page holds.
        QCOMPARE(statusBar->panelText(StatusPanel::Rows),
                 QStringLiteral("Rows: %1").arg(resultFrame(window, 1)->rowCount()));
    }

    // Each statement that changes rows says how many in the errors panel, as information
    // after a successful run and before the error of a failed one.
    void statementsThatChangeRowsSayHowMany()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        // CREATE and SELECT report nothing, INSERT gives 1, INSERT…SELECT gives 2, the UPDATE with
        // id < 3 touches ids 1 and 2 for 2, and the DELETE of id 99 gives 0, so four lines appear
        // while the SELECT sets Rows: 3.
        run(window, QStringLiteral("CREATE TABLE Counted (id int);\n"
                                   "INSERT INTO Counted VALUES (1);\n"
                                   "INSERT INTO Counted SELECT 2 UNION ALL SELECT 3;\n"
                                   "UPDATE Counted SET id = id + 10 WHERE id < 3;\n"
                                   "SELECT * FROM Counted;\n"
                                   "DELETE FROM Counted WHERE id = 99"));
        QVERIFY(errorsShown(window));
        QCOMPARE(errors(window)->toPlainText(), QStringLiteral("(1 row(s) affected)\n(2 row(s) affected)\n"
                                                               "(2 row(s) affected)\n(0 row(s) affected)"));
        QCOMPARE(window->findChild<TSQLStatusBar*>()->panelText(StatusPanel::State), QStringLiteral("Ready"));
        QCOMPARE(window->findChild<TSQLStatusBar*>()->panelText(StatusPanel::Rows), QStringLiteral("Rows: 3"));

        // The UPDATE has no WHERE clause, so it touches all 3 rows and that count must come before
        // the error naming the missing table.
        run(window, QStringLiteral("UPDATE Counted SET id = 0;\nSELECT * FROM NoSuchTable"));
        QVERIFY(errorsShown(window));
        QVERIFY2(errors(window)->toPlainText().startsWith(QStringLiteral("(3 row(s) affected)\n")),
                 qPrintable(errors(window)->toPlainText()));
        QVERIFY(errors(window)->toPlainText().contains(QStringLiteral("NoSuchTable")));

        // A run that changes no rows and fails nothing must hide the panel again.
        run(window, QStringLiteral("SELECT 1 AS n"));
        QVERIFY(!errorsShown(window));
    }

    // "Export results..." starts where the last export went, and says so when there is
    // nothing to export.
    void exportStartsInTheLastExportFolderAndNeedsAResult()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        auto* exportAction = window->findChild<QAction*>(QStringLiteral("actExportResults"));
        QString heading;
        {
            // The closer hands each modal dialog to this lambda, which records the caption text;
            // the inner braces end the closer before the next dialog is set up.
            ModalCloser box([&heading](QDialog* dialog) {
                heading = dialog->findChild<QLabel*>(QStringLiteral("lblCaption"))->text();
            });
            // No run has happened yet, so the export action can only report that there is nothing
            // to export.
            exportAction->trigger();
            QVERIFY(box.sawDialog());
        }
        QCOMPARE(heading, QStringLiteral("There is no result to export."));

        const QString first = m_files.scratchPath(QStringLiteral("exports-1"));
        const QString second = m_files.scratchPath(QStringLiteral("exports-2"));
        QVERIFY(QDir().mkpath(first) && QDir().mkpath(second));
        // remember is given a file path, and the dialog is expected to open in that file's folder.
        RecentFolders::remember(FolderKind::Exports, first + QStringLiteral("/earlier.csv"));
        run(window, selects(1));
        const QString target = QDir(second).filePath(QStringLiteral("result.csv"));
        QString shownFolder;
        {
            // Records where the file dialog opened, then picks a file in the second folder and
            // accepts, so the export goes there.
            ModalCloser dialog([&](QDialog* shown) {
                auto* files = qobject_cast<QFileDialog*>(shown);
                QVERIFY(files);
                shownFolder = files->directory().absolutePath();
                files->selectFile(target);
                static_cast<QDialog*>(files)->accept();
            });
            exportAction->trigger();
            QVERIFY(dialog.sawDialog());
        }
        QCOMPARE(shownFolder, QDir(first).absolutePath());
        // The export may finish after the dialog closes, so this waits until the file exists and
        // isExporting is false.
        QTRY_VERIFY(QFile::exists(target) && !window->isExporting());
        // The remembered folder moves to where this export went, replacing the first one.
        QCOMPARE(RecentFolders::folderFor(FolderKind::Exports), QDir(second).absolutePath());
    }

    void theColumnGridFitsEveryNewResult()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        showPage(window, "tabResults");
        // The first result has a short column name, so the second, much longer one shows whether
        // the grid is resized for each new result rather than kept at its old widths.
        run(window, QStringLiteral("SELECT 1 AS a"));
        run(window, QStringLiteral("SELECT CAST('x' AS nvarchar(40)) AS CustomerNameOfTheOrder"));
        QTableView* grid = resultFrame(window, 1)->columnGrid();
        const QFontMetrics metrics(grid->font());
        // Each column's header section must be wider than the text in its first row, measured with
        // the grid's own font.
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            const QString text = grid->model()->index(0, column).data().toString();
            QVERIFY2(grid->horizontalHeader()->sectionSize(column) > metrics.horizontalAdvance(text), qPrintable(text));
        }
    }

    void savedPaneSizesGiveWayInASmallWindowAndComeBack()
    {
        // The first two values are later read back as ErrorsPanelHeight 300 and ColumnsPanelWidth
        // 600.
        m_common->layoutManager().setLayout({300, 600, 260});
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        // A failing query makes the errors panel appear, so its saved height of 300 can be
        // applied.
        run(window, QStringLiteral("SELECT * FROM nowhere"));
        QWidget* errorsPanel = child<QWidget>(window, QStringLiteral("pnlErrors"));
        QTRY_COMPARE(errorsPanel->height(), 300);

        // At 700×380 the saved 300 no longer fits; the panel shrinks while the editor keeps more
        // than half the squeezed panel's height.
        m_main->resize(700, 380);
        QTRY_VERIFY(errorsPanel->height() < 300);
        const int squeezedErrors = errorsPanel->height();
        QVERIFY2(editor(window)->height() > squeezedErrors / 2, qPrintable(QString::number(editor(window)->height())));
        // Squeezing changes only what is shown: the saved height stays 300.
        QCOMPARE(window->GetLayout().ErrorsPanelHeight, 300);

        showPage(window, "tabResults");
        TfmeQueryDetails* frame = resultFrame(window, 1);
        QWidget* rowsPanel = child<QWidget>(frame, QStringLiteral("pnlRows"));
        // The columns panel also gives way, leaving the rows panel more than 150 pixels while the
        // saved width stays 600.
        QTRY_VERIFY(rowsPanel->width() > 150);
        QCOMPARE(window->GetLayout().ColumnsPanelWidth, 600);

        // Growing the window back restores both saved sizes, 600 for the columns panel and 300 for
        // the errors panel.
        m_main->resize(1200, 900);
        QTRY_COMPARE(child<QWidget>(frame, QStringLiteral("pnlColumns"))->width(), 600);
        showPage(window, "tabSQLEditor");
        QTRY_COMPARE(errorsPanel->height(), 300);
    }

    // Each row opens the error line a different way, by Enter or by a double-click.
    void anErrorLineLeadsToItsLineInTheEditor_data()
    {
        QTest::addColumn<bool>("byDoubleClick");
        QTest::newRow("Enter") << false;
        QTest::newRow("double-click") << true;
    }

    void anErrorLineLeadsToItsLineInTheEditor()
    {
        QFETCH(bool, byDoubleClick);
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        // The block at the caret starts on editor line 4; its second line fails.
        run(window, QStringLiteral("SELECT 1\n\nSELECT 2\n\nSELECT 3;\nSELECT * FROM nowhere\n"), 4);
        QVERIFY(errors(window)->toPlainText().startsWith(QStringLiteral("Level 16, State 1, Line 2\n")));

        QPlainTextEdit* panel = errors(window);
        QTextCursor cursor(panel->document()->findBlockByNumber(1));
        panel->setTextCursor(cursor);
        panel->setFocus();
        if (byDoubleClick) {
            // The double-click lands at the centre of the rectangle of that line's cursor.
            const QPoint secondLine = panel->cursorRect(cursor).center();
            QTest::mouseDClick(panel->viewport(), Qt::LeftButton, {}, secondLine);
        } else {
            QTest::keyClick(panel, Qt::Key_Return);
        }
        int line = -1;
        int index = -1;
        editor(window)->getCursorPosition(&line, &index);
        QCOMPARE(line, 5);
        QVERIFY(editor(window)->hasFocus());
        QVERIFY(editor(window)->markersAtLine(5) != 0);

        run(window, QStringLiteral("SELECT 1"));
        QCOMPARE(editor(window)->markersAtLine(5), 0u);
    }

    void aSelectionCountsItsLinesFromItsFirstLine()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        editor(window)->setText(QStringLiteral("SELECT 1\nSELECT 2;\nSELECT * FROM nowhere\n"));
        editor(window)->setSelection(1, 0, 2, 21);
        QTest::keyClick(editor(window), Qt::Key_F5);
        QVERIFY(QTest::qWaitFor([window] { return !window->isRunning(); }, RunTimeout));
        errors(window)->setFocus();
        QTest::keyClick(errors(window), Qt::Key_Return);
        int line = -1;
        int index = -1;
        editor(window)->getCursorPosition(&line, &index);
        // The failing statement is the selection's second line, so the error leads to 1 + 2 - 1 =
        // 2, counted from the selection's first line and not from the top of the script.
        QCOMPARE(line, 2);
    }

    void tabLeadsThroughTheResultControlsAndBack_data()
    {
        // Checks a single page and the last of three pages, going forward with Tab and backward
        // with Shift+Tab.
        QTest::addColumn<int>("resultSets");
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("one result, Tab") << 1 << Qt::Key_Tab;
        QTest::newRow("one result, Shift+Tab") << 1 << Qt::Key_Backtab;
        QTest::newRow("three results, Tab") << 3 << Qt::Key_Tab;
        QTest::newRow("three results, Shift+Tab") << 3 << Qt::Key_Backtab;
    }

    void tabLeadsThroughTheResultControlsAndBack()
    {
        QFETCH(int, resultSets);
        QFETCH(Qt::Key, key);
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        run(window, selects(resultSets));
        // Chooses the last page, so the frame under test is that page's frame.
        resultPages(window)->setCurrentIndex(resultSets - 1);
        TfmeQueryDetails* frame = resultFrame(window, resultSets);
        auto* toolbar = child<QWidget>(window, QStringLiteral("toolbarSQL"));
        // The cycle starts and must end on the toolbar's Execute button.
        QWidget* execute = static_cast<QToolBar*>(toolbar)->widgetForAction(window->actExecute());
        execute->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), execute);

        QList<QWidget*> visited;
        // At most 80 presses are allowed to come back to Execute; each press must move focus, or
        // the loop reports where it got stuck.
        for (int step = 0; step < 80; ++step) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QWidget* focused = QApplication::focusWidget();
            if (focused == execute)
                break;
            QVERIFY2(visited.isEmpty() || focused != visited.last(),
                     qPrintable(QStringLiteral("stuck on %1").arg(focused ? focused->objectName() : QString())));
            visited.append(focused);
        }
        // Fails when 80 presses did not close the circle.
        QCOMPARE(QApplication::focusWidget(), execute);
        for (QWidget* control : {static_cast<QWidget*>(frame->rowsGrid()), static_cast<QWidget*>(frame->columnGrid())})
            QVERIFY2(visited.contains(control), qPrintable(control->objectName()));
        // The grid and text buttons are a radio group: Tab stops on one of them, the arrow
        // keys move between them.
        QVERIFY(visited.contains(child<QWidget>(frame, QStringLiteral("btnResultsToGrid")))
                || visited.contains(child<QWidget>(frame, QStringLiteral("btnResultsToText"))));
    }

    void theTextViewOfALargeResultOpensAtItsHeader()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        // 30,000 rows of two columns, large enough that the text view opens scrolled away from the
        // top unless it resets.
        run(window, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
                                   "SELECT i AS id, 'name ' || i AS name FROM n"));
        TfmeQueryDetails* frame = resultFrame(window, 1);
        QTest::mouseClick(child<QToolButton>(frame, QStringLiteral("btnResultsToText")), Qt::LeftButton);
        ResultTextView* view = frame->textView();
        QTRY_VERIFY(view->isVisible());
        // Two forced paints with events processed in between make sure paintedLines reflects a
        // real paint of the shown view before it is checked.
        view->viewport()->repaint();
        QCoreApplication::processEvents();
        view->viewport()->repaint();
        QCOMPARE(view->firstVisibleLine(), 0);
        QCOMPARE(view->paintedLines().first, 0);
        QVERIFY(view->lineText(0).startsWith(QStringLiteral("id")));
        // Switching to the grid and back must still open the text at its top line.
        QTest::mouseClick(child<QToolButton>(frame, QStringLiteral("btnResultsToGrid")), Qt::LeftButton);
        QTest::mouseClick(child<QToolButton>(frame, QStringLiteral("btnResultsToText")), Qt::LeftButton);
        QCOMPARE(view->firstVisibleLine(), 0);

        // A run while the text is shown renders it at once.
        view->setFocus();
        // Ctrl+End scrolls to the bottom, so the next run has to bring the view back to the top.
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(view->firstVisibleLine() > 0);
        run(window, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                                   "SELECT i AS id FROM n"));
        QTRY_VERIFY(view->isVisible());
        view->viewport()->repaint();
        QCOMPARE(view->firstVisibleLine(), 0);
        QCOMPARE(view->paintedLines().first, 0);
    }

    void theSortedColumnShowsItsArrow()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        showPage(window, "tabResults");
        // Rows arrive as id 2 then id 1, unsorted.
        run(window, QStringLiteral("SELECT 2 AS id, 'b' AS name UNION ALL SELECT 1, 'a'"));
        QHeaderView* header = resultFrame(window, 1)->rowsGrid()->horizontalHeader();
        QVERIFY(header->isSortIndicatorShown());
        // The arrow is switched on but no section is sorted yet, which -1 means.
        QCOMPARE(header->sortIndicatorSection(), -1);
        // Clicks 5 pixels inside the second section, the name column.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), 1);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        // The sort runs on a worker; its order lands a moment later.
        QTRY_COMPARE(resultFrame(window, 1)->rowsGrid()->model()->index(0, 1).data().toString(), QStringLiteral("a"));
    }

    void theScriptDialogOpensWhereTheLastScriptWasChosen()
    {
        const QString folder = m_files.scratchPath(QStringLiteral("scripts"));
        QVERIFY(QDir().mkpath(folder));
        // remember takes a file path; the open dialog should show that file's folder.
        RecentFolders::remember(FolderKind::Scripts, folder + QStringLiteral("/report.sql"));
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        QString shownFolder;
        // The closer stays alive for the rest of the test and only records the folder when the
        // dialog is a file dialog.
        ModalCloser closer([&](QDialog* dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(dialog))
                shownFolder = files->directory().absolutePath();
        });
        window->findChild<QAction*>(QStringLiteral("actLoadFile"))->trigger();
        QVERIFY(closer.sawDialog());
        QCOMPARE(shownFolder, QDir(folder).absolutePath());
    }

    // In a narrow window the run's clock, its row count and the caret position stay in
    // sight; the engine and account panels give way first.
    void aNarrowStatusBarKeepsClockRowsAndCaret()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        // At 640 pixels wide the status bar cannot fit every panel.
        m_main->resize(640, 600);
        auto* statusBar = window->findChild<TSQLStatusBar*>();
        QTRY_VERIFY(statusBar->width() <= 640);
        // sbMainPanel2 must be hidden to make room.
        QTRY_VERIFY(!child<QLabel>(window, QStringLiteral("sbMainPanel2"))->isVisible());
        // These three panels must stay visible, have some width and end inside the status bar's
        // width.
        for (const char* name : {"sbMainPanel5", "sbMainPanel6", "sbMainPanel7"}) {
            auto* panel = child<QLabel>(window, QString::fromLatin1(name));
            QVERIFY2(panel->isVisible() && panel->width() > 0, name);
            QVERIFY2(panel->geometry().right() < statusBar->width(), name);
        }
    }

    // The editor keeps Tab for indenting: Ctrl+Tab leaves it for the results page, from where
    // Tab reaches the encoding panel, and Space opens its menu.
    void theEncodingPanelIsReachedFromTheEditorByKeys()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        // Makes the main window active so that setFocus and the key clicks reach the editor.
        QApplication::setActiveWindow(m_main.get());
        editor(window)->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor(window)));
        // Plain Tab would indent inside the editor, so Ctrl+Tab is used to leave it.
        QTest::keyClick(editor(window), Qt::Key_Tab, Qt::ControlModifier);
        auto* panel = child<QLabel>(window, QStringLiteral("sbMainPanel4"));
        // Up to 20 Tab presses are allowed to reach the encoding panel.
        for (int step = 0; step < 20 && QApplication::focusWidget() != panel; ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(panel));
        QTest::keyClick(panel, Qt::Key_Space);
        auto* menu = window->findChild<QMenu*>(QStringLiteral("popupEncoding"));
        QTRY_VERIFY(menu->isVisible());
        // Closes the menu so it does not stay open past this test.
        menu->close();
    }

    void theEncodingPanelReadsOutItsValue()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        auto* panel = child<QLabel>(window, QStringLiteral("sbMainPanel4"));
        // The label's accessible interface gives what a screen reader reads; a new window's script
        // encoding reads as Unicode.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(panel);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Script encoding: Unicode"));
    }
};

TESSALY_TEST_MAIN(TestSQLWindowFeedback)
#include "tst_sqlwindowfeedback.moc"
