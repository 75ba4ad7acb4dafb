/*
 * Lays out the result panels. A scroll area holds a fixed-size inner widget, whose vertical
 * splitter stacks the seven folding panels and a stretching rest widget. m_heights is the one
 * record of each panel's height. shareHeight fills it from PanelHeightSharing while the user has
 * sized nothing, and takeHeightsFromSplitter fills it from the splitter once they have.
 * applyHeights writes it back into the splitter, and it runs only inside UpdateInnerHeight, which
 * first sizes the inner widget that the splitter divides.
 */
#include "objectbrowser/TfmeObjectBrowerResultSets.h"

#include "controls/TCollapsiblePanel.h"
#include "controls/TqorSplitterEx.h"
#include "objectbrowser/PanelHeightSharing.h"
#include "resultviews/GridRoutines.h"

#include <QScrollArea>
#include <QSplitterHandle>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>
#include <numeric>

namespace {

// Starting heights before any sharing; the first panel's height is also the threshold passed to
// the sharing.
constexpr int firstPanelHeight = 73;
constexpr int otherPanelHeight = 72;
constexpr int headerHeight = 24;
constexpr int lastHeaderHeight = 18;
// The row count passed to FitHeight for the five-row fit height.
constexpr int fitFiveRows = 5;
// The share of the frame's height added below the panels; a frame 500 high adds 200.
constexpr double spareShare = 0.4;

} // namespace

TfmeObjectBrowerResultSets::TfmeObjectBrowerResultSets(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frameObjectResultSets"));
    createPanels();
}

void TfmeObjectBrowerResultSets::createPanels()
{
    m_scrbMain = new QScrollArea(this);
    m_scrbMain->setObjectName(QStringLiteral("scrbMain"));
    // The inner widget keeps the fixed size UpdateInnerHeight gives it, so the scroll area scrolls
    // it instead of squeezing it.
    m_scrbMain->setWidgetResizable(false);
    m_scrbMain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrbMain->setBackgroundRole(QPalette::Base);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrbMain);

    m_pnlMain = new QWidget;
    m_pnlMain->setObjectName(QStringLiteral("pnlMain"));
    m_pnlMain->setAutoFillBackground(true);
    m_pnlMain->setBackgroundRole(QPalette::Base);
    m_splitter = new TqorSplitterEx(Qt::Vertical, m_pnlMain);
    m_splitter->setHandleWidth(splitterHeight);
    m_splitter->setChildrenCollapsible(false);
    auto* inner = new QVBoxLayout(m_pnlMain);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(m_splitter);

    for (int index = 0; index < panelCount; ++index) {
        auto* panel = new TCollapsiblePanel(m_splitter);
        panel->setObjectName(QStringLiteral("pnlResultSet%1").arg(index + 1));
        // The last panel gets the shorter header.
        panel->setHeaderHeight(index == panelCount - 1 ? lastHeaderHeight : headerHeight);
        auto* grid = new QTableView(panel->body());
        grid->setObjectName(QStringLiteral("grdResultSet%1").arg(index + 1));
        auto* body = new QVBoxLayout(panel->body());
        body->setContentsMargins(0, 0, 0, 0);
        body->addWidget(grid);
        m_splitter->addWidget(panel);
        m_panels[std::size_t(index)] = panel;
        m_grids[std::size_t(index)] = grid;
        m_heights[std::size_t(index)] = index == 0 ? firstPanelHeight : otherPanelHeight;
        // Folding or unfolding any panel but the last counts as user sizing; the last panel's fold
        // signal is not connected.
        if (index < panelCount - 1)
            connect(panel, &TCollapsiblePanel::expandedChanged, this, &TfmeObjectBrowerResultSets::pnlResultSet1Change);
    }
    // The space under the last panel, so that the splitters size only the panels above them.
    auto* rest = new QWidget(m_splitter);
    rest->setObjectName(QStringLiteral("pnlRest"));
    m_splitter->addWidget(rest);
    // Handle i sits above widget i, so handles 1 to 7 lie under the seven panels; the panels get
    // no stretch, and only the rest widget at position panelCount takes extra space.
    for (int index = 1; index <= panelCount; ++index) {
        m_splitter->handle(index)->setObjectName(QStringLiteral("split%1").arg(index));
        m_splitter->setStretchFactor(index - 1, 0);
    }
    m_splitter->setStretchFactor(panelCount, 1);
    connect(m_splitter, &QSplitter::splitterMoved, this, &TfmeObjectBrowerResultSets::pnlResultSet1Change);

    m_scrbMain->setWidget(m_pnlMain);
    // Only the first panel is visible at the start; showPanelsWithColumns decides about the
    // others.
    for (int index = 1; index < panelCount; ++index)
        m_panels[std::size_t(index)]->hide();
}

void TfmeObjectBrowerResultSets::InitPanels()
{
    // Clearing the flag lets the next ArrangePanels share the height again.
    m_userSized = false;
    for (QTableView* grid : m_grids)
        SetupGrid(grid);
}

void TfmeObjectBrowerResultSets::ClearCaptions()
{
    for (TCollapsiblePanel* panel : m_panels)
        panel->setCaption(QString());
}

void TfmeObjectBrowerResultSets::ArrangePanels()
{
    showPanelsWithColumns();
    // Once the user has sized panels, arranging only changes which panels show and leaves the
    // heights alone.
    if (m_userSized)
        return;
    shareHeight();
    UpdateInnerHeight();
}

void TfmeObjectBrowerResultSets::showPanelsWithColumns()
{
    for (int index = 1; index < panelCount; ++index) {
        const bool hasColumns = m_grids[std::size_t(index)]->model()
                                && m_grids[std::size_t(index)]->model()->columnCount() > 0;
        m_panels[std::size_t(index)]->setVisible(hasColumns);
    }
}

void TfmeObjectBrowerResultSets::shareHeight()
{
    std::vector<PanelHeightSharing::Panel> panels;
    for (int index = 0; index < panelCount; ++index) {
        const TCollapsiblePanel& panel = *m_panels[std::size_t(index)];
        const QTableView& grid = *m_grids[std::size_t(index)];
        const int rows = grid.model() ? grid.model()->rowCount() : 0;
        // Hidden panels are passed too, so the result lines up with m_heights by index; a grid
        // without a model counts 0 rows.
        panels.push_back({!panel.isHidden(), rows, FitHeight(panel, grid, rows), FitHeight(panel, grid, fitFiveRows)});
    }
    const std::vector<std::optional<int>> heights =
        PanelHeightSharing::share(height(), splitterHeight, m_heights[0], panels);
    // A panel given no height keeps its previous value.
    for (std::size_t index = 0; index < heights.size(); ++index) {
        if (heights[index])
            m_heights[index] = *heights[index];
    }
}

void TfmeObjectBrowerResultSets::UpdateInnerHeight()
{
    const int panels = std::accumulate(m_heights.begin(), m_heights.end(), 0);
    // The sum runs over all seven heights and splitters, hidden panels included; heights summing
    // to 400 in a frame 500 high give 400 + 35 + 200 = 635.
    const int inner = panels + panelCount * splitterHeight + int(std::lround(height() * spareShare));
    // The width follows the viewport, since horizontal scrolling is off.
    m_pnlMain->setFixedSize(m_scrbMain->viewport()->width(), inner);
    applyHeights();
}

void TfmeObjectBrowerResultSets::applyHeights()
{
    QList<int> sizes;
    int used = 0;
    for (int index = 0; index < panelCount; ++index) {
        const TCollapsiblePanel& panel = *m_panels[std::size_t(index)];
        // A hidden panel gets 0, a folded one only its header height, and an unfolded one its kept
        // height.
        const int size = panel.isHidden() ? 0 : panel.isExpanded() ? m_heights[std::size_t(index)] : panel.headerHeight();
        sizes << size;
        used += panel.isHidden() ? 0 : size + splitterHeight;
    }
    // The rest widget takes what the shown panels and their splitters leave, never less than 0.
    sizes << std::max(0, m_pnlMain->height() - used);
    m_splitter->setSizes(sizes);
}

void TfmeObjectBrowerResultSets::takeHeightsFromSplitter()
{
    const QList<int> sizes = m_splitter->sizes();
    for (int index = 0; index < panelCount; ++index) {
        // A folded panel keeps the height it unfolds to.
        const TCollapsiblePanel& panel = *m_panels[std::size_t(index)];
        if (!panel.isHidden() && panel.isExpanded())
            m_heights[std::size_t(index)] = sizes.value(index);
    }
}

void TfmeObjectBrowerResultSets::pnlResultSet1Change()
{
    // From here on, ArrangePanels stops sharing until InitPanels clears the flag.
    m_userSized = true;
    takeHeightsFromSplitter();
    UpdateInnerHeight();
}

void TfmeObjectBrowerResultSets::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new frame size changes the spare share and the viewport width, so the inner widget is
    // sized again; the heights are not shared again.
    UpdateInnerHeight();
}
