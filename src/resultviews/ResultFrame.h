#pragma once

class QTableView;
class ResultTextView;
class VirtualGridModel;

// A result set view frame as the binding that shows a store in it and the finder that
// searches it see it: the column definitions grid, the rows grid and the text view with
// their models, the choice between rows grid and text, and the counts behind the captions.
// The frame owns its controls and its binding, and outlives the binding.
class ResultFrame
{
public:
    // How complete the shown rows are: the caption counts arriving rows with a
    // trailing "...", and says when a cancel left the result incomplete.
    enum class RowsState { Complete, Arriving, Incomplete };

    virtual ~ResultFrame() = default;

    virtual QTableView* rowsGrid() const = 0;
    virtual QTableView* columnGrid() const = 0;
    virtual ResultTextView* textView() const = 0;
    virtual VirtualGridModel* rowsModel() const = 0;
    virtual VirtualGridModel* columnModel() const = 0;

    virtual bool isTextShown() const = 0;
    virtual void showText() = 0;

    virtual void setColumnCount(int count) = 0;
    // matching: the rows a filtering search left, or -1.
    virtual void setGridCounts(int rows, int matching) = 0;
    // matches and lines: what a text search highlighted, or -1.
    virtual void setTextCounts(int rows, int matches, int lines) = 0;
    virtual void setRowsState(RowsState state) = 0;
    // Detaches the store, empties the rows grid (its columns stay) and the text view;
    // captions count 0.
    virtual void clear() = 0;
};
