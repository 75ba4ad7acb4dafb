#pragma once

#include "history/TScriptSnapshot.h"

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The recovery copies that runs ended without a clean close left behind: the folders
// under the recovery folder whose lock no running copy holds. Finding them takes their
// locks, so that a second copy starting meanwhile does not offer them too. A lock file
// that names no owner (empty, cut short) is stale once no process holds it. Only folders
// themselves that belong to the user are looked into: a link, or a folder of another
// user, is skipped with a trace line, and cleaning up never follows a link.
//
// A copy that cannot be read, or is too large to be read whole (past 256 MB), is moved out
// of its folder ("<folder>-<copy>.unreadable" in the recovery folder), kept for the user,
// named to the user and not offered again.
class TRecoveryOffer
{
public:
    struct Script
    {
        QString copyFile;
        TScriptSnapshot snapshot;
    };
    struct Unreadable
    {
        QString copyFile;
        QString keptAs;
        QString reason;
    };

    // ownFolder, this run's own folder, is never offered.
    TRecoveryOffer(const QString& root, const QString& ownFolder);
    // Releases the folders; a folder left without copies is removed.
    ~TRecoveryOffer();
    TRecoveryOffer(const TRecoveryOffer&) = delete;
    TRecoveryOffer& operator=(const TRecoveryOffer&) = delete;

    // Oldest run first, in the order of the windows' ids.
    const std::vector<Script>& scripts() const { return m_scripts; }
    const std::vector<Unreadable>& unreadable() const { return m_unreadable; }

    // The copy is done with: restored, or declined by the user.
    static void discard(const Script& script);

private:
    void takeFolder(const QString& folder);
    void readCopy(const QString& folder, const QString& copyFile);

    QString m_root;
    std::vector<std::unique_ptr<QLockFile>> m_locks;
    QStringList m_folders;
    std::vector<Script> m_scripts;
    std::vector<Unreadable> m_unreadable;
};
