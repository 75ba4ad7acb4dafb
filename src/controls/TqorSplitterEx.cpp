/*
 * Implements a splitter whose handles are TqorSplitterHandle objects, repainted when the colour
 * changes or a handle moves. With two panes it can hold one pane at a remembered size.
 * keepPaneSize stores the pane index, its size and the other pane's wanted size. applyKeptSize
 * divides the space again on every show and resize, and a drag updates the remembered size.
 */
#include "controls/TqorSplitterEx.h"

#include "controls/TqorSplitterHandle.h"

#include <algorithm>

TqorSplitterEx::TqorSplitterEx(QWidget* parent)
    : TqorSplitterEx(Qt::Horizontal, parent)
{
}

TqorSplitterEx::TqorSplitterEx(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
    setHandleWidth(kHandleThickness);
    connect(this, &QSplitter::splitterMoved, this, &TqorSplitterEx::repaintHandles);
    // Both slots run on each move, in connection order: handles repaint, then the dragged size
    // becomes the kept one.
    connect(this, &QSplitter::splitterMoved, this, &TqorSplitterEx::keepDraggedSize);
}

QColor TqorSplitterEx::color() const
{
    // An invalid colour, as after default construction, means the palette's button colour is used.
    return m_colour.isValid() ? m_colour : palette().color(QPalette::Button);
}

void TqorSplitterEx::setColor(const QColor& colour)
{
    m_colour = colour;
    repaintHandles();
}

QSplitterHandle* TqorSplitterEx::createHandle()
{
    return new TqorSplitterHandle(orientation(), this);
}

void TqorSplitterEx::repaintHandles()
{
    for (int index = 0; index < count(); ++index)
        handle(index)->update();
}

void TqorSplitterEx::keepPaneSize(int index, int size, int otherWanted)
{
    m_keptIndex = index;
    m_keptSize = size;
    m_otherWanted = otherWanted;
    applyKeptSize();
}

int TqorSplitterEx::fittedPaneSize(int kept, int total, int otherWanted)
{
    if (total <= 0)
        return 0;
    if (kept + otherWanted <= total)
        return kept;
    // Example: kept 300, otherWanted 200 and total 400 give 400 * 300 / 500 = 240 for the kept
    // pane and 160 for the other. The qint64 product cannot overflow, and max keeps the divisor at
    // least 1.
    return int(qint64(total) * kept / std::max(kept + otherWanted, 1));
}

void TqorSplitterEx::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    applyKeptSize();
}

void TqorSplitterEx::showEvent(QShowEvent* event)
{
    QSplitter::showEvent(event);
    applyKeptSize();
}

// Sizes of hidden panes or of a splitter never shown mean nothing; the kept size waits
// for the next resize or show.
void TqorSplitterEx::applyKeptSize()
{
    if (m_keptIndex < 0 || count() != 2 || !isVisible() || widget(0)->isHidden() || widget(1)->isHidden())
        return;
    // The handle width is subtracted, so the two pane sizes plus the handle fill the splitter.
    const int total = (orientation() == Qt::Horizontal ? width() : height()) - handleWidth();
    const int kept = fittedPaneSize(m_keptSize, total, m_otherWanted);
    // The other pane takes whatever remains of total.
    setSizes(m_keptIndex == 0 ? QList<int>{kept, total - kept} : QList<int>{total - kept, kept});
}

void TqorSplitterEx::keepDraggedSize()
{
    if (m_keptIndex >= 0)
        m_keptSize = sizes().value(m_keptIndex);
}
