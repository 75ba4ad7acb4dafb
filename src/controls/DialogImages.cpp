/*
 * Draws every dialog picture with QPainter onto canvases from PictureCanvas. headerImage picks one
 * drawing routine per Header value and draws it on a 32-pixel square. copyGlyph draws a 16-pixel
 * glyph. splashPicture paints a gradient band, a database cylinder and two lines of text onto a
 * white pixmap of the requested size. The round header pictures share drawBadge, and prepare turns
 * on antialiasing for the header and splash pictures.
 */
#include "controls/DialogImages.h"

#include "controls/PictureCanvas.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// The same colour values as HeaderBand's light, dark and frame colours; here they make the splash
// band.
const QColor kFrameBlue(101, 147, 207);
const QColor kLightBlue(227, 239, 255);
const QColor kDarkBlue(175, 210, 255);
const QColor kInkBlue(31, 64, 122);

void prepare(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
}

QFont pixelFont(int pixels, bool bold)
{
    // Pixel sizes keep text at the same size inside these fixed-size pictures, whatever the
    // screen's point resolution.
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void drawBadge(QPainter& painter, const QColor& fill, const QString& mark)
{
    // A 27-pixel disc whose radial shading is lightest near (12, 10), up and left of centre, with
    // a rim 40% darker. The mark is bold 20-pixel white text centred on the disc, and an empty
    // mark leaves a plain disc for the caller to draw on.
    QRadialGradient shade(QPointF(12, 10), 22);
    shade.setColorAt(0, fill.lighter(150));
    shade.setColorAt(1, fill);
    painter.setPen(QPen(fill.darker(140), 1.5));
    painter.setBrush(shade);
    painter.drawEllipse(QRectF(2.5, 2.5, 27, 27));
    painter.setPen(Qt::white);
    painter.setFont(pixelFont(20, true));
    painter.drawText(QRectF(2, 2, 28, 28), Qt::AlignCenter, mark);
}

void drawError(QPainter& painter)
{
    drawBadge(painter, QColor(204, 36, 36), QString());
    // A white cross from (11, 11) to (21, 21) and from (21, 11) to (11, 21), with round ends, over
    // a plain red badge.
    painter.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(11, 11), QPointF(21, 21));
    painter.drawLine(QPointF(21, 11), QPointF(11, 21));
}

void drawWarning(QPainter& painter)
{
    QPainterPath triangle;
    triangle.moveTo(16, 2.5);
    triangle.lineTo(30, 28.5);
    triangle.lineTo(2, 28.5);
    triangle.closeSubpath();
    QLinearGradient shade(0, 2, 0, 29);
    shade.setColorAt(0, QColor(255, 222, 89));
    shade.setColorAt(1, QColor(240, 176, 0));
    painter.setPen(QPen(QColor(176, 120, 0), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(shade);
    painter.drawPath(triangle);
    // The exclamation mark: a bar from y 11 to 19 and a point at y 24, both in the 3-pixel
    // round-capped pen.
    painter.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(16, 11), QPointF(16, 19));
    painter.drawPoint(QPointF(16, 24));
}

void drawSaveScript(QPainter& painter)
{
    painter.setPen(QPen(QColor(30, 58, 110), 1.5));
    painter.setBrush(QColor(58, 104, 178));
    painter.drawRoundedRect(QRectF(3.5, 3.5, 25, 25), 2, 2);
    painter.setPen(Qt::NoPen);
    // A white label near the top with three ruled lines at y 7, 9 and 11, then a grey plate with a
    // blue slot near the bottom.
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(8, 4.5, 16, 10));
    painter.setPen(QPen(QColor(150, 170, 200), 1));
    for (int y = 7; y <= 12; y += 2)
        painter.drawLine(QPointF(10, y), QPointF(22, y));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 206, 214));
    painter.drawRect(QRectF(10, 19, 12, 9));
    painter.setBrush(QColor(58, 104, 178));
    painter.drawRect(QRectF(18, 20.5, 2.5, 6));
}

void drawDatabase(QPainter& painter)
{
    PictureCanvas::drawCylinder(painter, QRectF(5.5, 2.5, 21, 27), QColor(70, 120, 200));
}

void drawUpdate(QPainter& painter)
{
    drawBadge(painter, QColor(46, 150, 72), QString());
    // A downward arrow: a shaft from y 8 to 22 and a head whose two strokes meet at the shaft's
    // lower end.
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(16, 8), QPointF(16, 22));
    painter.drawPolyline(QList<QPointF>{{10, 16}, {16, 22}, {22, 16}});
}

} // namespace

QPixmap DialogImages::headerImage(Header image)
{
    QPixmap pixmap = PictureCanvas::blank(kHeaderImageSize, kHeaderImageSize);
    QPainter painter(&pixmap);
    prepare(painter);
    // Each of the seven Header values has a case, and there is no default, so a value outside the
    // enum returns the canvas undrawn.
    switch (image) {
    case Header::Error: drawError(painter); break;
    case Header::Warning: drawWarning(painter); break;
    case Header::Information: drawBadge(painter, QColor(40, 110, 200), QStringLiteral("i")); break;
    case Header::Question: drawBadge(painter, QColor(40, 110, 200), QStringLiteral("?")); break;
    case Header::SaveScript: drawSaveScript(painter); break;
    case Header::Database: drawDatabase(painter); break;
    case Header::Update: drawUpdate(painter); break;
    }
    return pixmap;
}

QPixmap DialogImages::copyGlyph()
{
    QPixmap pixmap = PictureCanvas::blank(16, 16);
    QPainter painter(&pixmap);
    painter.setPen(QColor(80, 80, 80));
    painter.setBrush(Qt::white);
    // The second sheet is drawn later, four pixels right and three down, so it covers part of the
    // first; the grey lines at y 7, 9 and 11 fall on it.
    painter.drawRect(1, 1, 9, 11);
    painter.drawRect(5, 4, 9, 11);
    painter.setPen(QColor(150, 150, 150));
    for (int y = 7; y <= 12; y += 2)
        painter.drawLine(7, y, 12, y);
    return pixmap;
}

QPixmap DialogImages::splashPicture(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    prepare(painter);

    // The band fills the top 150 pixels across the full width, and a frame-blue line runs along
    // its lower edge at y 150.
    const int bandHeight = 150;
    QLinearGradient band(0, 0, 0, bandHeight);
    band.setColorAt(0, kLightBlue);
    band.setColorAt(1, kDarkBlue);
    painter.fillRect(QRect(0, 0, size.width(), bandHeight), band);
    painter.setPen(kFrameBlue);
    painter.drawLine(0, bandHeight, size.width(), bandHeight);

    PictureCanvas::drawCylinder(painter, QRectF(24.5, 34.5, 56, 76), QColor(70, 120, 200));

    painter.setPen(kInkBlue);
    painter.setFont(pixelFont(48, true));
    // Title and subtitle start right of the cylinder, at x 100 and 102, and end 10 pixels short of
    // the right edge.
    painter.drawText(QRect(100, 28, size.width() - 110, 60), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Tessaly"));
    painter.setFont(pixelFont(16, false));
    painter.drawText(QRect(102, 92, size.width() - 110, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("SQL query tool for SQL Server Compact databases"));
    return pixmap;
}
