#pragma once

#include <QStringList>

class QTableView;

// Probes of the grids that several widget tests share.
namespace fixtures {

// The display texts of one column of a grid, top to bottom.
QStringList columnTexts(const QTableView& grid, int column);
// Clicks the middle of a column's header.
void clickHeader(QTableView& grid, int column);

} // namespace fixtures
