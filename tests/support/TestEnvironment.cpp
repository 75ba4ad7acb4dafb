/*
 * Sets the XDG config and cache variables to two temporary folders and builds file paths inside a
 * third.
 */
#include "TestEnvironment.h"

#include <QDir>

TestEnvironment::TestEnvironment()
{
    qputenv("XDG_CONFIG_HOME", m_configHome.path().toLocal8Bit());
    qputenv("XDG_CACHE_HOME", m_cacheHome.path().toLocal8Bit());
}

QString TestEnvironment::scratchPath(const QString& name) const
{
    return QDir(m_scratch.path()).filePath(name);
}
