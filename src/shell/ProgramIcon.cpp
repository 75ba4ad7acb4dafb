/*
 * Collects the program's icon from each size folder of the installed hicolor tree and falls back
 * to the desktop theme when none is found.
 */
#include "shell/ProgramIcon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ProgramIcon {

QIcon iconOf(const QString& programFolder)
{
    // The data folder is reached from the program folder through TESSALY_DATA_FROM_PROGRAM;
    // cleanPath tidies the joined path.
    const QDir hicolor(QDir::cleanPath(programFolder + QStringLiteral("/" TESSALY_DATA_FROM_PROGRAM "/icons/hicolor")));
    const QString fileName = QStringLiteral("apps/%1.png").arg(QLatin1String(name));
    QIcon icon;
    // Each subfolder is taken to be one size. Folders without the program's PNG are skipped, so
    // the icon may hold fewer sizes than there are folders.
    for (const QString& size : hicolor.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString file = hicolor.filePath(size + QLatin1Char('/') + fileName);
        if (QFileInfo(file).isFile())
            icon.addFile(file);
    }
    return icon;
}

QIcon icon()
{
    const QIcon own = iconOf(QCoreApplication::applicationDirPath());
    return own.isNull() ? QIcon::fromTheme(QLatin1String(name)) : own;
}

} // namespace ProgramIcon
