#pragma once

#include <QWidget>

#include <array>

class QScrollArea;
class QTableView;
class TCollapsiblePanel;
class TqorSplitterEx;

// Small result grids stacked in folding panels, one under the other in a scrolling area,
// with a splitter under each. The frame shows the panels whose grids have columns and shares
// the height between them until the user moves a splitter or folds a panel; from then on the
// panels keep the heights the user gave them.
class TfmeObjectBrowerResultSets : public QWidget
{
    Q_OBJECT
public:
    static constexpr int panelCount = 7;
    static constexpr int splitterHeight = 5;

    explicit TfmeObjectBrowerResultSets(QWidget* parent = nullptr);

    // Forgets the user's sizes and gives every grid the standard grid look.
    void InitPanels();
    void ClearCaptions();
    // Shows the panels whose grids have columns (the first always), then shares the height
    // unless the user has sized the panels.
    void ArrangePanels();
    // The inner area: every panel and splitter, and 40 % of the frame's height to spare.
    void UpdateInnerHeight();
    // The user moved a splitter or folded a panel.
    void pnlResultSet1Change();

    // Panels and grids by position, 0 for the first.
    TCollapsiblePanel* panel(int index) const { return m_panels[std::size_t(index)]; }
    QTableView* grid(int index) const { return m_grids[std::size_t(index)]; }
    int panelHeight(int index) const { return m_heights[std::size_t(index)]; }
    bool isUserSized() const { return m_userSized; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void createPanels();
    void showPanelsWithColumns();
    void shareHeight();
    void applyHeights();
    void takeHeightsFromSplitter();

    QScrollArea* m_scrbMain = nullptr;
    QWidget* m_pnlMain = nullptr;
    TqorSplitterEx* m_splitter = nullptr;
    std::array<TCollapsiblePanel*, panelCount> m_panels{};
    std::array<QTableView*, panelCount> m_grids{};
    // Each panel's height, kept for hidden panels too.
    std::array<int, panelCount> m_heights{};
    bool m_userSized = false;
};
