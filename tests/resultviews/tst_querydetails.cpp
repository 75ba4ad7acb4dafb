/*
 * Qt Test suite for the query details view: a TfmeQueryDetails whose data frame holds a
 * column-definitions grid, a rows grid and a read-only text view. A scratch compact database is
 * created and filled once in initTestCase and is shared by every test. Each test gets a new view
 * from init, runs SQL into a TResultSetDataLink through run(), and attaches that store through the
 * frame's binding. The tests then check captions, models, header sorting, text rendering and
 * clipboard copies. Sorts and large copies run on workers, so some tests wait with qWait or QTRY
 * and check that a cancelled job never lands.
 */
#include "TestEnvironment.h"
#include "GridProbes.h"
#include "TestFixtures.h"

#include "controls/CaptionPanel.h"
#include "resultsets/TResultSetDataLink.h"
#include "resultsets/TResultSetToTextRenderEngine.h"
#include "resultviews/ColumnWidths.h"
#include "resultviews/ResultSetBinding.h"
#include "resultviews/ResultTextCopy.h"
#include "resultviews/ResultTextView.h"
#include "resultviews/TfmeQueryDetails.h"
#include "resultviews/TfmeQueryDetailsData.h"
#include "resultviews/VirtualGridModel.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QHeaderView>
#include <QProgressDialog>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

using fixtures::columnTexts;
using fixtures::clickHeader;

using dal::TMSCompactConnection;
using dal::TMSQuery;

// The database and connection live for the whole suite, while the view, the store and the model
// testers are rebuilt for each test function by init and torn down by cleanup.
class TestQueryDetails : public QObject
{
    Q_OBJECT

private:
    // Supplies the scratch path where the database file is created.
    TestEnvironment m_files;
    // Opened once in initTestCase; tables made there or by a test persist into later tests, which
    // is why copyOfALargeSelectionRunsOnAWorker drops the table it creates.
    TMSCompactConnection m_connection;
    std::unique_ptr<TfmeQueryDetails> m_view;
    // Holds the executed rows and their definitions; it is cleared separately from the view and
    // survives view clears, so it can remember the last sort column across runs.
    std::unique_ptr<TResultSetDataLink> m_store;
    // Each tester watches one grid model and reports any breach of the item model contract as a
    // QtTest failure, for as long as the test runs.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;

    // Only valid between init and cleanup, since it dereferences the per-test view.
    TfmeQueryDetailsData& frame() { return *m_view->dataFrame(); }
    QTableView& rowsGrid() { return *frame().rowsGrid(); }
    QTableView& columnGrid() { return *frame().columnGrid(); }

    // One run as the SQL window does it: clear, store, finish, attach.
    void run(const QString& sql)
    {
        // The view is cleared before the store, the same order the tests use by hand; clearing the
        // view also stops a running sort, as detachingCancelsTheRunningSort shows.
        m_view->clear();
        m_store->clear();
        TMSQuery query(m_connection);
        query.setSql(sql);
        query.execute();
        // The store is filled and its definitions finished before the binding attaches it, so
        // captions and grids are built from a complete result.
        m_store->store(query);
        m_store->finishDefinitions();
        frame().binding().attach(*m_store);
    }

    // For statements whose results are not inspected, such as the DDL and inserts below.
    void execute(const QString& sql) { fixtures::execute(m_connection, sql); }

private Q_SLOTS:
    void initTestCase()
    {
        const QString path = m_files.scratchPath(QStringLiteral("view.sdf"));
        // Creates an empty database file at the scratch path, passing empty options.
        TMSCompactConnection::createDatabase(path, {});
        m_connection.setDatabase(path);
        m_connection.open();
        // In items, row 3 is NULL in every column after name and code, and the names mix case.
        // big's 10000 rows, built by a recursive CTE, reach the estimated-width threshold and keep
        // a sort busy. In Orders, row 3 is NULL in every column but OrderId, so each kind has a
        // null.
        execute(QStringLiteral(
            "CREATE TABLE items (id int, name nvarchar(20), code varchar(10), amount float, day datetime,"
            " note ntext, pic image);"
            "INSERT INTO items VALUES (1, 'beta', 'b', 2.5, '2001-01-01', 'n1', x'01');"
            "INSERT INTO items VALUES (2, 'Alpha', 'B', NULL, '1999-01-01', 'n2', x'02');"
            "INSERT INTO items VALUES (3, 'gamma', 'a', -1, NULL, NULL, NULL);"
            "CREATE TABLE big (id int, name nvarchar(40));"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)"
            " INSERT INTO big SELECT i, 'a' FROM n;"
            "CREATE TABLE Orders (OrderId int, Total numeric(10,2), OrderedAt datetime, Quantity int, Note text,"
            " Remark ntext, Code varchar(10), Stamp varbinary(4));"
            "INSERT INTO Orders VALUES (1, 100.50, '2024-03-01 10:00', 5, 'beta', 'Beta', 'b', x'02');"
            "INSERT INTO Orders VALUES (2, 9.99, '2023-12-31 23:59', 2, 'Alpha', 'alpha', 'B', x'0101');"
            "INSERT INTO Orders VALUES (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
            "INSERT INTO Orders VALUES (4, -3.25, '2024-03-01 09:00', 7, 'gamma', 'Gamma', 'a', x'01');"
            "INSERT INTO Orders VALUES (5, 1000.00, '2025-01-01', 1, 'Delta', 'delta', 'C', x'FF');"));
    }

    void init()
    {
        m_view = std::make_unique<TfmeQueryDetails>();
        m_view->resize(900, 400);
        // Window id 7 is passed here and read back from both frame and view in
        // controlsAreThereWithTheirSettings.
        m_view->initialise(7);
        m_store = std::make_unique<TResultSetDataLink>();
        m_testers.clear();
        // The testers are created after initialise, once both grids have their models.
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
            rowsGrid().model(), QAbstractItemModelTester::FailureReportingMode::QtTest));
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
            columnGrid().model(), QAbstractItemModelTester::FailureReportingMode::QtTest));
        m_view->show();
        // Layout positions such as button x values and painted lines are checked later, so the
        // window must be exposed first.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void cleanup()
    {
        // Testers are dropped first because they refer to models owned by the view that is reset
        // next.
        m_testers.clear();
        m_view.reset();
        m_store.reset();
    }

    void controlsAreThereWithTheirSettings()
    {
        // The name doubles as the failure message, so a missing control is reported by name.
        for (const char* name : {"pgcAnalysis", "tsData", "frameQueryDetailsData", "pnlColumns", "grdColumnDefs",
                                 "splitColumns", "pnlRows", "vstQueryResults", "mmResults", "btnResultsToGrid",
                                 "btnResultsToText", "btnDisplayAll"})
            QVERIFY2(m_view->findChild<QWidget*>(QLatin1String(name)), name);
        auto* pages = m_view->findChild<QTabWidget*>(QStringLiteral("pgcAnalysis"));
        QCOMPARE(pages->tabText(0), QStringLiteral("Data"));
        // The analysis page control has one Data tab, and its tab bar is kept hidden.
        QVERIFY(pages->tabBar()->isHidden());
        QCOMPARE(frame().property("helpContext").toInt(), 32230);
        QCOMPARE(frame().windowId(), 7);
        QCOMPARE(m_view->windowId(), 7);
        QCOMPARE(m_view->columnsWidth(), 409);

        QCOMPARE(frame().gridButton()->toolTip(), QStringLiteral("Results in grid"));
        QCOMPARE(frame().textButton()->toolTip(), QStringLiteral("Results in text"));
        QCOMPARE(frame().displayAllButton()->toolTip(), QStringLiteral("Display all rows"));
        for (QToolButton* button : {frame().gridButton(), frame().textButton(), frame().displayAllButton()})
            QCOMPARE(button->size(), QSize(23, 22));
        QVERIFY(frame().gridButton()->isChecked());
        QVERIFY(!frame().textButton()->isChecked());
        QVERIFY(frame().displayAllButton()->isHidden());
        QVERIFY(!rowsGrid().isHidden());
        QVERIFY(frame().textView()->isHidden());
        QVERIFY(frame().textView()->isReadOnly());
        QCOMPARE(frame().textView()->gutterWidth(), 30);
        QCOMPARE(frame().findChild<QSplitter*>(QStringLiteral("splitColumns"))->handleWidth(), 5);

        auto* rowsPanel = m_view->findChild<QWidget*>(QStringLiteral("pnlRows"));
        // Both buttons are anchored to the right edge of the rows panel: 23 px wide, at 54 and 30
        // px from the edge, leaving a 1 px gap between them.
        QCOMPARE(frame().gridButton()->x(), rowsPanel->width() - 54);
        QCOMPARE(frame().textButton()->x(), rowsPanel->width() - 30);
        // Changing the columns width must keep that right-edge anchoring relative to the panel's
        // new width.
        m_view->setColumnsWidth(300);
        QCOMPARE(frame().gridButton()->x(), rowsPanel->width() - 54);
        QCOMPARE(frame().textButton()->x(), rowsPanel->width() - 30);
    }

    void attachShowsDefinitionsRowsAndCounts()
    {
        run(QStringLiteral("SELECT id, name, pic FROM items ORDER BY id"));
        QCOMPARE(frame().columnsCaption(), QStringLiteral("Columns: 3"));
        QCOMPARE(frame().rowsCaption(), QStringLiteral("Rows: 3"));
        QCOMPARE(m_view->rowCount(), 3);
        const QAbstractItemModel* definitions = columnGrid().model();
        // The definitions grid always has four columns, whatever the result has; here three result
        // columns become three definition rows.
        QCOMPARE(definitions->columnCount(), 4);
        QStringList captions;
        for (int column = 0; column < 4; ++column)
            captions << definitions->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(captions, (QStringList{"Table", "Column", "Type", "Base column"}));
        // Types are shown as words: int becomes "integer", nvarchar(20) becomes "nvarchar (20)",
        // and image becomes "(unknown)".
        QCOMPARE(columnTexts(columnGrid(), 2), (QStringList{"integer", "nvarchar (20)", "(unknown)"}));
        QCOMPARE(rowsGrid().model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("name"));
        // The header tooltip of a result column carries its type text.
        QCOMPARE(rowsGrid().model()->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QStringLiteral("nvarchar (20)"));
        // Binary values show as 0x-prefixed hex, and a null shows as NULL.
        QCOMPARE(columnTexts(rowsGrid(), 2), (QStringList{"0x01", "0x02", "NULL"}));

        // After clearing, the definitions model keeps its four columns but no rows, and both
        // captions count zero.
        m_view->clear();
        m_store->clear();
        QCOMPARE(definitions->rowCount(), 0);
        QCOMPARE(definitions->columnCount(), 4);
        QCOMPARE(rowsGrid().model()->rowCount(), 0);
        QCOMPARE(frame().columnsCaption(), QStringLiteral("Columns: 0"));
        QCOMPARE(frame().rowsCaption(), QStringLiteral("Rows: 0"));
    }

    // A null shows greyed and in italics, unlike the text 'NULL'.
    void nullCellsLookUnlikeTheirText()
    {
        run(QStringLiteral("SELECT id, amount, 'NULL' AS word FROM items ORDER BY id"));
        const QAbstractItemModel& rows = *rowsGrid().model();
        // Row 1 is id 2, whose amount is NULL; column 2 holds the literal text 'NULL'.
        const QModelIndex null = rows.index(1, 1);
        const QModelIndex word = rows.index(1, 2);
        QCOMPARE(null.data().toString(), QStringLiteral("NULL"));
        QCOMPARE(word.data().toString(), QStringLiteral("NULL"));
        QVERIFY(null.data(Qt::FontRole).value<QFont>().italic());
        QCOMPARE(null.data(Qt::ForegroundRole).value<QBrush>().color(),
                 QGuiApplication::palette().color(QPalette::PlaceholderText));
        // Only a real null returns font and foreground roles; the literal text and an ordinary
        // value in the null's own column return invalid variants, so they take the grid's default
        // style.
        QVERIFY(!word.data(Qt::FontRole).isValid());
        QVERIFY(!word.data(Qt::ForegroundRole).isValid());
        QVERIFY(!rows.index(0, 1).data(Qt::FontRole).isValid());
    }

    void resultGridSortsByHeaderClicks()
    {
        run(QStringLiteral("SELECT id, name, code, amount, day, note, pic FROM items ORDER BY id"));
        const QStringList byId{"1", "2", "3"};
        // The store's remembered sort starts at column 0 ascending, so a first click on column 0
        // toggles to descending.
        clickHeader(rowsGrid(), 0); // the remembered column starts at 0, ascending
        QCOMPARE(columnTexts(rowsGrid(), 0), (QStringList{"3", "2", "1"}));
        QCOMPARE(rowsGrid().horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        clickHeader(rowsGrid(), 1);
        // Names sort ignoring case: Alpha before beta, though 'A' and 'b' differ in case.
        QCOMPARE(columnTexts(rowsGrid(), 1), (QStringList{"Alpha", "beta", "gamma"}));
        QCOMPARE(rowsGrid().horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        clickHeader(rowsGrid(), 1);
        QCOMPARE(columnTexts(rowsGrid(), 1), (QStringList{"gamma", "beta", "Alpha"}));
        // A click on a different column starts ascending, with the null amount first.
        clickHeader(rowsGrid(), 3); // the null float first
        QCOMPARE(columnTexts(rowsGrid(), 3), (QStringList{"NULL", "-1", "2.5"}));
        QCOMPARE(m_store->sortColumn(), 3);

        // The sort state survives a new run; the new rows come unsorted.
        run(QStringLiteral("SELECT id, name, code, amount, day, note, pic FROM items ORDER BY id"));
        QCOMPARE(columnTexts(rowsGrid(), 0), byId);
        QCOMPARE(rowsGrid().horizontalHeader()->sortIndicatorSection(), -1);
        clickHeader(rowsGrid(), 3);
        QCOMPARE(columnTexts(rowsGrid(), 3), (QStringList{"2.5", "-1", "NULL"}));
    }

    // Every kind sorts by its values' order, as the engine's ORDER BY does: nulls first
    // ascending, exact numerics by value, date-times by time, texts ignoring case,
    // binary values by their bytes.
    void resultGridSortsEveryKind_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("ascendingIds");
        QTest::addColumn<QStringList>("descendingIds");
        // Totals are 100.50, 9.99, NULL, -3.25 and 1000 for ids 1 to 5, so ascending gives NULL,
        // -3.25, 9.99, 100.50, 1000, which is ids 3, 4, 2, 1, 5.
        QTest::newRow("numeric") << 1 << QStringList{"3", "4", "2", "1", "5"} << QStringList{"5", "1", "2", "4", "3"};
        // The dates for ids 1 to 5 are 2024-03-01 10:00, 2023-12-31 23:59, NULL, 2024-03-01 09:00
        // and 2025-01-01, so the two March times order by hour: 4 before 1.
        QTest::newRow("datetime") << 2 << QStringList{"3", "2", "4", "1", "5"} << QStringList{"5", "1", "4", "2", "3"};
        QTest::newRow("int") << 3 << QStringList{"3", "5", "2", "1", "4"} << QStringList{"4", "1", "2", "5", "3"};
        QTest::newRow("text") << 4 << QStringList{"3", "2", "1", "5", "4"} << QStringList{"4", "5", "1", "2", "3"};
        QTest::newRow("ntext") << 5 << QStringList{"3", "2", "1", "5", "4"} << QStringList{"4", "5", "1", "2", "3"};
        // The codes b (1) and B (2) are equal ignoring case, so they stay in id order both
        // ascending and descending: NULL, a, b, B, C and then C, b, B, a, NULL.
        QTest::newRow("varchar, equal keep their order")
            << 6 << QStringList{"3", "4", "1", "2", "5"} << QStringList{"5", "1", "2", "4", "3"};
        // Bytes compare left to right: 01 (4) < 0101 (2) < 02 (1) < FF (5), with the null (3)
        // first.
        QTest::newRow("varbinary") << 7 << QStringList{"3", "4", "2", "1", "5"} << QStringList{"5", "1", "2", "4", "3"};
    }

    void resultGridSortsEveryKind()
    {
        QFETCH(int, column);
        QFETCH(QStringList, ascendingIds);
        QFETCH(QStringList, descendingIds);
        run(QStringLiteral("SELECT OrderId, Total, OrderedAt, Quantity, Note, Remark, Code, Stamp FROM Orders"
                           " ORDER BY OrderId"));
        // Scrolls the column into view so that its header section can take the click.
        rowsGrid().scrollTo(rowsGrid().model()->index(0, column));
        clickHeader(rowsGrid(), column);
        // Column 0 is OrderId, so the ids show the row order that the sort produced.
        QCOMPARE(columnTexts(rowsGrid(), 0), ascendingIds);
        QCOMPARE(rowsGrid().horizontalHeader()->sortIndicatorSection(), column);
        clickHeader(rowsGrid(), column);
        QCOMPARE(columnTexts(rowsGrid(), 0), descendingIds);
        QCOMPARE(rowsGrid().horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // The sort runs on a worker: the arrow shows at once, the grid keeps its rows in their
    // old order meanwhile, and a second click replaces the first sort, which never lands.
    void secondHeaderClickCancelsTheRunningSort()
    {
        run(QStringLiteral("SELECT id, name FROM big ORDER BY id"));
        // SortWait::No returns straight after the click, while the worker is still sorting.
        clickHeader(rowsGrid(), 0, fixtures::SortWait::No); // descending: the remembered column is 0
        QVERIFY(fixtures::isSorting(rowsGrid()));
        QVERIFY(frame().binding().isSorting());
        // The indicator shows descending at once, yet the rows keep their old order, with id 1
        // still first.
        QCOMPARE(rowsGrid().horizontalHeader()->sortIndicatorSection(), 0);
        QCOMPARE(rowsGrid().horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(rowsGrid().model()->rowCount(), 10000);
        QCOMPARE(rowsGrid().model()->index(0, 0).data().toString(), QStringLiteral("1"));

        // This click waits for its own sort; the pending descending sort is replaced, so the
        // binding is idle afterwards.
        clickHeader(rowsGrid(), 0); // ascending again
        QVERIFY(!frame().binding().isSorting());
        QCOMPARE(rowsGrid().horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        // Gives a late result from the first sort a chance to arrive; the rows must still be
        // ascending.
        QTest::qWait(50); // a late delivery of the first sort would land here
        QCOMPARE(rowsGrid().model()->index(0, 0).data().toString(), QStringLiteral("1"));
        QCOMPARE(rowsGrid().model()->index(9999, 0).data().toString(), QStringLiteral("10000"));
        QVERIFY(!m_store->sortDescending());
    }

    void detachingCancelsTheRunningSort()
    {
        run(QStringLiteral("SELECT id, name FROM big ORDER BY id"));
        clickHeader(rowsGrid(), 0, fixtures::SortWait::No);
        // Clearing the view while the worker runs stops the sort in both the binding and the grid.
        m_view->clear();
        QVERIFY(!frame().binding().isSorting());
        QVERIFY(!fixtures::isSorting(rowsGrid()));
        QTest::qWait(50);
        // Even after the wait, no sorted result refills the emptied grid.
        QCOMPARE(rowsGrid().model()->rowCount(), 0);
    }

    void estimatedWidthsFromTenThousandRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("estimated");
        // From 10000 rows, column widths are estimated as 42 widths of 'X' rather than measured,
        // so 9999 rows must give some other width.
        QTest::newRow("9999 rows") << 9999 << false;
        QTest::newRow("10000 rows") << 10000 << true;
    }

    void estimatedWidthsFromTenThousandRows()
    {
        QFETCH(int, rows);
        QFETCH(bool, estimated);
        run(QStringLiteral("SELECT name FROM big WHERE id <= %1").arg(rows));
        QCOMPARE(m_view->rowCount(), rows);
        const int xWidth = rowsGrid().fontMetrics().horizontalAdvance(QLatin1Char('X'));
        QCOMPARE(rowsGrid().columnWidth(0) == 42 * xWidth, estimated);
    }

    void textIsRenderedOncePerRun()
    {
        run(QStringLiteral("SELECT id, name FROM items ORDER BY id"));
        ResultTextView* text = frame().textView();
        // Text is not rendered by run itself while the grid is showing; the first switch to text
        // mode renders it.
        QVERIFY(!frame().isTextRendered());
        QTest::mouseClick(frame().textButton(), Qt::LeftButton);
        QVERIFY(frame().isTextShown());
        QVERIFY(rowsGrid().isHidden());
        QVERIFY(frame().isTextRendered());
        // lineText returns a line without its break, so "\r\n" is appended on both sides of the
        // check to make its padding visible.
        QCOMPARE(text->lineText(0) + QStringLiteral("\r\n"), QStringLiteral("id          name                 \r\n"));
        // The five lines are a header, a dash line and one line per row.
        QCOMPARE(text->lineCount(), 5); // header, dashes, three rows

        // Switching back and forth keeps the rendered text as it is: rendering
        // again would put the caret back at the start.
        text->setSelection({2, 1}, {3, 4});
        QTest::mouseClick(frame().gridButton(), Qt::LeftButton);
        QVERIFY(!rowsGrid().isHidden());
        QVERIFY(text->isHidden());
        QTest::mouseClick(frame().textButton(), Qt::LeftButton);
        // Anchor and caret come back unchanged, which shows the text was not rendered again.
        QCOMPARE(text->anchor(), (TextPosition{2, 1}));
        QCOMPARE(text->caret(), (TextPosition{3, 4}));

        // A new run in text mode renders at once, with the plain row count.
        frame().setTextCounts(3, 4, 2);
        run(QStringLiteral("SELECT id FROM items WHERE id > 1"));
        QVERIFY(frame().isTextShown());
        QCOMPARE(text->lineText(0) + QStringLiteral("\r\n"), QStringLiteral("id          \r\n"));
        QCOMPARE(text->caret(), (TextPosition{0, 0}));
        QVERIFY(!text->hasSelectedText());
        QCOMPARE(frame().rowsCaption(), QStringLiteral("Rows: 2"));
        QCOMPARE(text->gutterWidth(), 30);

        // Line numbers of a long text still fit their margin.
        run(QStringLiteral("SELECT id FROM big"));
        // 10000 rows plus header and dashes give 10002 lines, and the gutter widens past 30 px to
        // fit "10002".
        QCOMPARE(text->lineCount(), 10002);
        QVERIFY(text->gutterWidth() > 30);
        QVERIFY(text->gutterWidth() >= text->fontMetrics().horizontalAdvance(QStringLiteral("10002")));
    }

    void textFollowsTheGridsSortOrder()
    {
        run(QStringLiteral("SELECT id, name, amount FROM items ORDER BY id"));
        // Reference rendering of the unsorted rows; index 0 is the header, 1 the dashes, and row r
        // is at 2 + r.
        TResultSetToTextRenderEngine renderer;
        const QStringList rendered = renderer.renderToString(m_store->rowsTable()).split(QStringLiteral("\r\n"));
        ResultTextView* text = frame().textView();
        clickHeader(rowsGrid(), 1); // name, ascending: Alpha (2), beta (1), gamma (3)
        QTest::mouseClick(frame().textButton(), Qt::LeftButton);
        QCOMPARE(text->lineText(0), rendered[0]);
        QCOMPARE(text->lineText(1), rendered[1]);
        QCOMPARE(text->lineText(2), rendered[2 + 1]);
        QCOMPARE(text->lineText(3), rendered[2 + 0]);
        QCOMPARE(text->lineText(4), rendered[2 + 2]);

        // Sorting again while the text is rendered: the text follows.
        QTest::mouseClick(frame().gridButton(), Qt::LeftButton);
        // A second click on name toggles to descending before switching back to text.
        clickHeader(rowsGrid(), 1); // descending: gamma, beta, Alpha
        QTest::mouseClick(frame().textButton(), Qt::LeftButton);
        text->viewport()->repaint();
        // Repainting all five lines shows the re-sorted text is painted in full.
        QCOMPARE(text->paintedLines(), (std::pair<qint64, qint64>(0, 5)));
        QCOMPARE(text->lineText(2), rendered[2 + 2]);
        QCOMPARE(text->lineText(3), rendered[2 + 0]);
        QCOMPARE(text->lineText(4), rendered[2 + 1]);
        text->setSelection({2, 0}, {4, 0});
        frame().binding().copy();
        QCOMPARE(QApplication::clipboard()->text(),
                 rendered[2 + 2] + QStringLiteral("\r\n") + rendered[2 + 0] + QStringLiteral("\r\n"));
    }

    void textViewAfterTheResultSetIsClearedAndRefilled()
    {
        run(QStringLiteral("SELECT id, name FROM items ORDER BY id"));
        QTest::mouseClick(frame().textButton(), Qt::LeftButton);
        ResultTextView* text = frame().textView();
        text->setSelection({2, 0}, {3, 4});
        QCOMPARE(frame().rowsCaption(), QStringLiteral("Rows: 3"));

        m_view->clear();
        m_store->clear();
        // Clearing empties the text and drops the selection, and nothing is painted afterwards.
        QCOMPARE(text->lineCount(), 0);
        QVERIFY(!text->hasSelectedText());
        QCOMPARE(frame().rowsCaption(), QStringLiteral("Rows: 0"));
        text->viewport()->repaint();
        QCOMPARE(text->paintedLines().second, 0);

        run(QStringLiteral("SELECT id FROM big WHERE id <= 40"));
        // The view stays in text mode, so the new run renders at once with the caret back at the
        // start.
        QVERIFY(frame().isTextShown());
        QCOMPARE(frame().rowsCaption(), QStringLiteral("Rows: 40"));
        QCOMPARE(text->lineCount(), 42);
        QCOMPARE(text->caret(), (TextPosition{0, 0}));
        QCOMPARE(text->firstVisibleLine(), 0);
        QVERIFY(text->lineText(41).startsWith(QStringLiteral("40 ")));
        text->setFocus();
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        text->viewport()->repaint();
        QCOMPARE(text->paintedLines().second, 42);
        QCOMPARE(text->caret().line, 41);
    }

    void rowsCaptionRules_data()
    {
        QTest::addColumn<int>("matches");
        QTest::addColumn<QString>("caption");
        // Above 100 matches the caption says only the first 100 are highlighted; at 100 or fewer
        // it gives the count, with the singular "match" for 1.
        QTest::newRow("101 matches") << 101 << "Rows: 50  (First 100 matches highlighted)";
        QTest::newRow("100 matches") << 100 << "Rows: 50  (100 matches found)";
        QTest::newRow("one match") << 1 << "Rows: 50  (1 match found)";
        QTest::newRow("none") << 0 << "Rows: 50  (0 matches found)";
    }

    void rowsCaptionRules()
    {
        QFETCH(int, matches);
        QFETCH(QString, caption);
        frame().showText();
        frame().setTextCounts(50, matches, 1);
        QCOMPARE(frame().rowsCaption(), caption);
        // Grid mode drops the text search suffix and shows only the row count.
        frame().showGrid();
        QCOMPARE(frame().rowsCaption(), QStringLiteral("Rows: 50"));
    }

    void filterCaptionAndDisplayAllRows()
    {
        run(QStringLiteral("SELECT id FROM big WHERE id <= 50"));
        auto* model = qobject_cast<VirtualGridModel*>(rowsGrid().model());
        // Only records 0 to 2 stay visible, matching the 3 matches passed to setGridCounts next.
        model->setVisibleRecords([](int record) { return record < 3; });
        frame().setGridCounts(50, 3);
        QCOMPARE(frame().rowsCaption(), QStringLiteral("Rows: 50  (Matching search criteria: 3)"));
        QVERIFY(!frame().displayAllButton()->isHidden());
        const int captionWidth = columnGrid().fontMetrics().horizontalAdvance(frame().rowsCaption());
        // The display-all button sits 16 px after the caption text's width.
        QCOMPARE(frame().displayAllButton()->x(), captionWidth + 16);
        QCOMPARE(rowsGrid().model()->rowCount(), 3);

        // Text mode hides the grid filter's suffix and button; returning to the grid brings both
        // back.
        frame().showText();
        QCOMPARE(frame().rowsCaption(), QStringLiteral("Rows: 50"));
        QVERIFY(frame().displayAllButton()->isHidden());
        frame().showGrid();
        QCOMPARE(frame().rowsCaption(), QStringLiteral("Rows: 50  (Matching search criteria: 3)"));

        QTest::mouseClick(frame().displayAllButton(), Qt::LeftButton);
        QCOMPARE(rowsGrid().model()->rowCount(), 50);
        // After display all, the match count reads -1, and the caption and button return to the
        // unfiltered state.
        QCOMPARE(frame().gridMatchCount(), -1);
        QCOMPARE(frame().rowsCaption(), QStringLiteral("Rows: 50"));
        QVERIFY(frame().displayAllButton()->isHidden());
    }

    void copyTakesTheFocusedCellOrTheTextSelection()
    {
        run(QStringLiteral("SELECT id, name FROM items ORDER BY id"));
        QClipboard* clipboard = QApplication::clipboard();
        clipboard->setText(QStringLiteral("before"));
        // With no current cell, copy leaves the clipboard untouched.
        frame().binding().copy();
        QCOMPARE(clipboard->text(), QStringLiteral("before"));

        // Row 1 in id order is id 2, whose name is Alpha.
        rowsGrid().setCurrentIndex(rowsGrid().model()->index(1, 1));
        frame().binding().copy();
        QCOMPARE(clipboard->text(), QStringLiteral("Alpha"));

        QTest::mouseClick(frame().textButton(), Qt::LeftButton);
        // Columns 0 to 2 of the header line select exactly "id".
        frame().textView()->setSelection({0, 0}, {0, 2});
        frame().binding().copy();
        QCOMPARE(clipboard->text(), QStringLiteral("id"));
        // An empty text selection still copies, replacing the clipboard with empty text, unlike
        // the grid with no current cell.
        frame().textView()->setSelection({0, 0}, {0, 0});
        frame().binding().copy();
        QCOMPARE(clipboard->text(), QString());
    }

    // A large selection is copied on a worker behind a progress, in the grid's order, and a
    // new run cancels a copy still running.
    void copyOfALargeSelectionRunsOnAWorker()
    {
        // 150000 rows, created only for this test and dropped at its end because the connection is
        // shared.
        execute(QStringLiteral("CREATE TABLE many (id int, name nvarchar(10));"
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150000)"
                               " INSERT INTO many SELECT i, 'n' || i FROM n;"));
        run(QStringLiteral("SELECT id, name FROM many ORDER BY id"));
        clickHeader(rowsGrid(), 0); // descending
        QApplication::clipboard()->setText(QStringLiteral("before"));
        rowsGrid().selectAll();
        // The copy runs behind a progress dialog named copyProgress, which is a child of the rows
        // grid.
        frame().binding().copy(true);
        QVERIFY(rowsGrid().findChild<QProgressDialog*>(QStringLiteral("copyProgress")));
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::clipboard()->text() != QStringLiteral("before"), 20000);
        // Lines are joined by '\n' and cells by tabs, with the header first and no trailing break:
        // 1 header plus 150000 rows, in descending id order as the grid shows them.
        const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 150001);
        QCOMPARE(lines.front(), QStringLiteral("id\tname"));
        QCOMPARE(lines.at(1), QStringLiteral("150000\tn150000"));
        QCOMPARE(lines.back(), QStringLiteral("1\tn1"));

        rowsGrid().selectAll();
        // A second copy is started and the result set cleared right away; no copy may still be
        // running after that.
        frame().binding().copy();
        m_view->clear();
        m_store->clear();
        QVERIFY(!ResultTextCopy::isRunning(&rowsGrid()));
        execute(QStringLiteral("DROP TABLE many"));
    }

    void doubleClickOnADefinitionFocusesItsColumn()
    {
        run(QStringLiteral("SELECT id, name, code, amount FROM items ORDER BY id"));
        // After both moves the visual order is code, amount, id, name, so visual and model column
        // positions differ.
        rowsGrid().horizontalHeader()->moveSection(2, 0);
        rowsGrid().horizontalHeader()->moveSection(3, 1);
        QVERIFY(!rowsGrid().selectionModel()->hasSelection());

        // Definition row 2 is the code column.
        const QModelIndex third = columnGrid().model()->index(2, 1);
        const QRect cell = columnGrid().visualRect(third);
        QTest::mouseClick(columnGrid().viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(columnGrid().viewport(), Qt::LeftButton, {}, cell.center());
        const QModelIndex focused = rowsGrid().currentIndex();
        QCOMPARE(focused.row(), 0);
        // With no current cell, the double-click focuses row 0 and selects it, at the grid column
        // whose tag is result column 2.
        QCOMPARE(qobject_cast<VirtualGridModel*>(rowsGrid().model())->columnTag(focused.column()), 2);
        QVERIFY(rowsGrid().selectionModel()->isRowSelected(0, {}));

        // With a focused row, only the column changes.
        rowsGrid().setCurrentIndex(rowsGrid().model()->index(2, 0));
        const QModelIndex second = columnGrid().model()->index(1, 1);
        QTest::mouseClick(columnGrid().viewport(), Qt::LeftButton, {}, columnGrid().visualRect(second).center());
        QTest::mouseDClick(columnGrid().viewport(), Qt::LeftButton, {}, columnGrid().visualRect(second).center());
        QCOMPARE(rowsGrid().currentIndex().row(), 2);
        QCOMPARE(rowsGrid().currentIndex().column(), 1);
    }

    void exportPutsTheColumnDefinitionsOnTheClipboard()
    {
        run(QStringLiteral("SELECT id, name FROM items"));
        // Passing true gives tab-separated lines, each ending in a tab and "\r\n", with the table
        // name and base column filled from the query.
        frame().binding().exportColumnDefinitions(true);
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("Table\tColumn\tType\tBase column\t\r\nitems\tid\tinteger\tid\t\r\n"
                                "items\tname\tnvarchar (20)\tname\t\r\n"));
        // Passing false pads each column to its longest entry plus a space, with a dash underline;
        // Type is 13 wide because "nvarchar (20)" has 13 characters.
        frame().binding().exportColumnDefinitions(false);
        const QString aligned = QApplication::clipboard()->text();
        QVERIFY(aligned.startsWith(QStringLiteral("Table Column Type          Base column \r\n"
                                                  "----- ------ ------------- ----------- \r\n")));
    }
};

TESSALY_TEST_MAIN(TestQueryDetails)
#include "tst_querydetails.moc"
