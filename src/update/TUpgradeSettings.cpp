/*
 * Fills the update settings from the stored address and key, and supplies platform actions for
 * starting the setup detached, quitting the application and asking for a password. Every field not
 * set here keeps its default.
 */
#include "update/TUpgradeSettings.h"

#include "update/TfrmUpdatePassword.h"

#include "core/SettingsKeys.h"
#include "core/TSettingsStore.h"
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QProcess>

TUpgradeSettings TUpgradeSettings::fromSettings(const TSettingsStore& settings)
{
    TUpgradeSettings upgrade;
    upgrade.informationUrl = QUrl(settings.read(SettingsKeys::UpdateURL));
    upgrade.publicKey = settings.read(SettingsKeys::UpdatePublicKey);
    upgrade.downloadFolder = platform::cacheFolder() + QStringLiteral("updates");
    upgrade.startSetup = [](const QString& program, const QStringList& arguments) {
        // The setup is started detached, so it keeps running after this program quits.
        return QProcess::startDetached(program, arguments);
    };
    upgrade.endProgram = [] { QCoreApplication::quit(); };
    upgrade.askCredentials = &TfrmUpdatePassword::ask;
    return upgrade;
}
