/*
 * Draws the main window's connect and close pictures at 48 pixels and the two 16-pixel tab images,
 * each antialiased on a transparent canvas. The database pictures reuse the shared cylinder and
 * add a badge or play sign over it.
 */
#include "controls/TProgramPictures.h"

#include "controls/PictureCanvas.h"

#include <QPainter>
#include <QPainterPath>

QPixmap TProgramPictures::connectPicture()
{
    QPixmap pixmap = PictureCanvas::blank(48, 48);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The cylinder fills the left part; the green badge from 26 to 46 overlaps its lower right.
    PictureCanvas::drawCylinder(painter, QRectF(6, 4, 28, 38), QColor(70, 130, 200));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 160, 60));
    painter.drawEllipse(QRectF(26, 26, 20, 20));
    painter.setBrush(Qt::white);
    // The two white bars cross at the badge centre, (36, 36): 34 + 4 / 2 across and 30 + 12 / 2
    // down.
    painter.drawRect(QRectF(34, 30, 4, 12));
    painter.drawRect(QRectF(30, 34, 12, 4));
    return pixmap;
}

QPixmap TProgramPictures::closePicture()
{
    QPixmap pixmap = PictureCanvas::blank(48, 48);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(150, 20, 20), 1.5));
    painter.setBrush(QColor(210, 50, 50));
    painter.drawEllipse(QRectF(5, 5, 38, 38));
    painter.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    // Round caps on a 5-pixel pen draw the cross, whose arms run from 17 to 31, 7 pixels either
    // side of the circle's centre at 24.
    painter.drawLine(QPointF(17, 17), QPointF(31, 31));
    painter.drawLine(QPointF(31, 17), QPointF(17, 31));
    return pixmap;
}

QIcon TProgramPictures::idleTabImage()
{
    QPixmap pixmap = PictureCanvas::blank(16, 16);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    PictureCanvas::drawCylinder(painter, QRectF(2, 1, 12, 14), QColor(70, 130, 200));
    return QIcon(pixmap);
}

QIcon TProgramPictures::runningTabImage()
{
    QPixmap pixmap = PictureCanvas::blank(16, 16);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The cylinder is narrower and placed left so the play triangle, from x 8 to 15, fits over its
    // right side.
    PictureCanvas::drawCylinder(painter, QRectF(1, 1, 10, 13), QColor(70, 130, 200));
    QPainterPath play;
    play.moveTo(8, 6);
    play.lineTo(15, 10.5);
    play.lineTo(8, 15);
    play.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 160, 60));
    painter.drawPath(play);
    return QIcon(pixmap);
}
