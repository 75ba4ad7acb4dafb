/*
 * Tests the form layout that TdmCommon loads from its settings folder: three panel sizes, read at
 * construction and written back by Save. The fixture folder is renewed before each test, and
 * fixtures::fileHoldsLayout checks the saved keys.
 */
#include "TestEnvironment.h"
#include "TestFixtures.h"

#include "core/TdmCommon.h"

#include <QDir>
#include <QFile>

using fixtures::fileHoldsLayout;

class TestFormLayoutManager : public QObject
{
    Q_OBJECT

private:
    fixtures::SettingsFolder m_folder;

private Q_SLOTS:
    void init() { m_folder.renew(); }

    // Defaults are 84, 409 and 260, and each key falls back on its own. In the saved row, the two
    // numbers are used while ObjectBrowser_Width_01=wide still gives 260. Values like tall, 12.5
    // or an empty value count as unreadable.
    void loadGivesDefaultsForMissingOrUnreadableKeys_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("errorsPanel");
        QTest::addColumn<int>("columnsPanel");
        QTest::addColumn<int>("objectList");
        QTest::newRow("no file") << QByteArray() << 84 << 409 << 260;
        QTest::newRow("no keys") << QByteArray("[Settings]\nEditorFontSize=12\n") << 84 << 409 << 260;
        QTest::newRow("unreadable") << QByteArray("[Settings]\nEditor_Height_01=tall\nResults_Data_Width_01=12.5\n"
                                                  "ObjectBrowser_Width_01=\n")
                                    << 84 << 409 << 260;
        QTest::newRow("saved") << QByteArray("[Settings]\nEditor_Height_01=120\nResults_Data_Width_01=500\n"
                                             "ObjectBrowser_Width_01=wide\n")
                               << 120 << 500 << 260;
    }

    void loadGivesDefaultsForMissingOrUnreadableKeys()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, errorsPanel);
        QFETCH(int, columnsPanel);
        QFETCH(int, objectList);
        if (!file.isEmpty())
            QVERIFY(m_folder.writeSettingsFile(file));
        TdmCommon common(m_folder.path());
        const TFormLayout& layout = common.layoutManager().layout();
        QCOMPARE(layout.ErrorsPanelHeight, errorsPanel);
        QCOMPARE(layout.ColumnsPanelWidth, columnsPanel);
        QCOMPARE(layout.ObjectListWidth, objectList);
        // TdmCommon::layout must return the very object the manager holds, not a copy.
        QCOMPARE(&common.layout(), &layout);
    }

    void saveWritesTheThreeKeysAtOnce()
    {
        TdmCommon common(m_folder.path());
        // Brace order is errors panel height, columns panel width, then object list width; the
        // failed-save test reads 450 back as ColumnsPanelWidth.
        common.layoutManager().setLayout({90, 450, 300});
        common.layoutManager().Save();
        QVERIFY(fileHoldsLayout(m_folder.settingsFile(), {90, 450, 300}));
    }

    void failedSaveKeepsTheCurrentLayout()
    {
        // A plain file is given as the settings folder, so Save cannot write beneath it and
        // throws; the layout set in memory must survive the failure.
        const QString notAFolder = QDir(m_folder.path()).filePath(QStringLiteral("plain-file"));
        QFile blocker(notAFolder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        TdmCommon common(notAFolder);
        common.layoutManager().setLayout({90, 450, 300});
        QVERIFY_THROWS_EXCEPTION(TSettingsError, common.layoutManager().Save());
        QCOMPARE(common.layout().ColumnsPanelWidth, 450);
    }
};

TESSALY_TEST_MAIN(TestFormLayoutManager)
#include "tst_tformlayoutmanager.moc"
