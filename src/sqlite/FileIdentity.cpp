/*
 * Finds which file a path names by the device and inode that stat() reports; a failing stat gives
 * no identity.
 */
#include "sqlite/FileIdentity.h"

#include <QFile>

#include <sys/stat.h>

namespace dal {

std::optional<FileIdentity> FileIdentity::of(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity(status.st_dev, status.st_ino);
}

} // namespace dal
