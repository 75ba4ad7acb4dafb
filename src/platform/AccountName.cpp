/*
 * Joins the machine's host name and the effective user's login name with a backslash.
 */
#include "platform/AccountName.h"

#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

QString loginName()
{
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    // Without a passwd entry or name, falls back to $USER, which is empty when unset.
    return qEnvironmentVariable("USER");
}

} // namespace

QString accountText()
{
    return QSysInfo::machineHostName() + QLatin1Char('\\') + loginName();
}

} // namespace platform
