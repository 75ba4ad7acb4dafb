#include "controls/TqorSplitterEx.h"

#include "controls/TqorSplitterHandle.h"

TqorSplitterEx::TqorSplitterEx(QWidget* parent)
    : TqorSplitterEx(Qt::Horizontal, parent)
{
}

TqorSplitterEx::TqorSplitterEx(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
    setHandleWidth(kHandleThickness);
    connect(this, &QSplitter::splitterMoved, this, &TqorSplitterEx::repaintHandles);
}

QColor TqorSplitterEx::color() const
{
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
