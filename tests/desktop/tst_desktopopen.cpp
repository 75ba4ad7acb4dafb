/*
 * Checks how desktop::documentUrl turns a target string into a URL. Text with a scheme stays a
 * URL, and absolute and relative paths become file URLs, relative ones resolved against the
 * current folder. An existing file whose name reads like a URL is still taken as a file.
 */
#include "TestEnvironment.h"

#include "desktop/DesktopOpen.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class TestDesktopOpen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void targetsBecomeUrls_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QUrl>("url");
        QTest::newRow("web address") << "https://example.org/tessaly?v=1" << QUrl("https://example.org/tessaly?v=1");
        QTest::newRow("mail") << "mailto:support@example.org" << QUrl("mailto:support@example.org");
        QTest::newRow("absolute file") << "/usr/share/doc/tessaly/31000.html"
                                       << QUrl::fromLocalFile("/usr/share/doc/tessaly/31000.html");
        // The path is resolved against the current folder as it is when the data row is built.
        QTest::newRow("relative file") << "help/31000.html"
                                       << QUrl::fromLocalFile(QDir::current().absoluteFilePath("help/31000.html"));
        QTest::newRow("blanks") << "/tmp/my scripts/a b.sql" << QUrl::fromLocalFile("/tmp/my scripts/a b.sql");
    }

    void targetsBecomeUrls()
    {
        QFETCH(QString, target);
        QFETCH(QUrl, url);
        QCOMPARE(desktop::documentUrl(target), url);
    }

    void existingFileWinsOverAUrlReading()
    {
        QTemporaryDir folder;
        const QString previousFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        QFile file(QStringLiteral("notes:today.txt"));
        const bool created = file.open(QIODevice::WriteOnly);
        const QUrl url = desktop::documentUrl(QStringLiteral("notes:today.txt"));
        // The old folder is restored before any check, because a failing QVERIFY returns at once
        // and would leave the process inside a folder the QTemporaryDir removes.
        QDir::setCurrent(previousFolder);
        QVERIFY(created);
        QCOMPARE(url, QUrl::fromLocalFile(folder.filePath(QStringLiteral("notes:today.txt"))));
    }
};

TESSALY_TEST_MAIN(TestDesktopOpen)
#include "tst_desktopopen.moc"
