#include "platform/CommittedFile.h"

#include <cerrno>

namespace platform {

CommittedFile::CommittedFile(const QString& fileName) : m_file(fileName)
{
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly))
        fail(errno);
}

void CommittedFile::write(QByteArrayView bytes)
{
    errno = 0;
    if (m_file.write(bytes.data(), bytes.size()) != bytes.size())
        fail(errno);
}

void CommittedFile::commit()
{
    errno = 0;
    if (!m_file.commit())
        fail(errno);
}

void CommittedFile::fail(int systemError) const
{
    throw FileWriteFailure(failureCause(m_file, systemError));
}

// A block the device took only part of ends as a WriteError (or no error) with the text
// "Unknown error": Qt's file engine returns the part written and drops the errno of the
// write that failed after it.
QString CommittedFile::failureCause(const QFileDevice& file, int systemError)
{
    const bool unspecific = file.error() == QFileDevice::WriteError || file.error() == QFileDevice::UnspecifiedError
                            || file.error() == QFileDevice::NoError;
    if (unspecific && systemError != 0)
        return qt_error_string(systemError);
    return file.errorString();
}

} // namespace platform
