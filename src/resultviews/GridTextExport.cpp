/*
 * Builds plain text from whatever model a table view shows: every row the model reports, and the
 * visible columns in the order the header shows them. Each cell is either padded to its column's
 * widest text or separated by tabs. toClipboard only puts the result of text() on the application
 * clipboard.
 */
#include "resultviews/GridTextExport.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <vector>

namespace {

std::vector<int> visibleColumnsInViewOrder(const QTableView& grid)
{
    const QHeaderView* header = grid.horizontalHeader();
    std::vector<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        // logicalIndex maps a shown position to its model column, so moved columns come out where
        // the user sees them.
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns.push_back(logical);
    }
    return columns;
}

QString cell(const QAbstractItemModel& model, int row, int column)
{
    return model.index(row, column).data(Qt::DisplayRole).toString();
}

} // namespace

QString GridTextExport::text(const QTableView& grid, bool tabDelimited)
{
    const QAbstractItemModel* model = grid.model();
    if (!model)
        return {};
    const std::vector<int> columns = visibleColumnsInViewOrder(grid);
    const int rows = model->rowCount();

    std::vector<qsizetype> widths;
    for (int column : columns) {
        qsizetype width = model->headerData(column, Qt::Horizontal).toString().size();
        // Only aligned output needs widths, so only then is every cell read an extra time to
        // measure it.
        if (!tabDelimited) {
            for (int row = 0; row < rows; ++row)
                width = std::max(width, cell(*model, row, column).size());
        }
        widths.push_back(width);
    }

    QString text;
    auto appendLine = [&](auto textOf) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const QString value = textOf(columns[i]);
            if (tabDelimited) {
                text += value;
                // Tabs go only between cells, none after the last one.
                text += i + 1 < columns.size() ? QStringLiteral("\t") : QString();
            } else {
                // Example: with a width of 4, "ab" becomes "ab  " and then gets a blank;
                // leftJustified does not cut longer texts unless asked to.
                text += value.leftJustified(widths[i]);
                text += QLatin1Char(' ');
            }
        }
        text += QLatin1String("\r\n");
    };
    appendLine([&](int column) { return model->headerData(column, Qt::Horizontal).toString(); });
    for (int row = 0; row < rows; ++row)
        appendLine([&](int column) { return cell(*model, row, column); });
    return text;
}

void GridTextExport::toClipboard(const QTableView& grid, bool tabDelimited)
{
    QApplication::clipboard()->setText(text(grid, tabDelimited));
}
