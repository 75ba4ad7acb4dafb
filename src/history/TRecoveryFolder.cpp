#include "history/TRecoveryFolder.h"

#include "core/Trace.h"
#include "history/ScriptSnapshotFormat.h"
#include "platform/OwnFolder.h"
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Scripts are the user's work: the folder is the user's alone.
void makeUserOnlyFolder(const QString& path)
{
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// "<pid>-<time>", with a number added while a folder of that name exists (two main windows
// of one process made in the same millisecond). A folder that cannot be made leaves the
// name: the copies then fail to be written, each with a trace line.
QString makeOwnFolder(const QString& root)
{
    const QString stem =
        root + QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(QDateTime::currentMSecsSinceEpoch());
    QString path = stem;
    for (int number = 1; !QDir().mkdir(path) && QFileInfo::exists(path); ++number)
        path = stem + QStringLiteral("-%1").arg(number);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path + QLatin1Char('/');
}

void writeCopy(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return;
    if (TraceEnabled())
        WriteTrace(QStringLiteral("TRecoveryFolder: %1 not written: %2").arg(fileName, file.errorString()));
}

} // namespace

TRecoveryFolder::TRecoveryFolder(const QString& root) : m_root(QDir(root).absolutePath() + QLatin1Char('/'))
{
    makeUserOnlyFolder(m_root);
    m_path = makeOwnFolder(m_root);
    m_lock = std::make_unique<QLockFile>(m_path + QStringLiteral("owner.lock"));
    m_lock->setStaleLockTime(0);
    m_lock->tryLock(0);
    m_writer.setMaxThreadCount(1);
}

TRecoveryFolder::~TRecoveryFolder()
{
    m_writer.waitForDone();
    m_lock.reset();
    if (QDir(m_path).entryList(QDir::Files | QDir::Hidden).isEmpty())
        platform::removeOwnFolder(m_path);
}

QString TRecoveryFolder::defaultRoot()
{
    return platform::programFolder() + QStringLiteral("recovery/");
}

QString TRecoveryFolder::copyFileName(int windowId) const
{
    return m_path + QStringLiteral("window-%1.json").arg(windowId);
}

void TRecoveryFolder::write(int windowId, const TScriptSnapshot& snapshot)
{
    m_writer.start([fileName = copyFileName(windowId), snapshot] {
        writeCopy(fileName, ScriptSnapshotFormat::encode(snapshot));
    });
}

void TRecoveryFolder::remove(int windowId)
{
    m_writer.start([fileName = copyFileName(windowId)] { QFile::remove(fileName); });
}

void TRecoveryFolder::waitForWrites()
{
    m_writer.waitForDone();
}
