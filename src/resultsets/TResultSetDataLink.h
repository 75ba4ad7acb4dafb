#pragma once

#include "resultsets/DisplayLimits.h"
#include "resultsets/SqlFieldType.h"
#include "resultsets/TResultSetToTextRenderEngine.h"
#include "resultsets/TSearchParams.h"
#include "resultsets/TVTSearch.h"
#include "table/CopyObserver.h"
#include "table/TVirtualTable.h"

#include <QStringList>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace dal {
class Command;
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
// The constructor creates no QObject, which keeps a store made on the worker
// thread usable from the user-interface thread. While store() runs, the rows
// arrive in chunks and the user-interface thread may show them:
// - the column definitions are in before the first rows arrive;
// - arrivedRows() counts the complete rows (it grows by whole chunks); rows
//   below it never move;
// - the window reads the rows table, the definitions and the arrival state
//   only while it holds readLock(); the worker takes the same lock for every
//   change to what the window may have read (a field turned to text, the
//   final field sizes and definitions, emptying a result set that failed);
// - isArriving() turns true in store() and false once the worker will change
//   nothing more: after finishDefinitions(), or when store() fails without
//   keeping rows; from then on, reads need no lock (and readLock() costs nothing).
// Everything else (clear(), sorting, searching) happens between runs, when the
// worker does not touch the store.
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
    // empty. Errors of the data access layer propagate and leave the store
    // empty; a cancel keeps the rows that arrived and marks the store incomplete.
    // rowsArrived(rows) is told on this thread each time a chunk of rows has arrived.
    using RowsArrived = std::function<void(int rows)>;
    void store(dal::Command& query, const RowsArrived& rowsArrived = {});
    // Fills the Type of every definition row from its code, size, precision and
    // scale; the last step of storing a result set (isArriving() turns false).
    void finishDefinitions();
    // Streaming, for a reader that writes the rows as they arrive and keeps none (tessaly-cli),
    // not for a store that a window shows: takeDefinitions() empties the store and takes the
    // query's column definitions, without type names, and fields, without rows;
    // streamRows() then reads the rows, calling chunkRead() for each chunk with the rows
    // table holding that chunk alone (dal::ResultSetCopier::chunkRows rows at most), which is
    // emptied after the call. A field's kind may change from one chunk to the next (a value
    // its kind cannot hold turns it into text); sizes taken from the values and the type
    // names are final once streamRows() returns, the rows table empty. Errors propagate and
    // leave the store empty.
    void takeDefinitions(dal::Command& query);
    void streamRows(dal::Command& query, const std::function<void()>& chunkRead);
    // True when the rows table is open: the store holds a result set of the last run.
    bool hasRows() const { return m_rows.isOpen(); }
    // Empties the definitions and closes the rows table. A frame showing the store
    // must be detached first (see ResultSetBinding).
    void clear();

    // --- rows arriving (see the class comment) ---
    bool isArriving() const { return m_arriving.load(std::memory_order_acquire); }
    int arrivedRows() const { return m_rows.recordCount(); }
    // The reading of the result set was cancelled: the store holds the rows that
    // had arrived.
    bool isIncomplete() const { return m_incomplete.load(std::memory_order_acquire); }
    // Held by the window while it reads the store; holds nothing once the rows are in.
    std::unique_lock<std::recursive_mutex> readLock() const;

    // --- read access ---
    const dal::TVirtualTable& rowsTable() const { return m_rows; }
    const dal::TVirtualTable& columnDefinitions() const { return m_definitions; }
    // Text of a memo value of the rows table (UTF-16 or single-byte alike).
    QString memoText(int row, int field) const { return m_rows.memoText(row, field); }
    // Length in characters of a memo value, as the display limits count it.
    int memoLength(int row, int field) const { return m_rows.memoLength(row, field); }

    // The SQL type and precision of a field, by the classification of the column
    // definitions.
    struct Classification
    {
        SqlFieldType fieldType = SqlFieldType::Unknown;
        int precision = 0;
    };
    static Classification classify(const dal::FieldDef& field, int descriptionPrecision);
    // The SQL type name of a stored field type number (SqlFieldType), formatted with size,
    // precision and scale.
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
    // Whether that cell holds a null (its text is then "NULL", as a text may be).
    bool isNullCell(int row, int field) const;

private:
    // The copy's hand-over of arriving rows to the window.
    class Arrival : public dal::CopyObserver
    {
    public:
        Arrival(TResultSetDataLink& store, const RowsArrived& rowsArrived) : m_store(store), m_rowsArrived(rowsArrived) {}
        void rowsArrived(int rows) override;
        void exclusively(const std::function<void()>& change) override;

    private:
        TResultSetDataLink& m_store;
        const RowsArrived& m_rowsArrived;
    };

    void copyRows(dal::Command& query, const RowsArrived& rowsArrived);
    void keepOrDropAfterFailure(const std::exception_ptr& failure);
    void storeFieldDefinitions(dal::Command& query);
    void markUtf16Memos(dal::Command& query);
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

    mutable std::recursive_mutex m_readMutex;
    std::atomic<bool> m_arriving{false};
    std::atomic<bool> m_incomplete{false};
};

// The stores of one SQL window: 16 slots, of which a run fills at most 15.
using TResultSetDataLinkArray = std::array<std::unique_ptr<TResultSetDataLink>, 16>;
