#pragma once

#include "dal/TVirtualTable.h"
#include "resultsets/DisplayLimits.h"
#include "resultsets/TResultSetToTextRenderEngine.h"
#include "resultsets/TSearchParams.h"
#include "resultsets/TVTSearch.h"

#include <QStringList>

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace dal {
class TMSQuery;
struct FieldDef;
} // namespace dal

// Start and end of the matches highlighted in the text view; the recorded
// ranges end at the first start of -1.
using TMemoHighlightedPositions = std::vector<std::pair<qint64, qint64>>;

// One result set of a script run, kept after its query has moved on: a copy of
// all rows and a table of column definitions with an SQL type name per column.
//
// Threads: the constructor, store() and finishDefinitions() may run on the
// script execution thread; everything else runs on the user-interface thread.
// The two never overlap (the SQL window clears its stores before resuming the
// thread and touches them again only after the completion message), so the
// store has no lock. The constructor creates no QObject, which keeps a store
// made on the worker thread usable from the user-interface thread.
//
// States: empty (after construction or clear()), holding a result set with
// unfinished definitions (after store()), holding a result set (after
// finishDefinitions()). Search parameters, find history and sort state survive
// clear().
class TResultSetDataLink
{
public:
    // Fields of the column definitions table, in their order. The first four
    // are shown in the column grid; the others are hidden.
    enum DefinitionField {
        fldTable,
        fldColumn,
        fldType,
        fldBaseColumn,
        fldFieldType,
        fldIsWideString,
        fldSize,
        fldPrecision,
        fldScale,
        fldMemtableIndex,
    };

    static constexpr int highlightPositionCount = 101;

    TResultSetDataLink();
    ~TResultSetDataLink();
    TResultSetDataLink(const TResultSetDataLink&) = delete;
    TResultSetDataLink& operator=(const TResultSetDataLink&) = delete;

    // --- storing (script execution thread) ---
    // Takes the query's current result set: its column definitions, then every
    // row to the end of the result set. A query without fields leaves the store
    // empty. Errors of the data access layer propagate and leave the store empty.
    void store(dal::TMSQuery& query);
    // Fills the Type of every definition row from its code, size, precision and scale.
    void finishDefinitions();
    // True when the rows table is open: the store holds a result set of the last run.
    bool hasRows() const { return m_rows.isOpen(); }
    // Empties the definitions and closes the rows table. A frame showing the store
    // must be detached first (see ResultSetBinding).
    void clear();

    // --- read access ---
    const dal::TVirtualTable& rowsTable() const { return m_rows; }
    const dal::TVirtualTable& columnDefinitions() const { return m_definitions; }
    // Text of a memo value of the rows table (UTF-16 or single-byte alike).
    QString memoText(int row, int field) const { return m_rows.memoText(row, field); }
    // Length in characters of a memo value, as the display limits count it.
    int memoLength(int row, int field) const { return m_rows.memoLength(row, field); }

    // The type code (0 to 26) and precision of a field, by the classification
    // of the column definitions.
    struct Classification
    {
        int fieldType = 0;
        int precision = 0;
    };
    static Classification classify(const dal::FieldDef& field, int descriptionPrecision);
    // The SQL type name of a code, formatted with size, precision and scale.
    static QString typeName(int fieldType, int size, int precision, int scale);

    // --- options ---
    void setDisplayLimits(DisplayLimits limits);
    DisplayLimits displayLimits() const { return m_limits; }

    // The renderer of the rows as fixed-width text, with the store's display limits.
    TResultSetToTextRenderEngine& renderer() { return m_renderer; }

    // --- state kept for the view and the search ---
    // Sort of the rows grid: logical column (starts 0) and direction.
    int sortColumn() const { return m_sortColumn; }
    bool sortDescending() const { return m_sortDescending; }
    void setSort(int column, bool descending)
    {
        m_sortColumn = column;
        m_sortDescending = descending;
    }
    // While set, the rows grid gets no cell texts (a search moves through the rows).
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy) { m_busy = busy; }
    // Texts searched for in this result set, most recent first (at most 12).
    QStringList& findHistory() { return m_findHistory; }
    // The last search in this result set and the engine that runs grid searches over its rows.
    TSearchParams& searchParams() { return m_searchParams; }
    TVTSearch& gridSearch() { return m_gridSearch; }
    TMemoHighlightedPositions& highlightPositions() { return m_highlightPositions; }

    // The text of a cell of the rows grid by the display rules; row is the
    // 0-based record of the rows table, field its field index.
    QString cellText(int row, int field) const;

private:
    void storeFieldDefinitions(dal::TMSQuery& query);
    void markUtf16Memos(dal::TMSQuery& query);
    void createDefinitionFields();

    dal::TVirtualTable m_rows;
    dal::TVirtualTable m_definitions;
    TResultSetToTextRenderEngine m_renderer;
    DisplayLimits m_limits;

    QStringList m_findHistory;
    TSearchParams m_searchParams;
    TVTSearch m_gridSearch;
    TMemoHighlightedPositions m_highlightPositions;
    int m_sortColumn = 0;
    bool m_sortDescending = false;
    bool m_busy = false;
};

// The stores of one SQL window: 16 slots, of which a run fills at most 15.
using TResultSetDataLinkArray = std::array<std::unique_ptr<TResultSetDataLink>, 16>;
