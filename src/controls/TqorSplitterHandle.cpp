#include "controls/TqorSplitterHandle.h"

#include "controls/TqorSplitterEx.h"
#include "core/Translation.h"

#include <QPainter>

namespace {

const QColor kGripGrey(128, 128, 128);

} // namespace

TqorSplitterHandle::TqorSplitterHandle(Qt::Orientation orientation, TqorSplitterEx* parent)
    : QSplitterHandle(orientation, parent)
    , m_splitter(parent)
{
    setAccessibleName(tr_("Splitter"));
}

QList<int> TqorSplitterHandle::gripSquareStarts(int length)
{
    const int start = length / 2 - kGripLength / 2;
    const int end = start + kGripLength;
    QList<int> starts;
    for (int position = start; position + kSquareSize < end; position += kGripStep)
        starts.append(position);
    return starts;
}

// A splitter that sets its areas side by side (horizontal orientation) has upright
// handles: the long side is the height and the grip runs down at x = 1. Handles
// between stacked areas lie flat and the grip runs across at y = 1.
void TqorSplitterHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_splitter->color());
    const bool upright = orientation() == Qt::Horizontal;
    const int length = upright ? height() : width();
    for (int position : gripSquareStarts(length)) {
        const QPoint corner = upright ? QPoint(1, position) : QPoint(position, 1);
        painter.fillRect(QRect(corner, QSize(kSquareSize, kSquareSize)), kGripGrey);
        painter.setPen(Qt::white);
        painter.drawPoint(corner);
    }
}
