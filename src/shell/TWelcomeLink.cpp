/*
 * Draws a focusable text link and turns a mouse release inside it, or Enter, Return or Space, into
 * its activated signal. Hover and focus events only change state and request a repaint, and
 * paintEvent reads that state to choose the colour, the underline and the dotted frame.
 */
#include "shell/TWelcomeLink.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TWelcomeLink::TWelcomeLink(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text);
    // The widget takes its fixed sizeHint at once; the main window only moves it and never sizes
    // it.
    resize(sizeHint());
}

void TWelcomeLink::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(rect(), palette().window());
    QFont linkFont = font();
    linkFont.setUnderline(m_hovered);
    painter.setFont(linkFont);
    painter.setPen(m_hovered ? QColor(0, 0, 255) : QColor(0, 0, 0));
    QRect textBounds;
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, m_text, &textBounds);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        // The frame is the drawn text's box, widened 2 pixels to the left and clipped to the
        // widget less one pixel on the right and bottom, so that the 1-pixel pen stays inside.
        painter.drawRect(textBounds.adjusted(-2, 0, 1, -1).intersected(rect().adjusted(0, 0, -1, -1)));
    }
}

void TWelcomeLink::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void TWelcomeLink::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void TWelcomeLink::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the widget does nothing, so dragging off the link after pressing cancels
    // the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT activated();
}

void TWelcomeLink::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Q_EMIT activated();
        break;
    default:
        // Other keys go to the base class, which ignores them so that they can travel on to the
        // parent.
        QWidget::keyPressEvent(event);
    }
}

void TWelcomeLink::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Repaints so that the focus frame appears; focusOutEvent does the same to remove it.
    update();
}

void TWelcomeLink::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}
