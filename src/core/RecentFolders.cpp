#include "core/RecentFolders.h"

#include "core/TdmCommon.h"

#include <QDir>
#include <QFileInfo>

namespace {

const TStringSetting& settingOf(FolderKind kind)
{
    switch (kind) {
    case FolderKind::Scripts: return SettingsKeys::ScriptFolder;
    case FolderKind::Exports: return SettingsKeys::ExportFolder;
    case FolderKind::Databases: break;
    }
    return SettingsKeys::DatabaseFolder;
}

} // namespace

QString RecentFolders::folderFor(FolderKind kind)
{
    TdmCommon* common = TdmCommon::instance();
    const QString folder = common ? common->settings().read(settingOf(kind)) : QString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::currentPath();
}

void RecentFolders::remember(FolderKind kind, const QString& chosenFile)
{
    TdmCommon* common = TdmCommon::instance();
    if (!common || chosenFile.isEmpty())
        return;
    common->settings().write(settingOf(kind), QFileInfo(chosenFile).absolutePath());
    try {
        common->settings().flush();
    } catch (const TSettingsError&) {
        // The value stays pending for the next flush; a folder not kept costs the user
        // no more than the next dialog's starting place.
    }
}
