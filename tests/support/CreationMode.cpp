/*
 * Holds umask at 022 while the object lives, then restores the previous mask.
 */
#include "CreationMode.h"

#include <QFileInfo>

#include <sys/stat.h>

CreationMode::CreationMode() : m_previous(::umask(022)) {}

CreationMode::~CreationMode()
{
    ::umask(m_previous);
}

bool CreationMode::isUserOnly(const QString& fileName)
{
    const QFileInfo file(fileName);
    constexpr QFile::Permissions shared =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    // A missing file is never user-only, and execute bits are not looked at.
    return file.exists() && !(file.permissions() & shared);
}
