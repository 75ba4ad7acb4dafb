#pragma once

#include "history/TScriptSnapshot.h"

#include <QLockFile>
#include <QString>
#include <QThreadPool>

#include <memory>

// This run's recovery copies: a folder of its own under the recovery folder of the program
// folder, held by a lock file while the program runs, with one copy per SQL window
// ("window-<id>.json", ScriptSnapshotFormat). A copy is replaced atomically (temporary
// file, then rename), on a thread of its own so that big scripts never hold up typing;
// writes and removals keep their order. When the program ends without closing its windows
// (a crash, a kill) the lock goes with the process and the next start finds the copies
// (TRecoveryOffer); a clean close removes them.
class TRecoveryFolder
{
public:
    explicit TRecoveryFolder(const QString& root = defaultRoot());
    // Finishes the queued writes; removes the folder when no copy is left in it.
    ~TRecoveryFolder();
    TRecoveryFolder(const TRecoveryFolder&) = delete;
    TRecoveryFolder& operator=(const TRecoveryFolder&) = delete;

    // "recovery/" in the program folder.
    static QString defaultRoot();
    const QString& root() const { return m_root; }
    const QString& path() const { return m_path; }
    QString copyFileName(int windowId) const;

    void write(int windowId, const TScriptSnapshot& snapshot);
    void remove(int windowId);
    void waitForWrites();

private:
    QString m_root;
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    QThreadPool m_writer;
};
