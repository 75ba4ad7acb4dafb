#pragma once

#include "resultsets/ResultSetWriter.h"
#include "resultviews/TVirtualTreeDataLink.h"

#include <QMetaObject>

#include <vector>

class ResultSetFinder;
class TResultSetDataLink;
class TfmeQueryDetailsData;

// Shows one result set store in one result frame: the column definitions, the rows grid
// (columns, rows, sorting by header clicks), the text view rendered once per run, and the
// frame's copy, export and find commands.
//
// The frame owns its binding and detaches it whenever the frame is emptied, which must
// happen before the attached store is emptied or destroyed: while attached, the grids ask
// the store for their cell texts. User-interface thread only.
class ResultSetBinding
{
public:
    explicit ResultSetBinding(TfmeQueryDetailsData& frame);
    ~ResultSetBinding();
    ResultSetBinding(const ResultSetBinding&) = delete;
    ResultSetBinding& operator=(const ResultSetBinding&) = delete;

    // Shows the store in the frame: column definitions, rows grid, and the text when the
    // frame shows text. Called after every run that filled the store.
    void attach(TResultSetDataLink& store);
    // Leaves the frame's grids without texts from the store.
    void detach();
    TResultSetDataLink* store() const { return m_store; }

    // Copies the text view's selection when text is shown, otherwise the focused cell's
    // text; nothing when no cell is focused.
    void copy();
    // The columns in the order the user arranged them and the rows in the order the grid
    // shows them, rows it hides left out.
    ExportLayout exportLayout() const;
    // Puts the column grid, as aligned or tab-delimited text, on the clipboard.
    void exportColumnDefinitions(bool tabDelimited);
    // Renders the rows into the text view once per run, then shows the text.
    void showTextRendered();
    // Find and repeat find on the frame, through the finder; nothing without one.
    void setFinder(ResultSetFinder* finder) { m_finder = finder; }
    void find();
    void repeatFind();

private:
    void showColumns();
    void showRows();
    void connectRowsGrid();
    void rowsHeaderClicked(int column);
    void sortRows(int column);

    TfmeQueryDetailsData& m_frame;
    TResultSetDataLink* m_store = nullptr;
    ResultSetFinder* m_finder = nullptr;
    TVirtualTreeDataLink m_definitionsLink;
    int m_sortedColumn = -1; // the column the rows grid shows sorted since its columns were set
    std::vector<QMetaObject::Connection> m_connections;
};
