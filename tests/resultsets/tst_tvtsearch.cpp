/*
 * Tests TVTSearch over a four-row TVirtualTable. Each test sets search parameters, runs Search
 * with the current display column order, and checks the result. For a find, the result is the last
 * match as a (grid row, field) pair; in marking mode it is the set of marked records. The table is
 * filled once, and before each test the grid row order and display order are reset and reattached,
 * so a test may change either before searching. The search keeps its last match between calls:
 * repeat() continues from it, and several tests leave a prior match in place on purpose.
 */
#include "TestEnvironment.h"
#include "TestFixtures.h"

#include "resultsets/TVTSearch.h"
#include "table/TVirtualTable.h"

#include <numeric>

using fixtures::field;

using dal::DataType;
using dal::TVirtualTable;

namespace {

// Field indexes in the order fill() adds them; they are also the column half of a Match.
enum Field { fldId, fldName, fldFlag, fldNote };

// Four rows: numbers that contain one another, one text in two letter cases, a boolean
// column, and a row with two matches of "abc".
void fill(TVirtualTable& table)
{
    table.addField(field(QStringLiteral("id"), DataType::Integer));
    table.addField(field(QStringLiteral("name"), DataType::WideString, 10));
    table.addField(field(QStringLiteral("flag"), DataType::Boolean));
    table.addField(field(QStringLiteral("note"), DataType::WideString, 10));
    table.open();
    table.appendRecord({10, QStringLiteral("abc"), true, QStringLiteral("x")});
    table.appendRecord({210, QStringLiteral("ABC"), false, QStringLiteral("abc")});
    table.appendRecord({5, QStringLiteral("zzz"), true, QStringLiteral("10")});
    table.appendRecord({7, QVariant(), false, QStringLiteral("q")});
}

// Every search starts at grid row 1 unless a test overrides StartRow; the other fields stay as
// TSearchParams initializes them.
TSearchParams params(const QString& text)
{
    TSearchParams params;
    params.Text = text;
    params.StartRow = 1;
    return params;
}

using Match = std::pair<int, int>; // last row (1-based grid position), last column (field)

} // namespace

class TestTVTSearch : public QObject
{
    Q_OBJECT

private:
    TVirtualTable m_table;
    // Entry i is the record shown at 1-based grid row i+1, so {3, 2, 1, 0} puts record 0 at row 4.
    std::vector<int> m_order{0, 1, 2, 3};
    // Fields in display order; within one row, matches are found in this order.
    std::vector<int> m_display{fldId, fldName, fldFlag, fldNote};
    TVTSearch m_search;

    Match search(TSearchParams params)
    {
        m_search.Search(params, m_display);
        return {m_search.lastRow(), m_search.lastColumn()};
    }

    // The next search as repeat find starts it: from the row of the last match.
    Match repeat(TSearchParams params)
    {
        // Before any match lastRow is -1, so the max starts at row 1. Otherwise the search resumes
        // after the last match in that row rather than finding it again, as
        // findNextWalksRowsThenWraps shows.
        params.StartRow = std::max(m_search.lastRow(), 1);
        return search(params);
    }

    std::vector<int> marked() const
    {
        std::vector<int> records;
        // Marks are kept per record index, not per grid row, so this walks the records directly.
        for (int record = 0; record < m_table.recordCount(); ++record) {
            if (m_search.isMarked(record))
                records.push_back(record);
        }
        return records;
    }

private Q_SLOTS:
    void initTestCase() { fill(m_table); }

    void init()
    {
        m_order = {0, 1, 2, 3};
        m_display = {fldId, fldName, fldFlag, fldNote};
        // setDataSet takes the address of m_order, so a test that edits m_order afterwards is
        // searched in the new row order.
        m_search.setDataSet(&m_table, &m_order);
    }

    void nothingWithoutDataSet()
    {
        // A search with no data set reports no match instead of failing.
        TVTSearch search;
        search.Search(params(QStringLiteral("abc")), m_display);
        QCOMPARE(search.lastRow(), -1);
    }

    void comparesCells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        // FromTop starts at row 1, where record 0's id 10 contains "10" before 210 in row 2 is
        // reached.
        QTest::newRow("10 inside 210 and 10") << "10" << false << false << 1 << int(fldId);
        QTest::newRow("21 inside 210") << "21" << false << false << 2 << int(fldId);
        QTest::newRow("whole cell 210") << "210" << true << false << 2 << int(fldId);
        // 21 is only part of the number 210, so whole-word matching finds no row.
        QTest::newRow("whole word 21 finds nothing") << "21" << true << false << -1 << -1;
        QTest::newRow("ABC ignoring case") << "ABC" << false << false << 1 << int(fldName);
        QTest::newRow("ABC with case") << "ABC" << false << true << 2 << int(fldName);
        // The flag column holds booleans, which a search over all columns passes over, so True
        // finds nothing; compare selectedColumnSearchesBoolean.
        QTest::newRow("boolean column skipped") << "True" << false << false << -1 << -1;
        // Record 3's name is null, and a null cell is not matched as the text NULL.
        QTest::newRow("null matches nothing") << "NULL" << false << false << -1 << -1;
    }

    void comparesCells()
    {
        QFETCH(QString, text);
        QFETCH(bool, wholeWord);
        QFETCH(bool, matchCase);
        TSearchParams p = params(text);
        p.WholeWord = wholeWord;
        p.MatchCase = matchCase;
        p.FromTop = true;
        QFETCH(int, row);
        QFETCH(int, column);
        QCOMPARE(search(p), Match(row, column));
    }

    // Two matches in one row: the left one, then the right one, then the following row,
    // then around to the top after the last match.
    void findNextWalksRowsThenWraps()
    {
        // Row 1 has abc only in name. Row 2 has ABC in name and abc in note, which
        // case-insensitive matching finds one after the other.
        const TSearchParams p = params(QStringLiteral("abc"));
        QCOMPARE(search(p), Match(1, fldName));
        QCOMPARE(repeat(p), Match(2, fldName));
        QCOMPARE(repeat(p), Match(2, fldNote));
        // After row 2's note, the last match in the table, the search wraps to the top.
        QCOMPARE(repeat(p), Match(1, fldName));
    }

    void fromTopWithoutMatchSelectsNothing()
    {
        // Leaves a match at row 1, so the failed search below must replace it.
        search(params(QStringLiteral("abc")));
        TSearchParams p = params(QStringLiteral("missing"));
        p.FromTop = true;
        p.StartRow = 3;
        // A failed search reports -1 for both row and column.
        QCOMPARE(search(p), Match(-1, -1));
    }

    void notFromTopWrapsToRowsAboveTheStart()
    {
        // Puts the last match at row 3.
        search(params(QStringLiteral("zzz")));
        TSearchParams p = params(QStringLiteral("x"));
        p.StartRow = 3;
        // x occurs only in row 1's note, above start row 3, so it is reached by wrapping.
        QCOMPARE(search(p), Match(1, fldNote));
    }

    void columnsInDisplayOrder()
    {
        // With this order, note is searched before name in each row.
        m_display = {fldNote, fldFlag, fldName, fldId};
        const TSearchParams p = params(QStringLiteral("abc"));
        QCOMPARE(search(p), Match(1, fldName));
        // In row 2 the note abc now comes before the name ABC.
        QCOMPARE(repeat(p), Match(2, fldNote));
        QCOMPARE(repeat(p), Match(2, fldName));
    }

    void rowsInGridOrder()
    {
        m_order = {3, 2, 1, 0};
        // Record 1 (ABC) sits at row 3 here and comes before record 0 at row 4.
        QCOMPARE(search(params(QStringLiteral("abc"))), Match(3, fldName));
    }

    void selectedColumnSearchesBoolean()
    {
        TSearchParams p = params(QStringLiteral("true"));
        // Restricted to the flag column, booleans are compared. Lower-case true matches rows 1 and
        // 3, then the search wraps to row 1.
        p.SelectedColumnOnly = true;
        p.Column = fldFlag;
        QCOMPARE(search(p), Match(1, fldFlag));
        QCOMPARE(repeat(p), Match(3, fldFlag));
        QCOMPARE(repeat(p), Match(1, fldFlag));
    }

    void marksAllRows()
    {
        TSearchParams p = params(QStringLiteral("abc"));
        p.MatchingLines = true;
        p.FromTop = true;
        search(p);
        QCOMPARE(marked(), (std::vector<int>{0, 1}));
        QCOMPARE(m_search.markedCount(), 2);
        // Marking all matching records leaves no current match.
        QCOMPARE(m_search.lastRow(), -1);
    }

    void marksFromThirdRowOnly()
    {
        search(params(QStringLiteral("zzz")));
        TSearchParams p = params(QStringLiteral("1"));
        p.MatchingLines = true;
        p.StartRow = 3;
        search(p);
        // Records 0 and 1 also contain 1 (ids 10 and 210) but lie above row 3. Marking does not
        // wrap, so only record 2, with note 10, is marked.
        QCOMPARE(marked(), (std::vector<int>{2}));
    }

    void stopRequestLeavesNoMatches()
    {
        // Set before the search starts, so the marking pass stops before marking any record.
        const std::atomic<bool> stop{true};
        m_search.setStopRequest(&stop);
        TSearchParams p = params(QStringLiteral("abc"));
        p.MatchingLines = true;
        search(p);
        // The search keeps the pointer. Clearing it before the local flag goes out of scope lets
        // the next search run to its match.
        m_search.setStopRequest(nullptr);
        QCOMPARE(m_search.markedCount(), 0);
        QCOMPARE(search(params(QStringLiteral("zzz"))), Match(3, fldName));
    }

    void bitSetSpansWords()
    {
        TVirtualTable table;
        table.addField(field(QStringLiteral("n"), DataType::Integer));
        table.open();
        for (int value = 0; value < 100; ++value)
            table.appendRecord({value});
        std::vector<int> order(100);
        std::iota(order.begin(), order.end(), 0);
        TVTSearch search;
        search.setDataSet(&table, &order);
        TSearchParams p = params(QStringLiteral("7"));
        p.MatchingLines = true;
        p.FromTop = true;
        search.Search(p, {0});
        // Values 0 to 99 containing 7: ten ending in 7 plus ten from 70 to 79, with 77 counted in
        // both, gives 19.
        QCOMPARE(search.markedCount(), 19);
        // Checks a mark near the end of the table and that its neighbour 98 stays clear.
        QVERIFY(search.isMarked(97));
        QVERIFY(!search.isMarked(98));
    }
};

TESSALY_TEST_MAIN(TestTVTSearch)
#include "tst_tvtsearch.moc"
