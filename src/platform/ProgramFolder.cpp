#include "platform/ProgramFolder.h"

#include <QDir>

namespace platform {

namespace {

// The absolute folder an XDG variable names, or the folder of that name in the home folder.
QString xdgHome(const char* variable, const QString& inHome)
{
    const QString fromEnvironment = qEnvironmentVariable(variable);
    if (!fromEnvironment.isEmpty() && QDir::isAbsolutePath(fromEnvironment))
        return fromEnvironment;
    return QDir(QDir::homePath()).filePath(inHome);
}

QString programSubfolder(const QString& home)
{
    return QDir::cleanPath(QDir(home).filePath(QStringLiteral("Orvane/Tessaly"))) + QLatin1Char('/');
}

} // namespace

QString locateProgramFolder()
{
    const QString folder = programSubfolder(xdgHome("XDG_CONFIG_HOME", QStringLiteral(".config")));
    QDir().mkpath(folder);
    return folder;
}

QString cacheFolder()
{
    return programSubfolder(xdgHome("XDG_CACHE_HOME", QStringLiteral(".cache")));
}

QString programFolder()
{
    static const QString folder = locateProgramFolder();
    return folder;
}

} // namespace platform
