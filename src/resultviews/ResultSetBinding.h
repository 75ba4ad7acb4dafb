#pragma once

#include "resultsets/ResultSetWriter.h"
#include "resultsets/ResultTextLines.h"
#include "resultviews/TVirtualTreeDataLink.h"

#include <QMetaObject>

#include <memory>
#include <vector>

class NodeSortJob;

class ResultFrame;
class ResultSetFinder;
class TResultSetDataLink;

// Shows one result set store in one result frame: the column definitions, the rows grid
// (columns, rows, sorting by header clicks), the text view rendered once per run, and the
// frame's copy, export and find commands.
//
// The frame owns its binding and detaches it whenever the frame is emptied, which must
// happen before the attached store is emptied or destroyed: while attached, the grids ask
// the store for their cell texts. User-interface thread only; a header click sorts on a
// worker (NodeSortJob) while the grid goes on showing the rows in their old order, and a
// further click, or detaching, cancels that sort.
class ResultSetBinding
{
public:
    explicit ResultSetBinding(ResultFrame& frame);
    ~ResultSetBinding();
    ResultSetBinding(const ResultSetBinding&) = delete;
    ResultSetBinding& operator=(const ResultSetBinding&) = delete;

    // Shows the store in the frame: column definitions, rows grid, and the text when the
    // frame shows text, each from its first row and column. Called after every run that filled the store, and as soon as
    // the first rows of a store arrive: the frame then shows the rows that have arrived
    // (see showArrivedRows) and sorting and finding wait for the end of the result set.
    void attach(TResultSetDataLink& store);
    // Shows the rows that arrived since; the grid and text view keep their place.
    void showArrivedRows();
    // The end of a run for a store attached while its rows arrived: shows the final
    // count, types and widths, keeping the user's place. A store attached after its
    // rows were in needs nothing.
    void completeArrival();
    bool isShowingArrivals() const { return m_showingArrivals; }
    // Leaves the frame's grids without texts from the store.
    void detach();
    TResultSetDataLink* store() const { return m_store; }

    // True from a header click that sorts until the sorted order is in the grid.
    bool isSorting() const { return m_sortJob != nullptr; }

    // A copy of at least this many selected cells of the rows grid is built on a worker
    // (ResultTextCopy), behind a progress with Cancel.
    static constexpr qint64 asyncCopyCells = 200'000;

    // Copies the text view's selection when text is shown, otherwise the selected cells
    // of the rows grid as tab-separated lines (GridSelectionText), with a line of the
    // columns' captions first when asked; without a selection the focused cell's text,
    // and nothing when no cell is focused either.
    void copy(bool withHeaders = false);
    // The columns in the order the user arranged them and the rows in the order the grid
    // shows them, rows it hides left out.
    ExportLayout exportLayout() const;
    // Puts the column grid, as aligned or tab-delimited text, on the clipboard.
    void exportColumnDefinitions(bool tabDelimited);
    // Renders the rows into the text view once per run, then shows the text.
    void showTextRendered();
    // True from showTextRendered() until the store is detached.
    bool isTextRendered() const { return m_textRendered; }
    // Find and repeat find on the frame, through the finder; nothing without one.
    void setFinder(ResultSetFinder* finder) { m_finder = finder; }
    void find();
    void repeatFind();

private:
    void showColumns();
    void showRows();
    void showFromStart();
    void showColumnTypes();
    ResultTextLines textLines() const;
    void connectRowsGrid();
    void rowsHeaderClicked(int column);
    void sortRows(int column);
    void sortFinished(std::vector<int> order);
    void stopSorting();

    ResultFrame& m_frame;
    TResultSetDataLink* m_store = nullptr;
    ResultSetFinder* m_finder = nullptr;
    TVirtualTreeDataLink m_definitionsLink;
    int m_sortedColumn = -1; // the column the rows grid shows sorted since its columns were set
    bool m_showingArrivals = false;
    bool m_textRendered = false;
    std::vector<QMetaObject::Connection> m_connections;
    std::unique_ptr<NodeSortJob> m_sortJob;
};
