/*
 * Shared grid helpers. NodeAt maps a one-based node number to a grid row through the
 * VirtualGridModel. SetupGrid gives a table view that model, the focused-cell delegate and the
 * standard header and selection settings. SetupTextView sets the text view's font and scroll bars.
 * FitHeight computes a panel height from the row height that SetupGrid sets.
 */
#include "resultviews/GridRoutines.h"

#include "controls/TCollapsiblePanel.h"
#include "resultviews/FocusedCellDelegate.h"
#include "resultviews/ResultTextView.h"
#include "resultviews/VirtualGridModel.h"

#include <QHeaderView>
#include <QTableView>

QModelIndex NodeAt(const QAbstractItemView* grid, int n)
{
    // qobject_cast yields null for any other model, so a grid bound to another model gets an
    // invalid index, as does a null grid.
    const auto* model = grid ? qobject_cast<const VirtualGridModel*>(grid->model()) : nullptr;
    if (!model || n < 1)
        return {};
    // rowOfNode takes a zero-based node, so n = 3 asks for node 2; a negative row means the node
    // has no row in the grid.
    const int row = model->rowOfNode(n - 1);
    return row < 0 ? QModelIndex() : model->index(row, 0);
}

void SetupGrid(QTableView* grid)
{
    // Both checks keep a grid that is set up twice from getting a second model or delegate; new
    // ones are parented to the grid.
    if (!qobject_cast<VirtualGridModel*>(grid->model()))
        grid->setModel(new VirtualGridModel(grid));
    if (!dynamic_cast<FocusedCellDelegate*>(grid->itemDelegate()))
        grid->setItemDelegate(new FocusedCellDelegate(grid));

    QHeaderView* header = grid->horizontalHeader();
    header->setVisible(true);
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setFont(grid->font());

    QHeaderView* rows = grid->verticalHeader();
    rows->setVisible(false);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Every row is as high as the font's line height plus 4 pixels; FitHeight multiplies this
    // value.
    rows->setDefaultSectionSize(grid->fontMetrics().height() + 4);

    grid->setShowGrid(true);
    grid->setGridStyle(Qt::SolidLine);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(false);
    grid->setTextElideMode(Qt::ElideRight);
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    grid->setTabKeyNavigation(false);
    grid->setCornerButtonEnabled(false);
    // Header clicks sort through the grid's binding; turning the view's own sorting off
    // also hides the sort glyph, so the glyph comes back on afterwards.
    grid->setSortingEnabled(false);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
}

void SetupTextView(ResultTextView* view)
{
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    view->setFont(font);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

int FitHeight(const TCollapsiblePanel& panel, const QTableView& grid, int rows)
{
    constexpr int margins = 14;
    // With no model, rows stays 0.
    if (rows == 0)
        rows = grid.model() ? grid.model()->rowCount() : 0;
    const QHeaderView* header = grid.horizontalHeader();
    const int headerHeight = header->isHidden() ? 0 : header->sizeHint().height();
    // Example: 10 rows with a section size of 20 give 11 * 21 = 231 pixels, before the two headers
    // and the margins are added.
    return (rows + 1) * (grid.verticalHeader()->defaultSectionSize() + 1) + headerHeight + panel.headerHeight()
           + margins;
}
