#pragma once

#include <QStyledItemDelegate>

// Paints the cells of a grid that selects whole rows and frames its focused cell in a
// colour that stands out on the row's selection colour, where the style's dotted focus
// frame all but disappears.
class FocusedCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
