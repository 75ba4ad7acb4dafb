#pragma once

class QTableView;

namespace dal {
class TVirtualTable;
struct FieldDef;
} // namespace dal

// Column widths of bound grids: fitted to every cell's text, or estimated from
// the field definitions when measuring would take too long.
class ColumnWidths
{
public:
    // From this many rows on, a result grid gets estimated widths.
    static constexpr int estimateFromRows = 10000;

    // Sets every column as wide as its widest cell text or caption.
    static void autoFit(QTableView& grid);
    // Sets every column to its estimated width; the columns' tags index the
    // table's fields.
    static void setEstimated(QTableView& grid, const dal::TVirtualTable& table);
    // xWidth: width of "X" in the grid's font; dateTimeLength: characters of
    // the longest date-time text of the locale.
    static int estimatedWidth(const dal::FieldDef& field, int xWidth, int dateTimeLength);
};
