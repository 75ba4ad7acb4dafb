/*
 * Answers the desktop questions from Qt: IsVistaOrLater always returns true, the interface font is
 * the family of Qt's general system font, and current() gathers the three answers into one value.
 */
#include "desktop/DesktopInfo.h"

#include <QFontDatabase>

namespace desktop {

bool IsVistaOrLater()
{
    return true;
}

QString uiFontFamily()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QStringList installedFontFamilies()
{
    return QFontDatabase::families();
}

DesktopInfo DesktopInfo::current()
{
    return {IsVistaOrLater(), desktop::uiFontFamily(), installedFontFamilies()};
}

bool DesktopInfo::hasFont(const QString& family) const
{
    return installedFamilies.contains(family, Qt::CaseInsensitive);
}

} // namespace desktop
