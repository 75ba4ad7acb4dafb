#include "platform/UserOnlyFile.h"

#include <QFile>
#include <QFileInfo>

namespace platform {

UserOnlyFile::UserOnlyFile(const QString& fileName) : m_fileName(fileName)
{
    // NewOnly creates the file exclusively: it neither opens an existing file nor follows
    // a link in the file's place.
    QFile file(fileName);
    m_created = file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner);
}

UserOnlyFile::~UserOnlyFile()
{
    const QFileInfo file(m_fileName);
    if (m_created && file.isFile() && !file.isSymLink() && file.size() == 0)
        QFile::remove(m_fileName);
}

} // namespace platform
