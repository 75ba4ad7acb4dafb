#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

#include <stdexcept>

namespace platform {

// Why a file could not be written, as the system names it ("No space left on device").
class FileWriteFailure : public std::runtime_error
{
public:
    explicit FileWriteFailure(const QString& cause) : std::runtime_error(cause.toStdString()) {}
};

// A file written beside its final name that takes that name only on commit(): until then an
// earlier file of the name stays as it was, and a file never committed leaves nothing behind.
// Opening, writing and committing throw FileWriteFailure with the cause. A disk that fills up
// in the middle of a write gets its own cause ("No space left on device"), not the
// unspecific one Qt gives a write the disk took only part of.
class CommittedFile
{
public:
    explicit CommittedFile(const QString& fileName);
    CommittedFile(const CommittedFile&) = delete;
    CommittedFile& operator=(const CommittedFile&) = delete;

    void write(QByteArrayView bytes);
    void commit();

    // The cause of the last failure of `file`: Qt's text, unless Qt left it unspecific and the
    // failing call set systemError (errno, 0 for none), which then names it.
    static QString failureCause(const QFileDevice& file, int systemError);

private:
    [[noreturn]] void fail(int systemError) const;

    QSaveFile m_file;
};

} // namespace platform
