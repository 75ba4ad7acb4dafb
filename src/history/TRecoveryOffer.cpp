#include "history/TRecoveryOffer.h"

#include "core/EngineErrorText.h"
#include "core/Trace.h"
#include "history/ScriptSnapshotFormat.h"
#include "platform/OwnFolder.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString LockName = QStringLiteral("owner.lock");

// A copy is read whole into memory at start; a larger one is offered by its name only.
constexpr qint64 LargestCopy = qint64(256) << 20;

// "window-12.json" before "window-101.json".
QStringList copiesIn(const QDir& folder)
{
    QStringList names = folder.entryList({QStringLiteral("window-*.json")}, QDir::Files);
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(names.begin(), names.end(), numeric);
    return names;
}

QByteArray contentsOf(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ScriptSnapshotFormat::FormatError(file.errorString().toStdString());
    if (file.size() > LargestCopy) {
        throw ScriptSnapshotFormat::FormatError(
            QStringLiteral("it holds %1 MB, more than the %2 MB up to which a recovery copy is read")
                .arg(file.size() >> 20)
                .arg(LargestCopy >> 20)
                .toStdString());
    }
    return file.readAll();
}

// A lock whose file names no owner (a program that ended while writing it, a full disk)
// is stale when no process holds the lock itself: the removal of a stale lock takes the
// system's lock on the file first, which a running owner keeps for as long as it runs.
bool takeOverUnreadableLock(QLockFile& lock)
{
    qint64 pid = 0;
    QString hostName;
    QString application;
    if (lock.error() != QLockFile::LockFailedError || lock.getLockInfo(&pid, &hostName, &application))
        return false;
    return lock.removeStaleLockFile() && lock.tryLock(0);
}

} // namespace

TRecoveryOffer::TRecoveryOffer(const QString& root, const QString& ownFolder) : m_root(root)
{
    const QDir rootFolder(root);
    const QString own = QDir(ownFolder).absolutePath();
    QStringList folders = rootFolder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(folders.begin(), folders.end(), numeric);
    for (const QString& name : folders) {
        const QString folder = rootFolder.absoluteFilePath(name);
        if (folder == own)
            continue;
        if (platform::isOwnPlainFolder(folder))
            takeFolder(folder);
        else if (TraceEnabled())
            WriteTrace(QStringLiteral("TRecoveryOffer: %1 skipped: not a folder of this user").arg(folder));
    }
}

TRecoveryOffer::~TRecoveryOffer()
{
    m_locks.clear();
    for (const QString& folder : m_folders) {
        if (copiesIn(QDir(folder)).isEmpty())
            platform::removeOwnFolder(folder);
    }
}

void TRecoveryOffer::takeFolder(const QString& folder)
{
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(LockName));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0) && !takeOverUnreadableLock(*lock))
        return;
    m_locks.push_back(std::move(lock));
    m_folders << folder;
    for (const QString& copy : copiesIn(QDir(folder)))
        readCopy(folder, QDir(folder).filePath(copy));
}

void TRecoveryOffer::readCopy(const QString& folder, const QString& copyFile)
{
    try {
        m_scripts.push_back({copyFile, ScriptSnapshotFormat::decode(contentsOf(copyFile))});
    } catch (const ScriptSnapshotFormat::FormatError& error) {
        const QString keptAs = QDir(m_root).filePath(QDir(folder).dirName() + QLatin1Char('-')
                                                     + QFileInfo(copyFile).completeBaseName()
                                                     + QStringLiteral(".unreadable"));
        QFile::rename(copyFile, keptAs);
        m_unreadable.push_back({copyFile, keptAs, EngineErrorText::messageOf(error)});
    }
}

void TRecoveryOffer::discard(const Script& script)
{
    QFile::remove(script.copyFile);
}
