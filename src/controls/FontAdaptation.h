#pragma once

#include "desktop/DesktopInfo.h"

#include <QString>

// The font a window is adapted to: the desktop's interface font one point larger
// than the design size, or the classic 8-point "Tahoma" the windows were designed with.
struct FontAdaptation
{
    QString name = QStringLiteral("Tahoma");
    int size = 8;  // points
    int delta = 0; // points added to fonts a window sets for itself

    // The choice for a window currently in formFamily at formPointSize. A window that
    // already uses the interface font, or a desktop without it, gets the classic font.
    static FontAdaptation choose(const QString& formFamily, int formPointSize,
                                 const desktop::DesktopInfo& desktop);

    bool operator==(const FontAdaptation&) const = default;
};
