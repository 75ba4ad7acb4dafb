/*
 * Supplies the transparent canvas and the shaded database cylinder that the program's drawn
 * pictures share. Callers draw on the blank pixmap with their own painter and pass that painter to
 * drawCylinder.
 */
#include "controls/PictureCanvas.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace PictureCanvas {

QPixmap blank(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void drawCylinder(QPainter& painter, const QRectF& box, const QColor& colour)
{
    // Each end cap is an ellipse a quarter of the box high, so a 28 x 38 box gets caps 9.5 pixels
    // high.
    const qreal capHeight = box.height() / 4;
    const QRectF top(box.left(), box.top(), box.width(), capHeight);
    const QRectF bottom(box.left(), box.bottom() - capHeight, box.width(), capHeight);
    QLinearGradient side(box.left(), 0, box.right(), 0);
    side.setColorAt(0, colour.darker(120));
    side.setColorAt(0.4, colour.lighter(140));
    side.setColorAt(1, colour.darker(130));
    QPainterPath body;
    // The outline starts halfway down the top cap, runs down the left side, sweeps the lower half
    // of the bottom ellipse, climbs the right side, then curves back along the top ellipse's lower
    // half.
    body.moveTo(top.topLeft() + QPointF(0, capHeight / 2));
    body.lineTo(bottom.topLeft() + QPointF(0, capHeight / 2));
    body.arcTo(bottom, 180, 180);
    body.lineTo(top.topRight() + QPointF(0, capHeight / 2));
    body.arcTo(top, 0, -180);
    painter.setPen(QPen(colour.darker(170), 1.2));
    painter.setBrush(side);
    painter.drawPath(body);
    // The lid is filled last, so the whole top ellipse covers the body's upper edge.
    painter.setBrush(colour.lighter(160));
    painter.drawEllipse(top);
}

} // namespace PictureCanvas
