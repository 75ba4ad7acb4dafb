#pragma once

#include <QIcon>
#include <QString>

// The program's icon, the one the desktop entry names: the PNG sizes installed under
// <datadir>/icons/hicolor, found from the program's own folder.
namespace ProgramIcon {

inline constexpr char name[] = "com.orvane.Tessaly";

// The icon from the hicolor folder beside a program in <bindir>; a null icon when none of
// its sizes is there.
QIcon iconOf(const QString& programFolder);
// The running program's icon, or the desktop theme's icon of that name.
QIcon icon();

} // namespace ProgramIcon
