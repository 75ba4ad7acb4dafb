#pragma once

#include "engine/DataType.h"
#include "resultsets/CellMatcher.h"
#include "resultsets/TSearchParams.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

namespace dal {
class TVirtualTable;
}

// The search over the rows of one result set in the order its grid shows them. Widget-free:
// the grid is given as its node order (the records, 0-based, in grid order, hidden rows
// included) and, at each search, the field of the column at every display position.
//
// Cells are compared on the stored values in their ordinary text form (the text the rows grid
// shows for every searchable type, see CellMatcher); a null cell matches nothing. Without
// MatchCase letter case is ignored.
//
// State: last row (1-based node position of the last match, -1 none), last column (its field,
// -1 none) and the start node carry a find-next sequence; a search from the top, a marking
// search and a failed search return to the reset state. The data set and node order are not
// owned and must outlive the search or be cleared (setDataSet(nullptr, nullptr)) first.
//
// Threads: Search() may run on a worker thread while no other thread changes the data set or
// the node order or uses the engine; the stop request may be set from any thread.
class TVTSearch
{
public:
    void setDataSet(const dal::TVirtualTable* dataSet, const std::vector<int>* nodeOrder);

    // Runs one search; nothing while no data set is set. `fieldsInDisplayOrder` lists the
    // field shown at each display position of the grid, left to right.
    void Search(const TSearchParams& params, const std::vector<int>& fieldsInDisplayOrder);
    // Asked between rows, so that another thread can stop a search that runs on a worker; a
    // search told to stop leaves no matches and returns to the reset state.
    void setStopRequest(const std::atomic<bool>* stop) { m_stop = stop; }

    int lastRow() const { return m_lastRow; }
    int lastColumn() const { return m_lastColumn; }
    // Whether the record (0-based) matched the last marking search.
    bool isMarked(int record) const;
    int markedCount() const;

    // Whether a field of this type is examined by a search over all columns.
    static bool isSearchable(dal::DataType type);

private:
    void reset();
    void buildSearchColumns(const std::vector<int>& fieldsInDisplayOrder);
    void findNext(bool wrapped);
    void markRecords(bool fromStartNode);
    int displayPosition(int field) const;
    bool stopped() const { return m_stop && *m_stop; }

    const dal::TVirtualTable* m_dataSet = nullptr;
    const std::vector<int>* m_nodeOrder = nullptr;
    TSearchParams m_params;
    std::vector<CellMatcher> m_matchers; // one per search column, in the same order
    std::vector<std::uint32_t> m_matches;
    std::vector<int> m_searchColumns;
    std::vector<int> m_displayOrder;
    int m_lastRow = -1;
    int m_lastColumn = -1;
    int m_startNode = -1; // 0-based node position; -1: the first row
    const std::atomic<bool>* m_stop = nullptr;
};
