/*
 * Fills a combo box with the named colours, keeps the chosen colour's row in m_colorIndex, and
 * treats the last row, the picker, as the way into a colour dialog. setColor and the dialog both
 * go through placeColor, which reuses a named row of the same RGB or else creates or updates the
 * single "Custom" row just before the picker. Rows carry their colour under ColorRole and the
 * custom row alone carries a flag under CustomRole.
 */
#include "controls/TColorComboBox.h"

#include "core/Translation.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace {

// Data roles past Qt::UserRole: the row's colour, and a flag set only on the "Custom" row.
enum ItemRole { ColorRole = Qt::UserRole, CustomRole };

struct NamedColor
{
    const char* name;
    QRgb rgb;
};

constexpr NamedColor namedColors[] = {
    {"Black", 0x000000},   {"Maroon", 0x800000},      {"Green", 0x008000},    {"Olive", 0x808000},
    {"Navy", 0x000080},    {"Purple", 0x800080},      {"Teal", 0x008080},     {"Gray", 0x808080},
    {"Silver", 0xC0C0C0},  {"Red", 0xFF0000},         {"Lime", 0x00FF00},     {"Yellow", 0xFFFF00},
    {"Blue", 0x0000FF},    {"Fuchsia", 0xFF00FF},     {"Aqua", 0x00FFFF},     {"White", 0xFFFFFF},
    {"Light Yellow", 0xFFFFE6}, // the editor's default caret-line colour
    {"Money Green", 0xC0DCC0}, {"Sky Blue", 0xA6CAF0}, {"Cream", 0xFFFBF0}, {"Medium Gray", 0xA0A0A4},
};

QIcon swatch(const QColor& color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

bool sameColor(const QColor& first, const QColor& second)
{
    // Compares the RGB value, which QColor gives with opaque alpha, so two colours differing only
    // in alpha count as the same.
    return first.rgb() == second.rgb();
}

} // namespace

TColorComboBox::TColorComboBox(QWidget* parent) : QComboBox(parent)
{
    setAccessibleName(tr_("Color"));
    setFocusPolicy(Qt::StrongFocus);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    addNamedColors();
    addItem(tr_("Custom..."));
    // m_colorIndex starts at 0, so a new box shows the first named colour.
    setCurrentIndex(m_colorIndex);
    // activated fires for mouse and keyboard choices alike, so both open the dialog on the picker
    // row.
    connect(this, &QComboBox::activated, this, &TColorComboBox::itemActivated);
}

void TColorComboBox::addNamedColors()
{
    for (const NamedColor& named : namedColors) {
        const QColor color = QColor::fromRgb(named.rgb);
        addItem(swatch(color), tr_(named.name), color);
    }
}

QColor TColorComboBox::color() const
{
    return itemData(m_colorIndex, ColorRole).value<QColor>();
}

void TColorComboBox::setColor(const QColor& color)
{
    m_colorIndex = placeColor(color);
    setCurrentIndex(m_colorIndex);
}

// The item of a named colour, or else the "Custom" item, made or updated for the colour.
int TColorComboBox::placeColor(const QColor& color)
{
    const int named = indexOfColor(color);
    if (named >= 0)
        return named;
    int index = customColorIndex();
    if (index < 0) {
        // Inserting at the picker's index pushes "Custom..." down one, so it stays the last row.
        index = pickerIndex();
        insertItem(index, tr_("Custom"));
        setItemData(index, true, CustomRole);
    }
    setItemIcon(index, swatch(color));
    setItemData(index, color, ColorRole);
    return index;
}

void TColorComboBox::itemActivated(int index)
{
    // The picker row is never stored in m_colorIndex; pickCustomColor either stores a new colour
    // or shows the stored row again.
    if (index == pickerIndex())
        pickCustomColor();
    else
        m_colorIndex = index;
}

void TColorComboBox::pickCustomColor()
{
    // The dialog opens at the colour the box holds, not at the picker row's.
    QColorDialog dialog(color(), this);
    if (dialog.exec() == QDialog::Accepted && dialog.selectedColor().isValid())
        setColor(dialog.selectedColor());
    else
        setCurrentIndex(m_colorIndex);
}

int TColorComboBox::indexOfColor(const QColor& color) const
{
    // The search stops before the picker and skips the custom row, so only named rows match; an
    // RGB that a named row has always lands on that row.
    for (int index = 0; index < pickerIndex(); ++index) {
        if (!itemData(index, CustomRole).toBool() && sameColor(itemData(index, ColorRole).value<QColor>(), color))
            return index;
    }
    return -1;
}

int TColorComboBox::customColorIndex() const
{
    for (int index = 0; index < pickerIndex(); ++index) {
        if (itemData(index, CustomRole).toBool())
            return index;
    }
    return -1;
}
