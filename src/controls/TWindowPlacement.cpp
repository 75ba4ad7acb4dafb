/*
 * Stores and restores a top-level window's normal geometry and maximized flag through
 * TSettingsStore. of() captures a window and write() puts the keys into a section; read() rebuilds
 * a placement from those keys and applyTo() puts it back on a window. Before applyTo() sets the
 * geometry, it moves a rectangle that no screen shows onto the primary screen. The two free
 * functions chain of→write and read→applyTo.
 */
#include "controls/TWindowPlacement.h"

#include "core/TSettingsStore.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <climits>

namespace {

// Default for the integer reads, so an absent key can be told from a stored value; a window stored
// at exactly INT_MIN reads as having no position.
constexpr int missing = INT_MIN;

const QString leftKey = QStringLiteral("Left");
const QString topKey = QStringLiteral("Top");
const QString widthKey = QStringLiteral("Width");
const QString heightKey = QStringLiteral("Height");
const QString maximizedKey = QStringLiteral("Maximized");

// The geometry, moved and cut to the primary screen when no screen shows any of it.
QRect onSomeScreen(const QRect& geometry)
{
    // Any overlap with any screen's available area, even one pixel, keeps the geometry unchanged.
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* screen : screens) {
        if (screen->availableGeometry().intersects(geometry))
            return geometry;
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    // With no primary screen the geometry is returned as given.
    if (!primary)
        return geometry;
    const QRect available = primary->availableGeometry();
    // Example: a primary screen with 1920x1080 available at 0,0 and a 2500x700 window at 5000,100
    // gives 0,0 1920x700, placed at the top-left with each side cut to fit.
    return QRect(available.topLeft(), geometry.size().boundedTo(available.size()));
}

} // namespace

std::optional<TWindowPlacement> TWindowPlacement::read(const TSettingsStore& settings, const QString& section)
{
    const int left = settings.readInteger(section, leftKey, missing);
    const int top = settings.readInteger(section, topKey, missing);
    const int width = settings.readInteger(section, widthKey, missing);
    const int height = settings.readInteger(section, heightKey, missing);
    // Geometry counts only when both position keys are present and both sizes are positive; a
    // stored width of 0 alone discards the whole rectangle.
    const bool hasGeometry = left != missing && top != missing && width > 0 && height > 0;
    // State counts when Maximized reads as a non-empty string, so a section holding only that key
    // still yields a placement without geometry.
    const bool hasState = settings.readString(section, maximizedKey, QString()) != QString();
    if (!hasGeometry && !hasState)
        return std::nullopt;

    TWindowPlacement placement;
    if (hasGeometry)
        placement.normalGeometry = QRect(left, top, width, height);
    // Read even when hasState is false; the flag then defaults to false.
    placement.maximized = settings.readBoolean(section, maximizedKey, false);
    return placement;
}

void TWindowPlacement::write(TSettingsStore& settings, const QString& section) const
{
    // An invalid rectangle writes no position keys, and any keys already in the section stay as
    // they were.
    if (normalGeometry.isValid()) {
        settings.writeInteger(section, leftKey, normalGeometry.left());
        settings.writeInteger(section, topKey, normalGeometry.top());
        settings.writeInteger(section, widthKey, normalGeometry.width());
        settings.writeInteger(section, heightKey, normalGeometry.height());
    }
    settings.writeBoolean(section, maximizedKey, maximized);
}

TWindowPlacement TWindowPlacement::of(const QWidget& window)
{
    TWindowPlacement placement;
    placement.maximized = window.isMaximized();
    placement.normalGeometry = window.normalGeometry();
    // When the normal geometry is invalid and the window is not maximized, the current geometry is
    // taken instead, so a plain window still records where it stands.
    if (!placement.normalGeometry.isValid() && !placement.maximized)
        placement.normalGeometry = window.geometry();
    return placement;
}

void TWindowPlacement::applyTo(QWidget& window) const
{
    if (normalGeometry.isValid())
        window.setGeometry(onSomeScreen(normalGeometry));
    const Qt::WindowStates state = window.windowState();
    // Only the maximized bit changes; other state bits already set, such as minimized or full
    // screen, stay.
    window.setWindowState(maximized ? state | Qt::WindowMaximized : state & ~Qt::WindowMaximized);
}

void saveWindowPlacement(TSettingsStore& settings, const QString& section, const QWidget& window)
{
    TWindowPlacement::of(window).write(settings, section);
}

bool restoreWindowPlacement(const TSettingsStore& settings, const QString& section, QWidget& window)
{
    const std::optional<TWindowPlacement> placement = TWindowPlacement::read(settings, section);
    if (!placement)
        return false;
    placement->applyTo(window);
    return true;
}
