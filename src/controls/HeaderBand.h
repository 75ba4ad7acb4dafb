#pragma once

#include <QImage>
#include <QWidget>

// The drawn header band of a dialog: a bitmap the size of the control, shown as
// it is. Drawing goes into the bitmap; the control only copies it to the screen.
class HeaderBand : public QWidget
{
    Q_OBJECT
public:
    static const QColor kLightColour;
    static const QColor kDarkColour;
    static const QColor kFrameColour;

    explicit HeaderBand(QWidget* parent = nullptr);

    // The gradient rows 2 .. height - 1, then the frame on the left, top and right edges.
    void drawBand();
    // Draws text at (60, 10) over what the band holds, anti-aliased, in black.
    void drawText(const QString& text, const QFont& font);

    const QImage& bitmap() const { return m_bitmap; }
    // The gradient's colour for row y of a band `height` pixels high.
    static QColor rowColour(int y, int height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitBitmapToControl();

    QImage m_bitmap;
};
