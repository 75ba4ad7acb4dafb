/*
 * Reads a grid's column texts from its model and clicks the centre of a header section. It detects
 * a sort in progress by the viewport's busy cursor.
 */
#include "GridProbes.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>

namespace fixtures {

QStringList columnTexts(const QTableView& grid, int column)
{
    QStringList texts;
    for (int row = 0; row < grid.model()->rowCount(); ++row)
        texts << grid.model()->index(row, column).data().toString();
    return texts;
}

void clickHeader(QTableView& grid, int column, SortWait wait)
{
    QHeaderView* header = grid.horizontalHeader();
    const QPoint point(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
    // Waits at most 10 seconds; on timeout the click still returns, possibly mid-sort.
    if (wait == SortWait::UntilSorted)
        QTest::qWaitFor([&grid] { return !isSorting(grid); }, 10000);
}

bool isSorting(const QTableView& grid)
{
    // cursor() alone can report an inherited cursor, so the attribute shows that one was set on
    // the viewport itself.
    return grid.viewport()->testAttribute(Qt::WA_SetCursor) && grid.viewport()->cursor().shape() == Qt::BusyCursor;
}

} // namespace fixtures
