#pragma once

#include "resultviews/ResultFrame.h"

#include <QWidget>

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
class TfmeQueryDetailsData : public QWidget, public ResultFrame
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
    void clear() override;
    // Clears, and drops the columns of both grids as well: the frame then shows no trace
    // of an earlier result.
    void clearWithColumns();

    void setColumnCount(int count) override;
    void setGridCounts(int rows, int matching) override;
    void setTextCounts(int rows, int matches, int lines) override;
    void setRowsState(RowsState state) override;
    RowsState rowsState() const { return m_rowsState; }
    void showGrid();
    void showText() override;
    // Shows every row again after a filtering search.
    void displayAllRows();

    int windowId() const { return m_windowId; }
    bool isTextShown() const override;
    // True once the text view holds the lines of the attached store (see ResultSetBinding).
    bool isTextRendered() const;
    int rowCount() const { return m_rowCount; }
    int gridMatchCount() const { return m_gridMatchCount; }
    int textMatchCount() const { return m_textMatchCount; }
    int textMatchLines() const { return m_textMatchLines; }
    QString columnsCaption() const;
    QString rowsCaption() const;

    int columnsWidth() const;
    void setColumnsWidth(int width);

    QTableView* rowsGrid() const override { return m_vstQueryResults; }
    QTableView* columnGrid() const override { return m_grdColumnDefs; }
    ResultTextView* textView() const override { return m_mmResults; }
    VirtualGridModel* rowsModel() const override;
    VirtualGridModel* columnModel() const override;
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
    int m_rowCount = 0;
    int m_gridMatchCount = -1;
    int m_textMatchCount = -1;
    int m_textMatchLines = -1;
    RowsState m_rowsState = RowsState::Complete;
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
