/*
 * Chooses editor and highlighter colours for the palette in use. The constructor decides once
 * whether the palette's base is dark, and every getter then either returns the designed colour or
 * its counterpart for a dark paper, or else reads the palette.
 */
#include "sqlwindow/EditorColours.h"

#include "controls/TColorComboBox.h"
#include "core/SettingsKeys.h"

#include <array>
#include <utility>

namespace {

// A base lightness below this counts as dark paper.
constexpr int middleLightness = 128;
constexpr QRgb darkCaretLine = 0x3A3D41;

// The designed colours of the word and span tables and their counterparts on a dark paper.
constexpr std::array<std::pair<SqlColour, QRgb>, 5> onDarkPaper = {{
    {0x0000FF, 0x6CB6FF}, // keywords and data types
    {0xFF00FF, 0xF08CF0}, // functions
    {0x808080, 0xB4B4B4}, // predicates and operators
    {0xFF0000, 0xFF7B72}, // strings
    {0x008000, 0x7EC27E}, // comments
}};

} // namespace

EditorColours::EditorColours(const QPalette& palette)
    : m_palette(palette)
    , m_dark(palette.color(QPalette::Base).lightness() < middleLightness)
{
}

QColor EditorColours::ofTable(SqlColour colour) const
{
    if (m_dark) {
        // A table colour without a listed counterpart is shown as designed, even on dark paper.
        for (const auto& [light, dark] : onDarkPaper) {
            if (light == colour)
                return QColor(dark);
        }
    }
    return QColor(QRgb(colour));
}

QColor EditorColours::text() const
{
    return m_palette.color(QPalette::Text);
}

QColor EditorColours::paper() const
{
    return m_palette.color(QPalette::Base);
}

QColor EditorColours::caretLine(int chosenBgr) const
{
    // Only the default caret-line colour is swapped on dark paper; any other colour the user chose
    // is kept.
    if (m_dark && chosenBgr == SettingsKeys::EditorRowColor.defaultValue)
        return QColor(darkCaretLine);
    return colorFromBgr(chosenBgr);
}

QColor EditorColours::caret() const
{
    return text();
}

QColor EditorColours::marginsBackground() const
{
    return m_palette.color(QPalette::Window);
}

QColor EditorColours::marginsText() const
{
    return m_palette.color(QPalette::WindowText);
}
