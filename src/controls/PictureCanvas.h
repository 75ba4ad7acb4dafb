#pragma once

#include <QPixmap>

class QColor;
class QPainter;
class QRectF;

// What the program's drawn pictures (DialogImages, TProgramPictures, TSQLWindowImages,
// ResultButtonIcons) share: the transparent canvas they are drawn on and the database
// cylinder several of them show.
namespace PictureCanvas {

// A fully transparent pixmap to draw on.
QPixmap blank(int width, int height);

// A database cylinder filling the box, shaded from the colour.
void drawCylinder(QPainter& painter, const QRectF& box, const QColor& colour);

} // namespace PictureCanvas
