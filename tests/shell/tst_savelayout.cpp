/*
 * Checks the Save Layout action of the main window against the settings file of a fresh settings
 * folder. Without an SQL window nothing is written; with one, the active window's panel sizes
 * reach both the file and the layout TdmCommon holds. init renews the folder before each test, so
 * a file left by an earlier test cannot satisfy the checks.
 */
#include "TestEnvironment.h"
#include "TestFixtures.h"

#include "core/TdmCommon.h"
#include "shell/TfrmMain.h"
#include "sqlwindow/TfrmSQL.h"

#include <QAction>
#include <QDir>
#include <QFile>

using fixtures::fileHoldsLayout;

// "Save current layout" takes the active SQL window's pane sizes into the saved layout.
class TestSaveLayout : public QObject
{
    Q_OBJECT

private:
    fixtures::SettingsFolder m_folder;

private Q_SLOTS:
    void init() { m_folder.renew(); }

    void saveCurrentLayoutWithoutSQLWindowWritesNothing()
    {
        TdmCommon common(m_folder.path());
        TfrmMain mainWindow;
        mainWindow.findChild<QAction*>("actSaveLayout")->trigger();
        // The settings file must not even be created.
        QVERIFY(!QFile::exists(m_folder.settingsFile()));
    }

    void saveCurrentLayoutTakesTheActiveWindowsLayout()
    {
        TdmCommon common(m_folder.path());
        TfrmMain mainWindow;
        TSQLConnectionProperties properties;
        properties.DatabaseFile = QDir(m_folder.path()).filePath(QStringLiteral("empty.sdf"));
        // An empty file is made first so OpenSQLWindow is given an existing path; the test
        // requires that open to succeed.
        QFile database(properties.DatabaseFile);
        QVERIFY(database.open(QIODevice::WriteOnly));
        database.close();
        QVERIFY(mainWindow.OpenSQLWindow(properties));

        mainWindow.findChild<QAction*>("actSaveLayout")->trigger();
        const TFormLayout windowLayout = mainWindow.ActiveSQLWindow()->GetLayout();
        QVERIFY(fileHoldsLayout(m_folder.settingsFile(), windowLayout));
        // The in-memory layout must match the window too, not only the file.
        QCOMPARE(common.layout().ErrorsPanelHeight, windowLayout.ErrorsPanelHeight);
        QCOMPARE(common.layout().ColumnsPanelWidth, windowLayout.ColumnsPanelWidth);
        QCOMPARE(common.layout().ObjectListWidth, windowLayout.ObjectListWidth);
    }
};

TESSALY_TEST_MAIN(TestSaveLayout)
#include "tst_savelayout.moc"
