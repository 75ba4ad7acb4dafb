/*
 * Keeps an RGB32 image the size of the widget as the band's only content. drawBand and drawText
 * paint into the image, and paintEvent copies the exposed rectangle to the screen; the
 * opaque-paint attribute lets it skip clearing the background first. Every draw first refits the
 * image, and a size change replaces it with white, so the drawing has to be repeated after a
 * resize.
 */
#include "controls/HeaderBand.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

const QColor HeaderBand::kLightColour(227, 239, 255);
const QColor HeaderBand::kDarkColour(175, 210, 255);
const QColor HeaderBand::kFrameColour(101, 147, 207);

namespace {

int blendChannel(int light, int dark, double t)
{
    return static_cast<int>(std::lround(t * dark + (1.0 - t) * light));
}

} // namespace

HeaderBand::HeaderBand(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The image exists from construction, so paintEvent has something to copy before any drawing.
    fitBitmapToControl();
}

QColor HeaderBand::rowColour(int y, int height)
{
    // t runs from 0 at the top toward 1 at the bottom. For a 20-pixel band, row 10 gives t = 0.5
    // and a red channel of lround(0.5 * 175 + 0.5 * 227) = 201.
    const double t = static_cast<double>(y) / height;
    return QColor(blendChannel(kLightColour.red(), kDarkColour.red(), t),
                  blendChannel(kLightColour.green(), kDarkColour.green(), t),
                  blendChannel(kLightColour.blue(), kDarkColour.blue(), t));
}

void HeaderBand::drawBand()
{
    fitBitmapToControl();
    const int width = m_bitmap.width();
    const int height = m_bitmap.height();
    // Rows 0 and 1 and column 1 keep what the image held. The frame below then covers row 0 and
    // columns 0 and width - 1, and the bottom edge gets no frame.
    for (int y = 2; y <= height - 1; ++y) {
        const QRgb colour = rowColour(y, height).rgb();
        for (int x = 2; x <= width - 1; ++x)
            m_bitmap.setPixel(x, y, colour);
    }
    const QRgb frame = kFrameColour.rgb();
    for (int y = 0; y < height; ++y) {
        m_bitmap.setPixel(0, y, frame);
        m_bitmap.setPixel(width - 1, y, frame);
    }
    for (int x = 0; x < width; ++x)
        m_bitmap.setPixel(x, 0, frame);
    update();
}

void HeaderBand::drawText(const QString& text, const QFont& font)
{
    fitBitmapToControl();
    QPainter painter(&m_bitmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRect area(60, 10, m_bitmap.width() - 60, m_bitmap.height() - 10);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    update();
}

void HeaderBand::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The source and target rectangles are the same, so only the exposed part of the image is
    // copied, pixel for pixel.
    painter.drawImage(event->rect(), m_bitmap, event->rect());
}

void HeaderBand::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitBitmapToControl();
}

// A hidden control learns its new size before its resize event arrives, so drawing
// checks the size too. A new bitmap starts opaque white.
void HeaderBand::fitBitmapToControl()
{
    // The image is at least 1 by 1, so it is never null and drawBand never calls rowColour with a
    // height of 0.
    const QSize bitmapSize = size().expandedTo(QSize(1, 1));
    if (m_bitmap.size() == bitmapSize)
        return;
    m_bitmap = QImage(bitmapSize, QImage::Format_RGB32);
    m_bitmap.fill(Qt::white);
}
