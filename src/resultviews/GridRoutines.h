#pragma once

#include <QModelIndex>

class QAbstractItemView;
class QTableView;
class ResultTextView;
class TCollapsiblePanel;

// The n-th top-level node of a bound grid in node order, 1 being the first:
// its index in the first column, or an invalid index when there is no such
// node or it is hidden.
QModelIndex NodeAt(const QAbstractItemView* grid, int n);

// The standard grid look: report mode with grid lines, movable and resizable
// columns with sort glyphs and tooltips, single row selection with a focused
// cell, no editing. Gives the grid a node model (VirtualGridModel)
// when it has none.
void SetupGrid(QTableView* grid);

// The look of the read-only result text view: fixed-pitch "Courier New" at 10
// points, the colours of the palette, both scroll bars, no word wrap.
void SetupTextView(ResultTextView* view);

// The height a folding panel needs to show rows rows of its grid (0: the rows the grid has):
// one more row than asked for, each a default row height and a grid line, plus the grid's
// header, the panel's header and 14 pixels of margins.
int FitHeight(const TCollapsiblePanel& panel, const QTableView& grid, int rows);
