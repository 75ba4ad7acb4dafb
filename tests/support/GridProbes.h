#pragma once

#include <QStringList>

class QTableView;

// Probes of the grids that several widget tests share.
namespace fixtures {

// The display texts of one column of a grid, top to bottom.
QStringList columnTexts(const QTableView& grid, int column);
// Clicks the middle of a column's header. A result grid sorts on a worker with a busy
// cursor over its rows; unless told not to, the click waits until that cursor is gone
// (the sorted order is in), at most a few seconds.
enum class SortWait { UntilSorted, No };
void clickHeader(QTableView& grid, int column, SortWait wait = SortWait::UntilSorted);
// Whether the grid shows the busy cursor of a sort in progress.
bool isSorting(const QTableView& grid);

} // namespace fixtures
