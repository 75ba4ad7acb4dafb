/*
 * Draws each cell through the base delegate with the focus state cleared, then draws its own
 * two-pixel frame around the focused cell.
 */
#include "resultviews/FocusedCellDelegate.h"

#include <QPainter>

void FocusedCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell(option);
    cell.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, cell, index);
    if (!option.state.testFlag(QStyle::State_HasFocus))
        return;
    constexpr int frameWidth = 2;
    // On a selected row the frame takes the highlighted-text colour, elsewhere the highlight
    // colour, so it contrasts with the cell's fill.
    const QPalette::ColorRole frameRole =
        option.state.testFlag(QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Highlight;
    painter->save();
    painter->setPen(QPen(option.palette.color(frameRole), frameWidth));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
    painter->restore();
}
