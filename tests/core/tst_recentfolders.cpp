/*
 * Tests RecentFolders, which remembers the folder of the last file chosen for each FolderKind and
 * offers it as the start folder next time. Each test uses the folders while a TdmCommon instance
 * exists. The remembered folders outlive that instance and are seen by the next one. The current
 * working folder is the answer whenever nothing usable is remembered.
 */
#include "TestEnvironment.h"
#include "TestFixtures.h"

#include "core/RecentFolders.h"
#include "core/TdmCommon.h"

#include <QDir>

class TestRecentFolders : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;

    QString makeFolder(const QString& name) const
    {
        // scratchPath gives a path in the environment's scratch area, and mkpath creates it
        // together with any missing parents.
        const QString folder = m_files.scratchPath(name);
        QDir().mkpath(folder);
        return folder;
    }

private Q_SLOTS:
    void eachKindStartsWhereItsLastFileWasChosen()
    {
        const QString scripts = makeFolder(QStringLiteral("scripts"));
        const QString databases = makeFolder(QStringLiteral("databases"));
        {
            TdmCommon common;
            // Nothing is remembered yet, so the working folder is given.
            QCOMPARE(RecentFolders::folderFor(FolderKind::Scripts), QDir::currentPath());
            // remember takes a file path and keeps only its folder.
            RecentFolders::remember(FolderKind::Scripts, scripts + QStringLiteral("/report.sql"));
            RecentFolders::remember(FolderKind::Databases, databases + QStringLiteral("/orders.sdf"));
            QCOMPARE(RecentFolders::folderFor(FolderKind::Scripts), scripts);
            QCOMPARE(RecentFolders::folderFor(FolderKind::Databases), databases);
        }
        // The next program run starts there too.
        TdmCommon common;
        // The first instance is gone, yet this one gives the same folders, so they were stored.
        QCOMPARE(RecentFolders::folderFor(FolderKind::Scripts), scripts);
        QCOMPARE(RecentFolders::folderFor(FolderKind::Databases), databases);
    }

    void aFolderThatIsGoneGivesTheWorkingFolder()
    {
        const QString gone = makeFolder(QStringLiteral("gone"));
        TdmCommon common;
        RecentFolders::remember(FolderKind::Scripts, gone + QStringLiteral("/old.sql"));
        // Once the remembered folder is deleted, folderFor falls back to the working folder
        // instead of a path that no longer exists.
        QVERIFY(QDir(gone).removeRecursively());
        QCOMPARE(RecentFolders::folderFor(FolderKind::Scripts), QDir::currentPath());
    }
};

TESSALY_TEST_MAIN(TestRecentFolders)
#include "tst_recentfolders.moc"
