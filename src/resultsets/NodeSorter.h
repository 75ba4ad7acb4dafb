#pragma once

#include "resultsets/GridKind.h"

#include <Qt>

#include <atomic>
#include <vector>

namespace dal {
class TVirtualTable;
struct FieldDef;
} // namespace dal

// Sorts a grid's node order by one field of the bound table. The table is never
// moved: the sort reorders record numbers. Keys are taken once per record, so a
// sort of a million rows costs one pass over the values plus the sort itself.
//
// Comparisons by field kind: Unicode strings case-insensitively (case-folded,
// by code points); other strings (GUIDs too) case-sensitively by the user's
// locale; integer kinds and 64-bit integers as signed integers; floats and
// currency as doubles; date-times by their value (generic grids only). Nulls
// compare as the value their field gives for null: 0, the empty text, or
// 1899-12-30 00:00 for date-times. Records that compare equal keep their order,
// in both directions.
class NodeSorter
{
public:
    // Whether a header click on a column of that field sorts.
    static bool isSortable(const dal::FieldDef& field, GridKind kind);
    // A header click on `clicked`: the remembered column flips its direction; any other
    // column becomes the remembered one, ascending.
    static void applyHeaderClick(int clicked, int& column, bool& descending);
    static Qt::SortOrder sortOrder(bool descending) { return descending ? Qt::DescendingOrder : Qt::AscendingOrder; }
    // Thrown by sorted() when cancelled is set while it runs.
    struct Cancelled
    {
    };
    // The records of order, sorted by field. A field that is not sortable
    // leaves the order as it is. When cancelled (may be null) turns true, the
    // sort stops soon with Cancelled; another thread may set it.
    static std::vector<int> sorted(const dal::TVirtualTable& table, int field, const std::vector<int>& order,
                                   bool descending, const std::atomic<bool>* cancelled = nullptr);
};
