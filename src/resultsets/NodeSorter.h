#pragma once

#include <Qt>

#include <atomic>
#include <vector>

namespace dal {
class TVirtualTable;
}

// Sorts a grid's node order by one field of the bound table, whatever its kind.
// The table is never moved: the sort reorders record numbers. Keys are taken once
// per record, so a sort of a million rows costs one pass over the values plus the
// sort itself.
//
// Values compare as the engine orders them: texts of every kind (strings, Unicode
// strings, GUIDs, text and ntext) case-folded, by code points, as the dialect's
// default collation ignores case; integer kinds, bits and 64-bit integers as signed
// integers; floats and currency as doubles; exact numerics exactly by value, at any
// length; date-times by their time; binary values by their bytes. Nulls come first
// ascending and last descending. Records that compare equal keep their order, in
// both directions.
class NodeSorter
{
public:
    // A header click on `clicked`: the remembered column flips its direction; any other
    // column becomes the remembered one, ascending.
    static void applyHeaderClick(int clicked, int& column, bool& descending);
    static Qt::SortOrder sortOrder(bool descending) { return descending ? Qt::DescendingOrder : Qt::AscendingOrder; }
    // Thrown by sorted() when cancelled is set while it runs.
    struct Cancelled
    {
    };
    // The records of order, sorted by field. When cancelled (may be null) turns true, the
    // sort stops soon with Cancelled; another thread may set it.
    static std::vector<int> sorted(const dal::TVirtualTable& table, int field, const std::vector<int>& order,
                                   bool descending, const std::atomic<bool>* cancelled = nullptr);
};
