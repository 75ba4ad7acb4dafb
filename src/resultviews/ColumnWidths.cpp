/*
 * Sets grid column widths for a VirtualGridModel, either measured from every cell's text (autoFit)
 * or estimated from the field definitions (setEstimated). Both do nothing when the grid has a
 * model of another type. autoFit never makes a column narrower than its header's size hint.
 * setEstimated measures in widths of 'X' and leaves alone any column whose tag names no field of
 * the table.
 */
#include "resultviews/ColumnWidths.h"

#include "resultsets/LocaleFormats.h"
#include "resultviews/VirtualGridModel.h"
#include "table/TVirtualTable.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace {

// Space a cell needs beside its text, as the grid's own delegate lays a cell out: measured
// on one real cell, so margins and the style's padding count; then the grid line, and two
// pixels for text whose fractional width rounds down, which would otherwise be elided.
int cellPadding(const QTableView& grid, const VirtualGridModel& model)
{
    // With no cell to measure there is no padding at all, not even for the grid line.
    if (model.rowCount() == 0 || model.columnCount() == 0)
        return 0;
    const QFontMetrics metrics(grid.font());
    const int measured = grid.sizeHintForIndex(model.index(0, 0)).width();
    constexpr int GridLineAndRounding = 3;
    // max(0, ...) keeps the padding from going negative when the size hint is narrower than the
    // text's advance.
    return std::max(0, measured - metrics.horizontalAdvance(model.cellText(0, 0))) + GridLineAndRounding;
}

} // namespace

void ColumnWidths::autoFit(QTableView& grid)
{
    const auto* model = qobject_cast<const VirtualGridModel*>(grid.model());
    if (!model)
        return;
    const QFontMetrics metrics(grid.font());
    const int padding = cellPadding(grid, *model);
    QHeaderView* header = grid.horizontalHeader();
    for (int column = 0; column < model->columnCount(); ++column) {
        int width = header->sectionSizeHint(column);
        // Every row is measured, so the cost grows with rows times columns.
        for (int row = 0; row < model->rowCount(); ++row)
            width = std::max(width, metrics.horizontalAdvance(model->cellText(row, column)) + padding);
        header->resizeSection(column, width);
    }
}

int ColumnWidths::estimatedWidth(const dal::FieldDef& field, int xWidth, int dateTimeLength)
{
    int width = 0;
    if (field.isStringField())
        width = field.size < 50 ? (field.size + 2) * xWidth : ((field.size + 2) * xWidth) / 2;
    else if (field.isIntegerField())
        width = 10 * xWidth;
    else if (field.isFloatField() || field.isLargeIntField())
        width = 14 * xWidth;
    else if (field.isDateTimeField())
        width = dateTimeLength * xWidth;
    // A column is never narrower than its name plus two X widths; types not listed above get only
    // this width.
    return std::max(width, int(field.name.size() + 2) * xWidth);
}

void ColumnWidths::setEstimated(QTableView& grid, const dal::TVirtualTable& table)
{
    const auto* model = qobject_cast<const VirtualGridModel*>(grid.model());
    if (!model)
        return;
    const int xWidth = QFontMetrics(grid.font()).horizontalAdvance(QLatin1Char('X'));
    const int dateTimeLength = LocaleFormats::longestDateTimeLength();
    for (int column = 0; column < model->columnCount(); ++column) {
        const int tag = model->columnTag(column);
        if (tag >= 0 && tag < table.fieldCount())
            grid.horizontalHeader()->resizeSection(column,
                                                   estimatedWidth(table.fieldDef(tag), xWidth, dateTimeLength));
    }
}
