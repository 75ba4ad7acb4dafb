#pragma once

#include <QRect>
#include <QString>

#include <optional>

class QWidget;
class TSettingsStore;

// Where a top-level window stands: its normal (not maximized) geometry and whether it is
// maximized. Kept in the settings under a section of its own with the integer keys
// "Left", "Top", "Width", "Height" and the boolean "Maximized".
struct TWindowPlacement
{
    QRect normalGeometry; // invalid when not known
    bool maximized = false;

    // The placement stored under the section, or none when the section holds none.
    static std::optional<TWindowPlacement> read(const TSettingsStore& settings, const QString& section);
    // Writes the keys; the caller flushes the settings.
    void write(TSettingsStore& settings, const QString& section) const;

    static TWindowPlacement of(const QWidget& window);
    // Sets the window's geometry, moved onto a screen when it lies off every screen, and
    // its maximized state. For a window that is not shown yet: show() then shows it so.
    void applyTo(QWidget& window) const;
};

// Saves the window's placement under the section (without flushing).
void saveWindowPlacement(TSettingsStore& settings, const QString& section, const QWidget& window);
// Restores a placement saved under the section; false, and the window untouched, when
// there is none.
bool restoreWindowPlacement(const TSettingsStore& settings, const QString& section, QWidget& window);
