#pragma once

#include <QColor>
#include <QComboBox>

// A drop-down list of named colours, each shown with a swatch, followed by "Custom...",
// which opens the colour dialog at the current colour. A colour that has no name here
// (picked in the dialog or given by setColor) is listed as "Custom" just before
// "Custom...". Choosing "Custom..." by keyboard opens the dialog as a click does; a
// cancelled dialog leaves the colour as it was.
class TColorComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TColorComboBox(QWidget* parent = nullptr);

    QColor color() const;
    void setColor(const QColor& color);

private:
    void addNamedColors();
    void itemActivated(int index);
    void pickCustomColor();
    int placeColor(const QColor& color);
    int indexOfColor(const QColor& color) const;
    int customColorIndex() const;
    int pickerIndex() const { return count() - 1; }

    int m_colorIndex = 0;
};

// Colours are kept in the settings as 0x00BBGGRR.
inline QColor colorFromBgr(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

inline int bgrFromColor(const QColor& color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}
