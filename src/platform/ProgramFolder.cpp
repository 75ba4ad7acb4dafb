#include "platform/ProgramFolder.h"

#include <QDir>

namespace platform {

namespace {

QString configHome()
{
    const QString fromEnvironment = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!fromEnvironment.isEmpty() && QDir::isAbsolutePath(fromEnvironment))
        return fromEnvironment;
    return QDir(QDir::homePath()).filePath(QStringLiteral(".config"));
}

} // namespace

QString locateProgramFolder()
{
    const QString folder = QDir::cleanPath(QDir(configHome()).filePath(QStringLiteral("Orvane/Tessaly")));
    QDir().mkpath(folder);
    return folder + QLatin1Char('/');
}

QString programFolder()
{
    static const QString folder = locateProgramFolder();
    return folder;
}

} // namespace platform
