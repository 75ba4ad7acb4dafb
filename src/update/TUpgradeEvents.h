#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the update component reports, always on the user-interface thread and one event at
// a time; a check ends with exactly one of OnHostUnreachable, OnNoInfoFile,
// OnNoUpdateAvailable, OnBeginUpgrade declined, OnLostFile, OnConnLost or OnEndUpgrade.
class TUpgradeEvents
{
public:
    virtual ~TUpgradeEvents() = default;

    virtual void OnHostUnreachable(const QString& hostName) = 0;
    virtual void OnNoInfoFile() = 0;
    virtual void OnNoUpdateAvailable() = 0;
    // The message is the #message of the information file, the files the addresses to
    // download, the setup program first; the handler may change them. Nothing is downloaded
    // unless canUpgrade is set.
    virtual void OnBeginUpgrade(const QByteArray& message, QStringList& files, bool& canUpgrade) = 0;
    virtual void OnProgress(const QString& fileUrl, int percent) = 0;
    // A file that could not be downloaded, or whose signature is missing or does not check
    // out. With continueUpgrade set the component goes on with the remaining files, but
    // never starts a setup program that was lost.
    virtual void OnLostFile(const QString& fileUrl, bool& continueUpgrade) = 0;
    virtual void OnConnLost(const QString& fileUrl) = 0;
    // Every file is downloaded and verified; the setup program is started when this returns.
    virtual void OnEndUpgrade() = 0;
};
