/*
 * Picks the font that a window switches to from the interface font the desktop reports.
 */
#include "controls/FontAdaptation.h"

FontAdaptation FontAdaptation::choose(const QString& formFamily, int formPointSize,
                                      const desktop::DesktopInfo& desktop)
{
    const FontAdaptation classic;
    if (!desktop.modernDesktop)
        return classic;
    const bool alreadyInUiFont = formFamily.compare(desktop.uiFontFamily, Qt::CaseInsensitive) == 0;
    if (alreadyInUiFont || desktop.uiFontFamily.isEmpty() || !desktop.hasFont(desktop.uiFontFamily))
        return classic;
    // Example: a window in Tahoma at 8 points on a modern desktop that has its interface font gets
    // that family at 9 points, with delta 1.
    return {desktop.uiFontFamily, formPointSize + 1, 1};
}
