/*
 * Tests where the program's settings folder is placed. It goes under XDG_CONFIG_HOME when that is
 * an absolute path, and otherwise under .config in HOME, with any missing parents created.
 * initTestCase saves both variables and cleanup writes them back after each test. programFolder
 * must keep its first answer for the run even after the environment changes.
 */
#include "TestEnvironment.h"

#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

class TestProgramFolder : public QObject
{
    Q_OBJECT

private:
    QByteArray m_configHome;
    QByteArray m_home;
    QTemporaryDir m_scratch;

private Q_SLOTS:
    void initTestCase()
    {
        m_configHome = qgetenv("XDG_CONFIG_HOME");
        m_home = qgetenv("HOME");
    }

    void cleanup()
    {
        qputenv("XDG_CONFIG_HOME", m_configHome);
        qputenv("HOME", m_home);
    }

    void honoursXdgConfigHomeAndCreatesParents()
    {
        // The space and the extra level check path handling and the creation of parent folders.
        const QString configHome = m_scratch.filePath(QStringLiteral("config home/deeper"));
        qputenv("XDG_CONFIG_HOME", configHome.toLocal8Bit());
        const QString folder = platform::locateProgramFolder();
        QCOMPARE(folder, configHome + QStringLiteral("/Orvane/Tessaly/"));
        QVERIFY(QFileInfo(folder).isDir());
    }

    void defaultsToConfigInHome_data()
    {
        QTest::addColumn<QByteArray>("configHome");
        QTest::newRow("unset") << QByteArray();
        // A relative value is treated the same way as an unset one.
        QTest::newRow("relative") << QByteArray("relative/config");
    }

    void defaultsToConfigInHome()
    {
        QFETCH(QByteArray, configHome);
        const QString home = m_scratch.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        qputenv("HOME", home.toLocal8Bit());
        if (configHome.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configHome);
        QCOMPARE(platform::locateProgramFolder(), home + QStringLiteral("/.config/Orvane/Tessaly/"));
    }

    void staysTheSameForTheRun()
    {
        const QString first = platform::programFolder();
        // The expected path is built from the XDG_CONFIG_HOME saved at start, so this check
        // assumes that variable held an absolute path when the run began.
        QCOMPARE(first, QString::fromLocal8Bit(m_configHome) + QStringLiteral("/Orvane/Tessaly/"));
        qputenv("XDG_CONFIG_HOME", m_scratch.path().toLocal8Bit());
        // Changing the variable afterwards does not change the answer.
        QCOMPARE(platform::programFolder(), first);
    }
};

TESSALY_TEST_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
