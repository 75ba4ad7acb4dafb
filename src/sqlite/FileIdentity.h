#pragma once

#include <QString>

#include <optional>
#include <sys/types.h>

namespace dal {

// The device and inode of a file: which file a path names. A path that names another file
// than before (the file was removed, or renamed and another one put in its place) gives
// another identity, or none.
class FileIdentity
{
public:
    // The file the path names now; nothing when it names none.
    static std::optional<FileIdentity> of(const QString& path);

    bool operator==(const FileIdentity&) const = default;

private:
    FileIdentity(dev_t device, ino_t inode) : m_device(device), m_inode(inode) {}

    dev_t m_device;
    ino_t m_inode;
};

} // namespace dal
