#pragma once

#include "platform/ProgramVersion.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class TSettingsStore;

// How the update component works: where it asks, which key it trusts, where it puts the
// files and how it hands over to the setup program.
struct TUpgradeSettings
{
    // Starts the setup program detached; true when it runs.
    using SetupStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
    // Asks for the user name and password a web site wants; false when the user declines.
    using CredentialsPrompt =
        std::function<bool(const QString& host, const QString& realm, QString& user, QString& password)>;

    QUrl informationUrl;
    QString publicKey;
    // Each download gets a fresh private folder of its own in this one; never the settings
    // folder.
    QString downloadFolder;
    // Every published version above this number counts as newer; whether the program runs
    // the latest version is decided from the version history.
    QString versionNumber = QStringLiteral("1.0.0");
    // The version of the running program: the latest setup is downloaded as an update only
    // when its signed version is above this one; otherwise only an older version the user
    // chooses is.
    QString installedVersion = platform::programVersionText();
    // A file larger than this is stopped while it arrives.
    qint64 maximumFileSize = 512LL * 1024 * 1024;
    QStringList restartParameters{QStringLiteral("/suppressmsgboxes"), QStringLiteral("/verysilent")};
    // No transfer may stand still longer than this.
    int transferTimeoutMs = 30000;
    SetupStarter startSetup;
    // Ends the program once the setup program runs.
    std::function<void()> endProgram;
    // None: a site that asks for a password is not answered.
    CredentialsPrompt askCredentials;

    // The address and key from the settings, the folder "updates" in the cache folder for the
    // downloads, the setup started as a detached process, the program ended through the
    // application, and a password request on a dialog.
    static TUpgradeSettings fromSettings(const TSettingsStore& settings);
};
