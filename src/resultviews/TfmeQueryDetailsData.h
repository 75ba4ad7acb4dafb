#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class ResultSetBinding;
class QTableView;
class QToolButton;
class ResultTextView;

class CaptionPanel;
class TqorSplitterEx;
class VirtualGridModel;

// The controls of one result set view: on the left the column definitions
// grid in pnlColumns, on the right pnlRows with the rows either in a grid or as
// fixed-width text (the two header buttons choose), separated by splitColumns.
// The store attached through the frame's binding fills the controls; the frame
// keeps the counts behind the captions and the grid/text choice across runs.
class TfmeQueryDetailsData : public QWidget
{
    Q_OBJECT
public:
    static constexpr int helpContext = 32230;
    static constexpr int buttonWidth = 23;
    static constexpr int buttonHeight = 22;

    explicit TfmeQueryDetailsData(QWidget* parent = nullptr);
    ~TfmeQueryDetailsData() override;

    // The binding that shows a result set store in this frame.
    ResultSetBinding& binding() const { return *m_binding; }

    // Remembers the SQL window's id, then resets.
    void initialise(int windowId);
    // Standard looks for the grid and text view, the view the buttons choose,
    // counts back to their start values.
    void reset();
    // Detaches the store, empties the rows grid (its columns stay) and the text
    // view; captions count 0.
    void clear();
    // Clears, and drops the columns of both grids as well: the frame then shows no trace
    // of an earlier result.
    void clearWithColumns();

    void setColumnCount(int count);
    void setGridCounts(int rows, int matching);
    void setTextCounts(int rows, int matches, int lines);
    // How complete the shown rows are: the caption counts arriving rows with a
    // trailing "...", and says when a cancel left the result incomplete.
    enum class RowsState { Complete, Arriving, Incomplete };
    void setRowsState(RowsState state);
    RowsState rowsState() const { return m_rowsState; }
    void showGrid();
    void showText();
    // Shows every row again after a filtering search.
    void displayAllRows();

    // What the text button does while a store is attached: render (once per
    // run) and show the text. Without a handler the button shows the text view.
    void setTextRequestHandler(std::function<void()> handler) { m_textRequested = std::move(handler); }

    int windowId() const { return m_windowId; }
    bool isTextShown() const;
    bool isTextRendered() const { return m_textRendered; }
    void setTextRendered(bool rendered) { m_textRendered = rendered; }
    int rowCount() const { return m_rowCount; }
    int gridMatchCount() const { return m_gridMatchCount; }
    int textMatchCount() const { return m_textMatchCount; }
    int textMatchLines() const { return m_textMatchLines; }
    QString columnsCaption() const;
    QString rowsCaption() const;

    int columnsWidth() const;
    void setColumnsWidth(int width);

    QTableView* rowsGrid() const { return m_vstQueryResults; }
    QTableView* columnGrid() const { return m_grdColumnDefs; }
    ResultTextView* textView() const { return m_mmResults; }
    VirtualGridModel* rowsModel() const;
    VirtualGridModel* columnModel() const;
    QToolButton* gridButton() const { return m_btnResultsToGrid; }
    QToolButton* textButton() const { return m_btnResultsToText; }
    QToolButton* displayAllButton() const { return m_btnDisplayAll; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createPanels();
    void createColumnGrid();
    void createRowViews();
    void createButtons();
    QToolButton* createHeaderButton(const QString& name, const QString& hint, const QIcon& icon);
    void btnResultsToTextClick();
    void grdColumnDefsDblClick();
    void splitColumnsMoved();
    void repositionButtons();
    void updateRowsCaption();

    int m_windowId = 0;
    bool m_textRendered = false;
    int m_rowCount = 0;
    int m_gridMatchCount = -1;
    int m_textMatchCount = -1;
    int m_textMatchLines = -1;
    RowsState m_rowsState = RowsState::Complete;
    std::function<void()> m_textRequested;
    std::unique_ptr<ResultSetBinding> m_binding;

    TqorSplitterEx* m_splitColumns = nullptr;
    CaptionPanel* m_pnlColumns = nullptr;
    CaptionPanel* m_pnlRows = nullptr;
    QTableView* m_grdColumnDefs = nullptr;
    QTableView* m_vstQueryResults = nullptr;
    ResultTextView* m_mmResults = nullptr;
    QToolButton* m_btnResultsToGrid = nullptr;
    QToolButton* m_btnResultsToText = nullptr;
    QToolButton* m_btnDisplayAll = nullptr;
};
