/*
 * Checks VersionHistory::read, which scans a release message for version markers to find the
 * latest version and the older versions that may be offered. It also restores brace placeholders
 * and decodes UTF-8. A last test covers setupFileName, which builds an installer name from a
 * version.
 */
#include "TestEnvironment.h"

#include "update/VersionHistory.h"

namespace {

QByteArray marker(const QByteArray& version, const QByteArray& timestamp)
{
    return "<!-- version:" + version + " timestamp:" + timestamp + " -->\n<h2>" + version + "</h2>\n";
}

} // namespace

class TestVersionHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsLatestAndOlderVersions_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("currentVersion");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<QStringList>("older");

        const QByteArray history = marker("2.3.0.5", "20240301") + marker("2.3.0.1", "20231115")
                                   + marker("2.2.0.0", "20230102");
        QTest::newRow("older than the latest")
            << history << "2.2.0.0" << "2.3.0.5" << QStringList{"2.3.0.1"};
        QTest::newRow("running the latest") << history << "2.3.0.5" << "2.3.0.5" << QStringList{"2.3.0.1", "2.2.0.0"};
        QTest::newRow("no markers") << QByteArray("<p>No news.</p>") << "1.0.0.0" << "" << QStringList{};
        // A marker whose version does not directly follow "version:", or is not ended by a blank,
        // is dropped, and the next marker becomes the latest.
        QTest::newRow("blank after version: is skipped")
            << marker(" 2.4", "20240401") + history << "1.0.0.0" << "2.3.0.5" << QStringList{"2.3.0.1", "2.2.0.0"};
        QTest::newRow("marker without blank is skipped")
            << QByteArray("<!-- version:2.4-->\n") + history << "1.0.0.0" << "2.3.0.5"
            << QStringList{"2.3.0.1", "2.2.0.0"};
        // Only the latest may lack a timestamp. An older version needs eight digits forming a real
        // calendar date, as the following rows show.
        QTest::newRow("latest without timestamp")
            << QByteArray("<!-- version:2.4 -->\n") + history << "1.0.0.0" << "2.4"
            << QStringList{"2.3.0.5", "2.3.0.1", "2.2.0.0"};
        QTest::newRow("missing timestamp never offered")
            << history + "<!-- version:2.1 -->\n" << "1.0.0.0" << "2.3.0.5" << QStringList{"2.3.0.1", "2.2.0.0"};
        QTest::newRow("impossible date never offered")
            << history + marker("2.1", "20230230") << "1.0.0.0" << "2.3.0.5" << QStringList{"2.3.0.1", "2.2.0.0"};
        QTest::newRow("month 13 never offered")
            << history + marker("2.1", "20231301") << "1.0.0.0" << "2.3.0.5" << QStringList{"2.3.0.1", "2.2.0.0"};
        QTest::newRow("timestamp not a number")
            << history + marker("2.1", "2023O101") << "1.0.0.0" << "2.3.0.5" << QStringList{"2.3.0.1", "2.2.0.0"};
        QTest::newRow("timestamp of seven digits")
            << history + marker("2.1", "2023011") << "1.0.0.0" << "2.3.0.5" << QStringList{"2.3.0.1", "2.2.0.0"};
        QTest::newRow("end of marker missing")
            << history + "<!-- version:2.1 timestamp:20230101\n" << "1.0.0.0" << "2.3.0.5"
            << QStringList{"2.3.0.1", "2.2.0.0"};
        // Repeated versions appear once, and a version containing ".." or "/" is not offered.
        QTest::newRow("a version named twice is offered once")
            << history + marker("2.3.0.1", "20231115") << "1.0.0.0" << "2.3.0.5" << QStringList{"2.3.0.1", "2.2.0.0"};
        QTest::newRow("a version that would leave the folder is not offered")
            << history + marker("../../x", "20230101") + marker("2.1/evil", "20230101") << "1.0.0.0" << "2.3.0.5"
            << QStringList{"2.3.0.1", "2.2.0.0"};
        // A marker need not start its line.
        QTest::newRow("marker inside a longer line")
            << QByteArray("<div><!-- version:3.0 timestamp:20250101 --></div>\r\n") + history << "1.0.0.0" << "3.0"
            << QStringList{"2.3.0.5", "2.3.0.1", "2.2.0.0"};
    }

    void readsLatestAndOlderVersions()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, currentVersion);
        QFETCH(QString, latest);
        QFETCH(QStringList, older);
        const VersionHistory history = VersionHistory::read(message, currentVersion);
        QCOMPARE(history.latestVersion, latest);
        QCOMPARE(history.olderVersions, older);
    }

    void restoresBracesAndDecodesUtf8()
    {
        // The string is split after the escapes so the "e" is not read as another hex digit of the
        // preceding escape.
        const VersionHistory history = VersionHistory::read(
            "<pre>if (x) <openbrace> y(); <closebrace></pre><p>Gr\xc3\xbc\xc3\x9f" "e</p>", QStringLiteral("1.0"));
        QCOMPARE(history.text, QStringLiteral("<pre>if (x) { y(); }</pre><p>Grüße</p>"));
    }

    void namesTheSetupOfAVersion()
    {
        QCOMPARE(VersionHistory::setupFileName(QStringLiteral("2.3.0.1")), QStringLiteral("setup2301.exe"));
    }
};

TESSALY_TEST_MAIN(TestVersionHistory)
#include "tst_versionhistory.moc"
