/*
 * Draws the SQL window's 16-pixel toolbar images from small shape helpers. drawImage picks the
 * helpers for an index, some stacking two: a disk with a pencil, a page with an arrow.
 * toolbarImage draws each image twice, plain and over a translucent white rounded backdrop for the
 * hot state, and gives an empty icon for any index hasImage does not list.
 */
#include "controls/TSQLWindowImages.h"

#include "controls/PictureCanvas.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int ImageSize = 16;

void drawPage(QPainter& painter)
{
    QPainterPath page;
    // The page outline cuts off the top right corner; the two lines after it draw the fold.
    page.moveTo(3, 1);
    page.lineTo(10, 1);
    page.lineTo(13, 4);
    page.lineTo(13, 15);
    page.lineTo(3, 15);
    page.closeSubpath();
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(Qt::white);
    painter.drawPath(page);
    painter.drawLine(QPointF(10, 1), QPointF(10, 4));
    painter.drawLine(QPointF(10, 4), QPointF(13, 4));
}

void drawFolder(QPainter& painter)
{
    painter.setPen(QPen(QColor(150, 110, 20), 1));
    painter.setBrush(QColor(240, 200, 80));
    // Half-pixel positions put the 1-pixel outlines on whole pixels, so they stay sharp under
    // antialiasing.
    painter.drawRect(QRectF(1.5, 4.5, 13, 10));
    painter.drawRect(QRectF(1.5, 2.5, 5, 2));
}

void drawDisk(QPainter& painter)
{
    painter.setPen(QPen(QColor(30, 60, 120), 1));
    painter.setBrush(QColor(70, 110, 190));
    painter.drawRect(QRectF(1.5, 1.5, 13, 13));
    painter.setBrush(Qt::white);
    // The white label sits at the top of the disk and the grey shutter at its bottom.
    painter.drawRect(QRectF(4.5, 1.5, 7, 5));
    painter.setBrush(QColor(200, 200, 200));
    painter.drawRect(QRectF(4.5, 9.5, 7, 5));
}

void drawPencil(QPainter& painter)
{
    painter.setPen(QPen(QColor(200, 120, 20), 2.5, Qt::SolidLine, Qt::RoundCap));
    // Drawn over the disk for Save As, across its lower right corner.
    painter.drawLine(QPointF(9, 13), QPointF(15, 7));
}

void drawMagnifier(QPainter& painter)
{
    painter.setPen(QPen(QColor(60, 60, 60), 2, Qt::SolidLine, Qt::RoundCap));
    // The handle is drawn before the lens, whose fill then covers the handle's inner end.
    painter.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    painter.setPen(QPen(QColor(60, 60, 60), 1.5));
    painter.setBrush(QColor(200, 230, 255));
    painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
}

void drawPlay(QPainter& painter)
{
    QPainterPath play;
    play.moveTo(4, 2);
    play.lineTo(14, 8);
    play.lineTo(4, 14);
    play.closeSubpath();
    painter.setPen(QPen(QColor(20, 110, 30), 1));
    painter.setBrush(QColor(50, 170, 60));
    painter.drawPath(play);
}

void drawStop(QPainter& painter)
{
    painter.setPen(QPen(QColor(140, 20, 20), 1));
    painter.setBrush(QColor(210, 50, 50));
    painter.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
}

// A green arrow leaving the page to the right.
void drawArrow(QPainter& painter)
{
    painter.setPen(QPen(QColor(40, 140, 60), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(7, 10), QPointF(14, 10));
    // The arrow head's tip meets the shaft's end at (14, 10).
    painter.drawPolyline(QList<QPointF>{{11, 7}, {14, 10}, {11, 13}});
}

bool hasImage(int index)
{
    // Only these eight of the 15 indices have pictures; any other, such as 0 or 3, gives an empty
    // icon.
    switch (index) {
    case TSQLWindowImages::New:
    case TSQLWindowImages::Open:
    case TSQLWindowImages::Save:
    case TSQLWindowImages::SaveAs:
    case TSQLWindowImages::Export:
    case TSQLWindowImages::Search:
    case TSQLWindowImages::Execute:
    case TSQLWindowImages::Cancel:
        return true;
    default:
        return false;
    }
}

void drawImage(QPainter& painter, int index)
{
    // Each index here must also appear in hasImage, or toolbarImage returns an empty icon before
    // drawing it.
    switch (index) {
    case TSQLWindowImages::New:
        drawPage(painter);
        break;
    case TSQLWindowImages::Open:
        drawFolder(painter);
        break;
    case TSQLWindowImages::Save:
        drawDisk(painter);
        break;
    case TSQLWindowImages::SaveAs:
        drawDisk(painter);
        drawPencil(painter);
        break;
    case TSQLWindowImages::Search:
        drawMagnifier(painter);
        break;
    case TSQLWindowImages::Export:
        drawPage(painter);
        drawArrow(painter);
        break;
    case TSQLWindowImages::Execute:
        drawPlay(painter);
        break;
    case TSQLWindowImages::Cancel:
        drawStop(painter);
        break;
    default:
        break;
    }
}

QPixmap drawnPixmap(int index, bool hot)
{
    QPixmap pixmap = PictureCanvas::blank(ImageSize, ImageSize);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hot) {
        painter.setPen(Qt::NoPen);
        // Alpha 90 of 255 gives the hot image a faint light rounded square behind the shape.
        painter.setBrush(QColor(255, 255, 255, 90));
        painter.drawRoundedRect(QRectF(0, 0, ImageSize, ImageSize), 3, 3);
    }
    drawImage(painter, index);
    return pixmap;
}

} // namespace

QIcon TSQLWindowImages::toolbarImage(int index)
{
    if (!hasImage(index))
        return {};
    QIcon icon;
    icon.addPixmap(drawnPixmap(index, false), QIcon::Normal);
    // QIcon uses the Active form while the user interacts with the button, such as on hover.
    icon.addPixmap(drawnPixmap(index, true), QIcon::Active);
    return icon;
}
