#pragma once

#include <QString>

class QTableView;

// A grid as plain text, columns in the order the user sees them and only the
// visible rows: aligned (every column padded to its widest text, one blank
// between columns) or tab-delimited, each line ending in CR LF, the captions
// first.
class GridTextExport
{
public:
    static QString text(const QTableView& grid, bool tabDelimited);
    static void toClipboard(const QTableView& grid, bool tabDelimited);
};
