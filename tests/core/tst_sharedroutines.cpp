/*
 * Table-driven tests of free helper functions: elapsed-time text, padding to a width in display
 * cells, command-line switch detection, picking the database file from the arguments, and the
 * engine description. Each _data slot fills rows, and its partner fetches one row and compares the
 * result of a single call.
 */
#include "TestEnvironment.h"

#include "core/SharedRoutines.h"

#include <QDir>

class TestSharedRoutines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Text is H:MM:SS, with minutes and seconds padded to two digits and hours unpadded and
    // unbounded. For example, 7384 is 7200 plus 180 plus 4, giving 2:03:04. A negative count reads
    // as zero.
    void formatElapsed_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0:00:00";
        QTest::newRow("59") << qint64(59) << "0:00:59";
        QTest::newRow("60") << qint64(60) << "0:01:00";
        QTest::newRow("65") << qint64(65) << "0:01:05";
        QTest::newRow("75") << qint64(75) << "0:01:15";
        QTest::newRow("3599") << qint64(3599) << "0:59:59";
        QTest::newRow("3600") << qint64(3600) << "1:00:00";
        QTest::newRow("3725") << qint64(3725) << "1:02:05";
        QTest::newRow("7384") << qint64(7384) << "2:03:04";
        QTest::newRow("100 hours") << qint64(360000) << "100:00:00";
        QTest::newRow("negative") << qint64(-5) << "0:00:00";
    }

    void formatElapsed()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(FormatElapsed(seconds), text);
    }

    // Width counts display cells, not characters: a wide character such as 日 takes two, a
    // combining mark none, and 𝄞 one. A character that would only half fit is dropped, with a
    // blank in its place. For a😀b at width 2, a takes one cell and the emoji needs two more, so
    // only a and one blank remain.
    void padOrTruncate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("result");
        QTest::newRow("padded") << "ab" << 5 << "ab   ";
        QTest::newRow("exact") << "abcde" << 5 << "abcde";
        QTest::newRow("cut") << "abcdefg" << 5 << "abcde";
        QTest::newRow("empty padded") << "" << 3 << "   ";
        QTest::newRow("zero width") << "abc" << 0 << "";
        QTest::newRow("negative width") << "abc" << -2 << "";
        QTest::newRow("narrow pair kept whole") << "a𝄞b" << 2 << "a𝄞";
        QTest::newRow("wide pair kept whole") << "a😀b" << 3 << "a😀";
        QTest::newRow("wide pair not split") << "a😀b" << 2 << "a ";
        QTest::newRow("wide characters padded by their cells") << "日本" << 6 << "日本  ";
        QTest::newRow("wide character not split") << "日本語" << 5 << "日本 ";
        QTest::newRow("combining mark stays with its letter") << "abe\u0301x" << 3 << "abe\u0301";
    }

    void padOrTruncate()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, result);
        QCOMPARE(PadOrTruncate(text, width), result);
    }

    // A switch matches only as the exact name after a single slash or dash, ignoring case. A
    // double dash or a bare word does not count, and the first entry, the program path, is
    // searched too.
    void hasCommandLineSwitch_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("found");
        QTest::newRow("slash") << QStringList{"/usr/bin/tessaly", "/DEBUG"} << true;
        QTest::newRow("dash lower case") << QStringList{"/usr/bin/tessaly", "-debug"} << true;
        QTest::newRow("double dash") << QStringList{"/usr/bin/tessaly", "--debug"} << false;
        QTest::newRow("bare word") << QStringList{"/usr/bin/tessaly", "DEBUG"} << false;
        QTest::newRow("longer") << QStringList{"/usr/bin/tessaly", "/DEBUGGER"} << false;
        QTest::newRow("program path counts") << QStringList{"/debug"} << true;
        QTest::newRow("none") << QStringList{"/usr/bin/tessaly"} << false;
    }

    void hasCommandLineSwitch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, found);
        QCOMPARE(HasCommandLineSwitch(QStringLiteral("DEBUG"), arguments), found);
    }

    // Returns the first non-empty argument after the program that is not a switch, as an absolute
    // path, or an empty string when there is none; later file arguments are ignored. A slash-led
    // name such as /tmp that names an existing path counts as a file, not a switch.
    void databaseFileArgument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        const QString program = QStringLiteral("/usr/bin/tessaly");
        QTest::newRow("none") << QStringList{program} << QString();
        QTest::newRow("switches only") << QStringList{program, "/DEBUG", "-debug", "--x"} << QString();
        QTest::newRow("after a switch") << QStringList{program, "/debug", "/data/a.sdf", "/data/b.sdf"} << "/data/a.sdf";
        QTest::newRow("before a switch") << QStringList{program, "/data/a.sdf", "-DEBUG"} << "/data/a.sdf";
        QTest::newRow("empty argument skipped") << QStringList{program, "", "/data/a.sdf"} << "/data/a.sdf";
        QTest::newRow("relative name made absolute")
            << QStringList{program, "samples/demo.sdf"} << QDir::current().absoluteFilePath("samples/demo.sdf");
        QTest::newRow("existing file at the root is no switch") << QStringList{program, "/tmp"} << "/tmp";
    }

    void databaseFileArgument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        QCOMPARE(::databaseFileArgument(arguments), file);
    }

    // The description is a fixed engine name, a blank, and then the stored ServerVersion.
    void engineText()
    {
        TSQLConnectionProperties properties;
        properties.ServerVersion = QStringLiteral("3.5 (SQLite 3.53.4)");
        QCOMPARE(EngineText(properties), QStringLiteral("SQL Server Compact Edition 3.5 (SQLite 3.53.4)"));
    }
};

TESSALY_TEST_MAIN(TestSharedRoutines)
#include "tst_sharedroutines.moc"
