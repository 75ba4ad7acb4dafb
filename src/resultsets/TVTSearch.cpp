/*
 * Searches the records of a result set in grid order, either stepping to the next matching cell or
 * marking every matching record in a bit set. Search() fixes the start node, builds the searched
 * fields and one matcher per field from the display order, then runs findNext or markRecords. The
 * last row, last column and start node that a step leaves behind carry a find-next sequence into
 * the next call. A stop request is checked between rows; once it is set, Search drops the marks
 * and returns to the reset state.
 */
#include "resultsets/TVTSearch.h"

#include "table/TVirtualTable.h"

#include <algorithm>
#include <bit>

namespace {

// Marks are kept in 32-bit words, one bit per record.
constexpr int bitsPerWord = 32;

} // namespace

void TVTSearch::setDataSet(const dal::TVirtualTable* dataSet, const std::vector<int>* nodeOrder)
{
    m_dataSet = dataSet;
    m_nodeOrder = nodeOrder;
    // Marks of the previous data set would answer isMarked wrongly for the new one, so they go
    // along with the find-next state.
    m_matches.clear();
    reset();
}

bool TVTSearch::isSearchable(dal::DataType type)
{
    using dal::DataType;
    switch (type) {
    case DataType::String:
    case DataType::WideString:
    case DataType::SmallInt:
    case DataType::Integer:
    case DataType::Word:
    case DataType::LargeInt:
    case DataType::AutoInc:
    case DataType::Float:
    case DataType::Currency:
    case DataType::Date:
    case DataType::Time:
    case DataType::DateTime:
        return true;
    default:
        return false;
    }
}

void TVTSearch::reset()
{
    m_startNode = -1;
    m_lastRow = -1;
    m_lastColumn = -1;
}

void TVTSearch::Search(const TSearchParams& params, const std::vector<int>& fieldsInDisplayOrder)
{
    if (!m_dataSet || !m_nodeOrder)
        return;
    m_params = params;
    // A search starting at row 1 with no last match counts as from the top even when the caller
    // left FromTop false; a marking search then walks every record rather than the node order.
    m_params.FromTop = params.FromTop || (params.StartRow == 1 && m_lastColumn == -1);
    if (m_params.FromTop) {
        reset();
    } else {
        const int nodes = int(m_nodeOrder->size());
        // StartRow is 1-based and is clamped into the nodes: StartRow 0 gives node 0. A row past
        // the end gives -1 on the next line, that is, the first row; for example, with 5 nodes and
        // StartRow 7 the clamp gives 4, which is then replaced by -1.
        m_startNode = nodes == 0 ? -1 : std::clamp(params.StartRow - 1, 0, nodes - 1);
        if (params.StartRow > nodes)
            m_startNode = -1;
    }
    buildSearchColumns(fieldsInDisplayOrder);
    // A marking search that is not from the top marks only from the start node downward.
    if (!m_params.MatchingLines)
        findNext(false);
    else
        markRecords(!m_params.FromTop);
    // A stopped run may leave partial marks or a half-walked position. Clearing both means a
    // stopped search leaves nothing behind.
    if (stopped()) {
        m_matches.clear();
        reset();
    }
}

void TVTSearch::buildSearchColumns(const std::vector<int>& fieldsInDisplayOrder)
{
    m_displayOrder = fieldsInDisplayOrder;
    m_searchColumns.clear();
    // The chosen column is searched whatever its data type; only an index outside the table leaves
    // no column, and then nothing matches.
    if (m_params.SelectedColumnOnly) {
        if (m_params.Column >= 0 && m_params.Column < m_dataSet->fieldCount())
            m_searchColumns.push_back(m_params.Column);
    } else {
        for (int field : fieldsInDisplayOrder) {
            // Fields outside the table and types rejected by isSearchable are skipped. The kept
            // fields stay in display order, which is the order in which the cells of a row are
            // tried.
            if (field >= 0 && field < m_dataSet->fieldCount() && isSearchable(m_dataSet->fieldDef(field).dataType))
                m_searchColumns.push_back(field);
        }
    }
    m_matchers.clear();
    // Matchers are rebuilt on every search so that they hold the current text and options;
    // m_matchers[i] serves m_searchColumns[i].
    for (int field : m_searchColumns)
        m_matchers.emplace_back(*m_dataSet, field, m_params.Text, m_params.MatchCase, m_params.WholeWord);
}

int TVTSearch::displayPosition(int field) const
{
    // Linear scan; -1 for a field the grid does not show. findNext uses the position to compare
    // columns left to right.
    const auto found = std::find(m_displayOrder.begin(), m_displayOrder.end(), field);
    return found == m_displayOrder.end() ? -1 : int(found - m_displayOrder.begin());
}

// A cell in the row of the last match counts only right of the last match's column, so that
// repeating the search visits the rest of that row before moving down.
void TVTSearch::findNext(bool wrapped)
{
    const int nodes = int(m_nodeOrder->size());
    const int lastPosition = m_lastColumn < 0 ? -1 : displayPosition(m_lastColumn);
    for (int node = std::max(m_startNode, 0); node < nodes && !stopped(); ++node) {
        const int record = (*m_nodeOrder)[std::size_t(node)];
        // m_lastRow is 1-based and node is 0-based: a match at node 3 stores m_lastRow 4, so a
        // search that resumes at node 3 skips the cells of that row at or left of the last match's
        // column.
        const bool lastMatchRow = node + 1 == m_lastRow;
        for (std::size_t column = 0; column < m_searchColumns.size(); ++column) {
            const int field = m_searchColumns[column];
            if (lastMatchRow && displayPosition(field) <= lastPosition)
                continue;
            if (m_matchers[column].matches(record)) {
                m_lastRow = node + 1;
                m_lastColumn = field;
                // The start node stays on the matching row, not the one after it, so that the next
                // call can search the rest of this row.
                m_startNode = node;
                return;
            }
        }
    }
    // With no match from the start node onward, the state resets and, unless the search is from
    // the top or has already wrapped, one more pass starts at node 0. The wrapped flag allows only
    // one wrap.
    reset();
    if (!m_params.FromTop && !wrapped && !stopped())
        findNext(true);
}

// Marking from the start node never marks the rows above it.
void TVTSearch::markRecords(bool fromStartNode)
{
    const int records = m_dataSet->recordCount();
    // records / 32 + 1 words cover every record index: 64 records give 3 words, and an empty table
    // gives one word.
    m_matches.assign(std::size_t(records / bitsPerWord + 1), 0);
    const auto mark = [this](int record) {
        for (CellMatcher& matcher : m_matchers) {
            // A record is marked at its first matching field; the remaining matchers are not
            // asked.
            if (matcher.matches(record)) {
                m_matches[std::size_t(record / bitsPerWord)] |= 1u << (record % bitsPerWord);
                return;
            }
        }
    };
    // From the start node the walk follows the node order; otherwise it visits record numbers 0 to
    // recordCount - 1 directly.
    if (fromStartNode) {
        const int nodes = int(m_nodeOrder->size());
        for (int node = std::max(m_startNode, 0); node < nodes && !stopped(); ++node)
            mark((*m_nodeOrder)[std::size_t(node)]);
    } else {
        for (int record = 0; record < records && !stopped(); ++record)
            mark(record);
    }
    // A marking search ends any find-next sequence: the last row and column go back to -1.
    reset();
}

bool TVTSearch::isMarked(int record) const
{
    const std::size_t word = std::size_t(record / bitsPerWord);
    // Negative records, records beyond the marked words, and a table that was never marked (empty
    // m_matches) all read as unmarked.
    return record >= 0 && word < m_matches.size() && (m_matches[word] >> (record % bitsPerWord) & 1u) != 0;
}

int TVTSearch::markedCount() const
{
    int count = 0;
    for (std::uint32_t word : m_matches)
        count += std::popcount(word);
    return count;
}
