#include "platform/OwnFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// An open folder, closed with its owner.
class FolderDescriptor
{
public:
    FolderDescriptor(int parent, const char* name)
        : m_descriptor(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
    {
    }
    ~FolderDescriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    FolderDescriptor(const FolderDescriptor&) = delete;
    FolderDescriptor& operator=(const FolderDescriptor&) = delete;

    int get() const { return m_descriptor; }
    bool isOwnFolder() const
    {
        struct stat status {};
        return m_descriptor >= 0 && ::fstat(m_descriptor, &status) == 0 && status.st_uid == ::geteuid();
    }

private:
    int m_descriptor;
};

bool removeContents(int folder);

// unlinkat removes a file or a link (the link, not its target); a folder it refuses is
// emptied through its own descriptor and then removed.
bool removeEntry(int folder, const char* name)
{
    if (::unlinkat(folder, name, 0) == 0)
        return true;
    if (errno != EISDIR && errno != EPERM)
        return false;
    const FolderDescriptor inner(folder, name);
    return inner.isOwnFolder() && removeContents(inner.get()) && ::unlinkat(folder, name, AT_REMOVEDIR) == 0;
}

bool removeContents(int folder)
{
    const int listed = ::dup(folder);
    if (listed < 0)
        return false;
    DIR* entries = ::fdopendir(listed);
    if (!entries) {
        ::close(listed);
        return false;
    }
    bool removed = true;
    while (const dirent* entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            removed = removeEntry(folder, entry->d_name) && removed;
    }
    ::closedir(entries);
    return removed;
}

// Without a closing "/", which would make the system follow a link at the end.
QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(QDir::cleanPath(path));
}

} // namespace

bool isOwnPlainFolder(const QString& path)
{
    struct stat status {};
    return ::lstat(nativePath(path).constData(), &status) == 0 && S_ISDIR(status.st_mode)
           && status.st_uid == ::geteuid();
}

bool removeOwnFolder(const QString& path)
{
    const QByteArray name = nativePath(path);
    const FolderDescriptor folder(AT_FDCWD, name.constData());
    // rmdir does not follow a link: a link put in the folder's place meanwhile stays.
    return folder.isOwnFolder() && removeContents(folder.get()) && ::rmdir(name.constData()) == 0;
}

} // namespace platform
