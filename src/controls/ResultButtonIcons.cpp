/*
 * Draws the result view's 16-pixel header button icons: a grid, a text page and a crossed-out
 * funnel. drawnIcon gives each icon a blank canvas and a painter, runs the icon's drawing lambda
 * on that painter, and wraps the finished pixmap in an icon.
 */
#include "controls/ResultButtonIcons.h"

#include "controls/PictureCanvas.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr int iconSize = 16;

template <typename Draw>
QIcon drawnIcon(Draw draw)
{
    QPixmap pixmap = PictureCanvas::blank(iconSize, iconSize);
    QPainter painter(&pixmap);
    draw(painter);
    // The painter is ended before the pixmap is copied into the icon, so the icon holds the
    // finished drawing.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

QIcon ResultButtonIcons::grid()
{
    return drawnIcon([](QPainter& painter) {
        // A blue header row across the top sits above a white body; the grid lines are drawn over
        // both.
        painter.fillRect(2, 2, 12, 3, QColor(70, 110, 170));
        painter.fillRect(2, 5, 12, 9, Qt::white);
        painter.setPen(QColor(90, 90, 90));
        // With a one-pixel pen, drawRect covers width + 1 pixels, so 11 x 11 outlines the area
        // from 2 to 13, matching the 12-pixel fills.
        painter.drawRect(2, 2, 11, 11);
        for (int y : {5, 8, 11})
            painter.drawLine(2, y, 13, y);
        for (int x : {6, 10})
            painter.drawLine(x, 2, x, 13);
    });
}

QIcon ResultButtonIcons::text()
{
    return drawnIcon([](QPainter& painter) {
        painter.fillRect(2, 1, 12, 14, Qt::white);
        painter.setPen(QColor(90, 90, 90));
        painter.drawRect(2, 1, 11, 13);
        painter.setPen(QColor(30, 30, 30));
        for (int y : {4, 7, 10})
            painter.drawLine(4, y, y == 7 ? 9 : 11, y);
    });
}

QIcon ResultButtonIcons::displayAll()
{
    return drawnIcon([](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(60, 60, 60), 1.2));
        painter.setBrush(QColor(250, 220, 90));
        const QPointF funnel[] = {{2, 3}, {14, 3}, {9.5, 8.5}, {9.5, 13}, {6.5, 14}, {6.5, 8.5}};
        painter.drawPolygon(funnel, 6);
        painter.setPen(QPen(QColor(200, 30, 30), 2));
        // The red stroke runs corner to corner across the funnel.
        painter.drawLine(QPointF(3, 14), QPointF(14, 3));
    });
}
