#pragma once

#include <QWidget>

class QTabWidget;
class QTableView;
class ResultTextView;
class TfmeQueryDetailsData;

// The result set view of one result tab, as the SQL window addresses it: a
// page control with the single page "Data" (its tab hidden) holding the inner
// frame with the controls.
class TfmeQueryDetails : public QWidget
{
    Q_OBJECT
public:
    static constexpr int startColumnsWidth = 409;

    explicit TfmeQueryDetails(QWidget* parent = nullptr);

    void initialise(int windowId);
    void clear();
    // Clears the grids' columns too, for a page the last run left without a result.
    void clearWithColumns();

    TfmeQueryDetailsData* dataFrame() const { return m_frameQueryDetailsData; }
    QTableView* rowsGrid() const;
    ResultTextView* textView() const;
    QTableView* columnGrid() const;
    int windowId() const { return m_windowId; }
    // Nodes of the rows grid, hidden ones included.
    int rowCount() const;
    // Selects the whole text, or every cell of the rows grid, whichever is shown.
    void selectAll();
    int columnsWidth() const;
    void setColumnsWidth(int width);

private:
    int m_windowId = 0;
    QTabWidget* m_pgcAnalysis;
    QWidget* m_tsData;
    TfmeQueryDetailsData* m_frameQueryDetailsData;
};
