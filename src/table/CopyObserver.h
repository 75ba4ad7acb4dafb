#pragma once

#include <functional>

namespace dal {

// Follows a copy into a TVirtualTable (TVirtualTable::copyFrom) for a reader of
// the table on another thread. Called on the copying thread.
//
// The copy hands rows out in steps: recordCount() grows by whole chunks (a
// multiple of 64 rows, see TableColumn::rowsPerNullWord) while rows arrive,
// with release ordering; rows below it are complete and never move. A change
// to rows or field definitions that were handed out already (a field turned to
// text because a later value did not fit its kind, a field's final size) runs
// inside exclusively(), which must keep every reader out while it runs: a
// reader reads the table only while holding what exclusively() takes.
class CopyObserver
{
public:
    virtual ~CopyObserver() = default;
    // Rows 0 .. rows-1 have arrived; recordCount() says so already.
    virtual void rowsArrived(int rows) = 0;
    // Runs change while no reader reads the table.
    virtual void exclusively(const std::function<void()>& change) = 0;
};

} // namespace dal
