#pragma once

#include <QString>
#include <QStringList>

namespace desktop {

// The "modern desktop" answer: Tessaly's windows were designed for an older
// desktop generation and adapt themselves when this is true. Always true on Linux.
bool IsVistaOrLater();

// The desktop's general user-interface font family; it stands where the modern
// Windows interface font stands in the display adaptation.
QString uiFontFamily();

// The font families the font database knows, aliases included.
QStringList installedFontFamilies();

// What the display adaptation needs to know about the desktop, taken as one
// value so that the adaptation can be run against any desktop.
struct DesktopInfo
{
    bool modernDesktop = false;
    QString uiFontFamily;
    QStringList installedFamilies;

    // Reads the running desktop. Needs a QGuiApplication.
    static DesktopInfo current();

    // Family names compare without regard to case, as font matching does.
    bool hasFont(const QString& family) const;
};

} // namespace desktop
