/*
 * Drives ResultSetSearch end to end through a query-details view on a scratch database whose table
 * holds "hit" four times. Before each test, init builds a fresh view, data link, find dialog and
 * search, wires the search in as the binding's finder, and loads rows with id up to 50. Tests
 * search through the dialog, the binding's find and repeatFind, or searchFor. They then check the
 * shown rows, caption, focused cell and text highlights, including what a cancelled worker search
 * leaves behind.
 */
#include "TestEnvironment.h"
#include "TestFixtures.h"
#include "GridProbes.h"
#include "ModalCloser.h"

#include "resultsets/TResultSetDataLink.h"
#include "resultviews/ResultSetBinding.h"
#include "resultviews/ResultTextView.h"
#include "resultviews/TfmeQueryDetails.h"
#include "resultviews/TfmeQueryDetailsData.h"
#include "resultviews/VirtualGridModel.h"
#include "search/ResultSetSearch.h"
#include "search/TfrmFind.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using dal::TMSCompactConnection;
using dal::TMSQuery;

namespace {

// Cancels the search progress the moment it is shown.
class ProgressCanceller : public QObject
{
public:
    // Set on the first show, so only one progress dialog is cancelled however often the filter
    // fires.
    bool cancelled = false;
    QString label;

protected:
    // Installed on the application, so it sees the progress dialog the search creates. It notes
    // the label and clicks the dialog's first push button, and returning false lets the show go
    // on.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* progress = qobject_cast<QProgressDialog*>(watched);
        if (progress && event->type() == QEvent::Show && !cancelled) {
            label = progress->labelText();
            cancelled = true;
            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        }
        return false;
    }
};

} // namespace

class TestResultSetSearch : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;
    // Opened once in initTestCase and shared by every test, while the widgets and store below are
    // rebuilt per test.
    TMSCompactConnection m_connection;
    std::unique_ptr<TfmeQueryDetails> m_view;
    std::unique_ptr<TResultSetDataLink> m_store;
    std::unique_ptr<TfrmFind> m_dialog;
    std::unique_ptr<ResultSetSearch> m_search;
    std::unique_ptr<QAbstractItemModelTester> m_tester;

    TfmeQueryDetailsData& frame() { return *m_view->dataFrame(); }
    QTableView& rowsGrid() { return *frame().rowsGrid(); }
    ResultTextView& textView() { return *frame().textView(); }

    void execute(const QString& sql) { fixtures::execute(m_connection, sql); }

    // Clears the view and store so no earlier rows or filter linger, loads the query's rows into
    // the store and finishes its definitions, and only then attaches the store to the frame's
    // binding.
    void run(const QString& sql)
    {
        m_view->clear();
        m_store->clear();
        TMSQuery query(m_connection);
        query.setSql(sql);
        query.execute();
        m_store->store(query);
        m_store->finishDefinitions();
        frame().binding().attach(*m_store);
    }

    // Bypasses the dialog by writing the store's search parameters and calling the search
    // directly. Parameters it does not set, such as WholeWord, keep whatever the test gave them.
    void searchFor(const QString& text, bool matchingLines, bool fromTop = true)
    {
        TSearchParams& params = m_store->searchParams();
        params.Text = text;
        params.MatchingLines = matchingLines;
        params.FromTop = fromTop;
        params.StartRow = 1;
        m_search->search(*m_store, frame());
    }

    // A highlighting search run on a worker, whose progress the user cancels as soon as it
    // shows, before the worker starts.
    void searchAndCancel(const QString& text)
    {
        m_search = std::make_unique<ResultSetSearch>(m_view.get(), 1);
        ProgressCanceller canceller;
        // The filter goes on the whole application just before the search and comes off right
        // after. The canceller lives on this stack frame, and later dialogs must not be cancelled.
        qApp->installEventFilter(&canceller);
        searchFor(text, true);
        qApp->removeEventFilter(&canceller);
        QVERIFY(canceller.cancelled);
        QCOMPARE(canceller.label, QStringLiteral("Searching..."));
    }

    // The field and grid row (0-based) of the focused cell.
    std::pair<int, int> focusedCell()
    {
        const QModelIndex focused = rowsGrid().currentIndex();
        // Maps the view column to its field tag and the grid row to its record, so the pair
        // survives filtering and sorting: the second of three filtered rows reads as record 16.
        return {frame().rowsModel()->columnTag(focused.column()), frame().rowsModel()->recordOfRow(focused.row())};
    }

    // Shows the find dialog through the frame's find command and presses Find with the text.
    QString findWithDialog(const QString& text, bool matchingLines = false)
    {
        QString proposed;
        // The closer handles the dialog that find opens. It reads the proposed text before
        // replacing it, sets the matching-lines box and presses Find.
        ModalCloser closer([&](QDialog* dialog) {
            auto* box = dialog->findChild<QComboBox*>(QStringLiteral("cbText"));
            proposed = box->currentText();
            box->setEditText(text);
            dialog->findChild<QCheckBox*>(QStringLiteral("cbFilterMatchingLines"))->setChecked(matchingLines);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnFind")), Qt::LeftButton);
        });
        frame().binding().find();
        return proposed;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Ids 5, 17 and 40 hold hit and appear as records 4, 16 and 39 of the 50-row query, the
        // numbers the focused-cell checks use.
        const QString path = m_files.scratchPath(QStringLiteral("search.sdf"));
        TMSCompactConnection::createDatabase(path, {});
        m_connection.setDatabase(path);
        m_connection.open();
        // Rows 5, 17 and 40 hold "hit"; row 17 twice.
        execute(QStringLiteral(
            "CREATE TABLE t (id int, a nvarchar(20), b nvarchar(20));"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
            " INSERT INTO t SELECT i, CASE WHEN i IN (5, 17, 40) THEN 'hit' ELSE 'r' || i END,"
            " CASE WHEN i = 17 THEN 'hit' ELSE 'x' END FROM n;"));
    }

    void init()
    {
        m_view = std::make_unique<TfmeQueryDetails>();
        m_view->resize(900, 400);
        m_view->initialise(1);
        m_store = std::make_unique<TResultSetDataLink>();
        m_dialog = std::make_unique<TfrmFind>();
        m_search = std::make_unique<ResultSetSearch>(m_view.get());
        frame().binding().setFinder(m_search.get());
        // The tester checks the grid model's consistency on every change and reports breaches as
        // test failures.
        m_tester = std::make_unique<QAbstractItemModelTester>(rowsGrid().model(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        run(QStringLiteral("SELECT id, a, b FROM t WHERE id <= 50"));
    }

    void cleanup()
    {
        m_tester.reset();
        m_view.reset();
        m_store.reset();
        m_search.reset();
        m_dialog.reset();
    }

    void filterShowsMatchingRowsUntilDisplayAll()
    {
        findWithDialog(QStringLiteral("hit"), true);
        QCOMPARE(rowsGrid().model()->rowCount(), 3);
        QCOMPARE(frame().rowsCaption(), QStringLiteral("Rows: 50  (Matching search criteria: 3)"));
        QVERIFY(frame().displayAllButton()->isVisible());

        // In the text view the caption loses the match note, and back in the grid it returns.
        QTest::mouseClick(frame().textButton(), Qt::LeftButton);
        QCOMPARE(frame().rowsCaption(), QStringLiteral("Rows: 50"));
        QTest::mouseClick(frame().gridButton(), Qt::LeftButton);
        QCOMPARE(frame().rowsCaption(), QStringLiteral("Rows: 50  (Matching search criteria: 3)"));

        QTest::mouseClick(frame().displayAllButton(), Qt::LeftButton);
        QCOMPARE(rowsGrid().model()->rowCount(), 50);
        QCOMPARE(frame().rowsCaption(), QStringLiteral("Rows: 50"));
        QVERIFY(frame().displayAllButton()->isHidden());
    }

    void repeatFindKeepsTheMatchingRowsAndMovesToTheNext()
    {
        findWithDialog(QStringLiteral("hit"), true);
        QCOMPARE(rowsGrid().model()->rowCount(), 3);
        const QRect second = rowsGrid().visualRect(rowsGrid().model()->index(1, 0));
        QTest::mouseClick(rowsGrid().viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(focusedCell(), std::make_pair(0, 16));
        frame().binding().repeatFind();
        QCOMPARE(rowsGrid().model()->rowCount(), 3);
        QCOMPARE(frame().rowsCaption(), QStringLiteral("Rows: 50  (Matching search criteria: 3)"));
        // Repeat from field 0 of record 16 passes over that record's own matches and goes to
        // record 39, then wraps to record 4, while the filter stays at three rows.
        QCOMPARE(focusedCell(), std::make_pair(1, 39));
        frame().binding().repeatFind();
        QCOMPARE(rowsGrid().model()->rowCount(), 3);
        QCOMPARE(focusedCell(), std::make_pair(1, 4));

        // Marked from the focused row down, the rows above stay hidden, and the repeat
        // after the last shown row goes to the first shown, not to a match above it.
        QTest::mouseClick(frame().displayAllButton(), Qt::LeftButton);
        rowsGrid().setCurrentIndex(rowsGrid().model()->index(16, 0));
        findWithDialog(QStringLiteral("hit"), true);
        // Marking from record 16 shows only records 16 and 39, and repeating from record 39 wraps
        // to record 16, not to the hidden record 4.
        QCOMPARE(rowsGrid().model()->rowCount(), 2);
        rowsGrid().setCurrentIndex(rowsGrid().model()->index(1, 0));
        frame().binding().repeatFind();
        QCOMPARE(rowsGrid().model()->rowCount(), 2);
        QCOMPARE(focusedCell(), std::make_pair(1, 16));
    }

    void findProposesFocusedCellAndMovesRightThenDown()
    {
        // Nothing is focused, so the dialog proposes empty text and Find lands on field 1 of
        // record 4.
        QCOMPARE(findWithDialog(QStringLiteral("hit")), QString());
        QCOMPARE(focusedCell(), std::make_pair(1, 4));
        rowsGrid().setCurrentIndex(rowsGrid().model()->index(16, 0));
        // The focused id cell proposes "17". From there Find moves right along the record, then
        // down, then wraps.
        QCOMPARE(findWithDialog(QStringLiteral("hit")), QStringLiteral("17"));
        QCOMPARE(focusedCell(), std::make_pair(1, 16));
        frame().binding().repeatFind();
        QCOMPARE(focusedCell(), std::make_pair(2, 16));
        frame().binding().repeatFind();
        QCOMPARE(focusedCell(), std::make_pair(1, 39));
        frame().binding().repeatFind();
        QCOMPARE(focusedCell(), std::make_pair(1, 4));
        QCOMPARE(m_store->findHistory(), QStringList{QStringLiteral("hit")});
    }

    void findFollowsSortedRows()
    {
        fixtures::clickHeader(rowsGrid(), 0); // the remembered sort is column 0 ascending
        // After the click record 49 heads the grid, so the search from the top follows that order
        // and finds record 39 before record 4.
        QCOMPARE(frame().rowsModel()->recordOfRow(0), 49);
        searchFor(QStringLiteral("hit"), false);
        QCOMPARE(focusedCell(), std::make_pair(1, 39));
    }

    void cancelledSearchLeavesRowsAsTheyWere()
    {
        searchFor(QStringLiteral("hit"), true);
        QCOMPARE(rowsGrid().model()->rowCount(), 3);

        // A cancelled search for "r", which would match most rows, keeps the earlier filter and
        // its caption.
        searchAndCancel(QStringLiteral("r"));
        QCOMPARE(rowsGrid().model()->rowCount(), 3);
        QCOMPARE(frame().rowsCaption(), QStringLiteral("Rows: 50  (Matching search criteria: 3)"));
    }

    void cancelledTextSearchKeepsHighlights()
    {
        QTest::mouseClick(frame().textButton(), Qt::LeftButton);
        searchFor(QStringLiteral("hit"), true);
        // Three rows hold four hits, since record 16 has one in each text column.
        QCOMPARE(int(textView().highlightedRanges().size()), 4);

        searchAndCancel(QStringLiteral("r"));
        QCOMPARE(int(textView().highlightedRanges().size()), 4);
        QCOMPARE(frame().rowsCaption(), QStringLiteral("Rows: 50  (4 matches found)"));
    }

    void backgroundSearchAppliesItsResult()
    {
        m_search = std::make_unique<ResultSetSearch>(m_view.get(), 1);
        searchFor(QStringLiteral("hit"), true);
        // The worker search has applied its filter by the time search returns, and the store is no
        // longer busy.
        QCOMPARE(rowsGrid().model()->rowCount(), 3);
        QVERIFY(!m_store->isBusy());
        QTest::mouseClick(frame().textButton(), Qt::LeftButton);
        searchFor(QStringLiteral("hit"), false);
        QCOMPARE(textView().selectedText(), QStringLiteral("hit"));
    }

    void blankTextChangesNothing()
    {
        // Text of spaces alone focuses no cell and is not added to the history.
        findWithDialog(QStringLiteral("   "));
        QVERIFY(!rowsGrid().currentIndex().isValid());
        QVERIFY(m_store->findHistory().isEmpty());
    }

    void textHighlightsAndCounts_data()
    {
        QTest::addColumn<int>("occurrences");
        QTest::addColumn<int>("highlighted");
        QTest::addColumn<QString>("caption");
        // Highlighting stops at 100 matches while counting goes on. So 250 occurrences give 100
        // highlights and a different caption from exactly 100, and one match takes the singular.
        QTest::newRow("250") << 250 << 100 << "Rows: 300  (First 100 matches highlighted)";
        QTest::newRow("100") << 100 << 100 << "Rows: 300  (100 matches found)";
        QTest::newRow("1") << 1 << 1 << "Rows: 300  (1 match found)";
        QTest::newRow("0") << 0 << 0 << "Rows: 300  (0 matches found)";
    }

    void textHighlightsAndCounts()
    {
        QFETCH(int, occurrences);
        QFETCH(int, highlighted);
        QFETCH(QString, caption);
        QTest::mouseClick(frame().textButton(), Qt::LeftButton);
        run(QStringLiteral("SELECT CASE WHEN id <= %1 THEN 'zz' ELSE 'y' END AS v FROM t").arg(occurrences));
        searchFor(QStringLiteral("zz"), true);
        QCOMPARE(frame().rowsCaption(), caption);
        QCOMPARE(int(textView().highlightedRanges().size()), highlighted);
        if (occurrences > 0)
            QCOMPARE(textView().caret(), (TextPosition{2, 0}));

        run(QStringLiteral("SELECT CASE WHEN id <= %1 THEN 'zz' ELSE 'y' END AS v FROM t").arg(occurrences));
        QCOMPARE(frame().rowsCaption(), QStringLiteral("Rows: 300"));
    }

    void textFindSelectsNextAndRepeatWraps()
    {
        QTest::mouseClick(frame().textButton(), Qt::LeftButton);
        textView().setCaret({2, 0});
        QCOMPARE(findWithDialog(QStringLiteral("hit")), QStringLiteral("1"));
        QCOMPARE(textView().selectedText(), QStringLiteral("hit"));
        QCOMPARE(textView().caret().line, 2 + 4);
        frame().binding().repeatFind();
        QCOMPARE(textView().caret().line, 2 + 16);
        frame().binding().repeatFind();
        frame().binding().repeatFind();
        QCOMPARE(textView().caret().line, 2 + 39);
        frame().binding().repeatFind();
        QCOMPARE(textView().caret().line, 2 + 4);
    }

    // After wide, combining and zero-width characters a match is highlighted, selected and
    // repeated on its own cells.
    void textMatchAfterWideCharactersIsMarkedOnItsCells()
    {
        QTest::mouseClick(frame().textButton(), Qt::LeftButton);
        run(QStringLiteral("SELECT id, CASE id WHEN 2 THEN 'x日本語\U0001F600e\u0301\u200B hit' ELSE 'plain hit' END AS v"
                           " FROM t WHERE id <= 3 ORDER BY id"));
        const ResultTextLines& lines = textView().lines();
        QCOMPARE(lines.line(3), QStringLiteral("2           x日本語\U0001F600e\u0301\u200B hit "));
        searchFor(QStringLiteral("hit"), true);
        QCOMPARE(int(textView().highlightedRanges().size()), 3);
        const auto [start, end] = textView().highlightedRanges()[1];
        // The start, cell 12 + 11, counts 12 cells for the id column, then one for x, two each for
        // the three CJK characters and the emoji, one for e with its combining accent, none for
        // the zero-width space and one for the space.
        QCOMPARE(textView().positionOf(start), (TextPosition{3, 12 + 11}));
        QCOMPARE(textView().positionOf(end), (TextPosition{3, 12 + 14}));
        QCOMPARE(lines.text(textView().positionOf(start), textView().positionOf(end)), QStringLiteral("hit"));
        QCOMPARE(textView().positionOf(textView().highlightedRanges()[0].first), (TextPosition{2, 12 + 6}));

        textView().setCaret({3, 0});
        frame().binding().repeatFind();
        QCOMPARE(textView().selectedText(), QStringLiteral("hit"));
        QCOMPARE(textView().caret(), (TextPosition{3, 12 + 14}));

        // The yellow of the match is painted under its cells.
        textView().setSelection({0, 0}, {0, 0});
        const QImage painted = textView().viewport()->grab().toImage();
        const QPoint inMatch(textView().gutterWidth() + qRound(textView().columnOffset(12 + 12)) + 1,
                             3 * textView().lineHeight() + 1);
        const QPoint beforeMatch(textView().gutterWidth() + qRound(textView().columnOffset(12 + 10)) + 1,
                                 3 * textView().lineHeight() + 1);
        QCOMPARE(painted.pixelColor(inMatch * painted.devicePixelRatio()), QColor(255, 255, 0));
        QVERIFY(painted.pixelColor(beforeMatch * painted.devicePixelRatio()) != QColor(255, 255, 0));
    }

    void textWholeWord()
    {
        QTest::mouseClick(frame().textButton(), Qt::LeftButton);
        TSearchParams& params = m_store->searchParams();
        params.WholeWord = true;
        searchFor(QStringLiteral("r1"), false);
        QCOMPARE(textView().caret().line, 2);
        QCOMPARE(textView().selectedText(), QStringLiteral("r1"));
        frame().binding().repeatFind();
        QCOMPARE(textView().caret().line, 2);
    }
};

TESSALY_TEST_MAIN(TestResultSetSearch)
#include "tst_resultsetsearch.moc"
