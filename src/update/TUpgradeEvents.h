#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the update component reports, always on the user-interface thread and one event at
// a time; a check ends with exactly one of OnHostUnreachable, OnNoInfoFile, OnRefused,
// OnNoUpdateAvailable, OnBeginUpgrade declined, OnLostFile, OnConnLost or OnEndUpgrade.
class TUpgradeEvents
{
public:
    virtual ~TUpgradeEvents() = default;

    virtual void OnHostUnreachable(const QString& hostName) = 0;
    virtual void OnNoInfoFile() = 0;
    virtual void OnNoUpdateAvailable() = 0;
    // What came from the web site is not used: an information file without a valid signature
    // of the publisher, a download larger than allowed, or a file other than the one the
    // signed information file names. The reason is for the user.
    virtual void OnRefused(const QString& reason) = 0;
    // The message is the #message of the signed information file, the files the addresses to
    // download, the setup program first; the handler may change them (the setup program to
    // that of an older version). latestIsNewer tells whether the latest setup is newer than
    // the running program; when it is not, it is never downloaded. Nothing is downloaded
    // unless canUpgrade is set.
    virtual void OnBeginUpgrade(const QByteArray& message, bool latestIsNewer, QStringList& files,
                                bool& canUpgrade) = 0;
    virtual void OnProgress(const QString& fileUrl, int percent) = 0;
    // A file that could not be downloaded or saved, or whose signature is missing or does not
    // check out. With continueUpgrade set the component goes on with the remaining files, but
    // never starts a setup program that was lost.
    virtual void OnLostFile(const QString& fileUrl, bool& continueUpgrade) = 0;
    virtual void OnConnLost(const QString& fileUrl) = 0;
    // Every file is downloaded and verified; the setup program is started when this returns.
    virtual void OnEndUpgrade() = 0;
};
