/*
 * Tests the pure functions of ConnectionHistory on the stored connection list. The list is one
 * string of entries, each closed by "|". Each entry is a file name followed by fields, each ended
 * by "*"; formatEntry with the fixture's default connection gives 100, 128, 100 and version 35.
 * parse and format convert between the string and the entries, entryName reads an entry's name,
 * and withConnection puts a connection's entry at the top, replacing the first entry with the same
 * name. canRecord rejects names that would break the format.
 */
#include "TestEnvironment.h"
#include "TestFixtures.h"

#include "core/ConnectionHistory.h"

using fixtures::connection;

class TestConnectionHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("empty") << "" << QStringList();
        // The entry text is kept as written; only the closing bar is removed.
        QTest::newRow("one") << "a*1*2*3*35*|" << QStringList{"a*1*2*3*35*"};
        QTest::newRow("two") << "a*|b*|" << QStringList{"a*", "b*"};
        // A last entry without its closing bar is still read.
        QTest::newRow("no closing bar") << "a*|b*" << QStringList{"a*", "b*"};
        // An empty entry between two bars is kept as an empty string.
        QTest::newRow("empty entry kept") << "a*||b*|" << QStringList{"a*", "", "b*"};
        // Line breaks separate entries like bars do, and CR LF counts as a single break, with no
        // empty entry between them.
        QTest::newRow("line breaks") << "a*\r\nb*\n" << QStringList{"a*", "b*"};
    }

    void parse()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, entries);
        QCOMPARE(ConnectionHistory::parse(value), entries);
    }

    void formatClosesEveryEntry()
    {
        QCOMPARE(ConnectionHistory::format({"a*", "", "b*"}), QStringLiteral("a*||b*|"));
        // An empty list gives an empty string, not a lone bar.
        QCOMPARE(ConnectionHistory::format({}), QString());
    }

    void entryName_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("name");
        QTest::newRow("named") << "/data/a.sdf*100*128*100*35*" << true << "/data/a.sdf";
        // The name is the text before the first star. A leading star therefore gives no name at
        // all, not an empty one.
        QTest::newRow("star first") << "*100*128*100*35*" << false << "";
        // Text without any star has no name.
        QTest::newRow("no star") << "/data/a.sdf" << false << "";
        QTest::newRow("empty") << "" << false << "";
    }

    void entryName()
    {
        QFETCH(QString, entry);
        QFETCH(bool, named);
        QFETCH(QString, name);
        const std::optional<QString> found = ConnectionHistory::entryName(entry);
        QCOMPARE(found.has_value(), named);
        if (named)
            QCOMPARE(*found, name);
    }

    void entryFormat()
    {
        QCOMPARE(ConnectionHistory::formatEntry(connection("/d/a.sdf")), QStringLiteral("/d/a.sdf*100*128*100*35*"));
        // The arguments map onto the fields in order: name, 0, 4096, 50, and cv30 written as 30.
        QCOMPARE(ConnectionHistory::formatEntry(connection("/d/a.sdf", 0, 4096, 50, TCompactVersion::cv30)),
                 QStringLiteral("/d/a.sdf*0*4096*50*30*"));
    }

    void sameFileTwiceLeavesOneEntryAtTheTop()
    {
        QStringList entries = ConnectionHistory::withConnection({}, connection("/d/a.sdf"));
        entries = ConnectionHistory::withConnection(entries, connection("/d/b.sdf"));
        entries = ConnectionHistory::withConnection(entries, connection("/d/a.sdf", 30, 256, 200, TCompactVersion::cv30));
        // Adding a.sdf again with new values replaces its old entry and moves it above b.sdf, so
        // two entries remain.
        QCOMPARE(entries, (QStringList{"/d/a.sdf*30*256*200*30*", "/d/b.sdf*100*128*100*35*"}));
    }

    void lettersAToZFoldTheRestDoNot_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("same");
        // Only the ASCII letters A to Z fold case: /Data/Test.sdf matches /DATA/test.SDF, but ä
        // and Ä stay distinct.
        QTest::newRow("ascii case") << "/Data/Test.sdf" << "/DATA/test.SDF" << true;
        QTest::newRow("umlaut case") << "/d/ä.sdf" << "/d/Ä.sdf" << false;
        QTest::newRow("different") << "/d/a.sdf" << "/d/b.sdf" << false;
        // Cyrillic names of equal length must still count as different files.
        QTest::newRow("non-ANSI, same length") << "/d/Данные.sdf" << "/d/Записи.sdf" << false;
    }

    void lettersAToZFoldTheRestDoNot()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, same);
        const QStringList entries =
            ConnectionHistory::withConnection(ConnectionHistory::withConnection({}, connection(first)), connection(second));
        QCOMPARE(entries.size(), same ? 1 : 2);
        // The surviving top entry carries the newer spelling, second.
        QCOMPARE(*ConnectionHistory::entryName(entries.first()), second);
    }

    void entryWithoutNameNeverMatches()
    {
        const QStringList stored{"*100*128*100*35*", "/d/a.sdf*1*16*50*30*"};
        const QStringList entries = ConnectionHistory::withConnection(stored, connection("/d/a.sdf"));
        // The nameless entry can never match, so it is kept, while the older a.sdf entry is
        // replaced.
        QCOMPARE(entries, (QStringList{"/d/a.sdf*100*128*100*35*", "*100*128*100*35*"}));
    }

    void onlyTheFirstMatchingEntryGoes()
    {
        const QStringList stored{"/d/a.sdf*1*16*50*30*", "/D/A.sdf*2*16*50*30*"};
        const QStringList entries = ConnectionHistory::withConnection(stored, connection("/d/a.sdf"));
        // Only the first case-insensitive match is removed; the later /D/A.sdf entry stays.
        QCOMPARE(entries, (QStringList{"/d/a.sdf*100*128*100*35*", "/D/A.sdf*2*16*50*30*"}));
    }

    void namesThatWouldBreakTheFormatAreNotRecorded_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("recordable");
        QTest::newRow("plain") << "/d/a b.sdf" << true;
        QTest::newRow("bar") << "/d/a|b.sdf" << false;
        QTest::newRow("star") << "/d/a*b.sdf" << false;
        QTest::newRow("line break") << "/d/a\nb.sdf" << false;
        // An empty name cannot be recorded either.
        QTest::newRow("empty") << "" << false;
    }

    void namesThatWouldBreakTheFormatAreNotRecorded()
    {
        QFETCH(QString, name);
        QFETCH(bool, recordable);
        QCOMPARE(ConnectionHistory::canRecord(name), recordable);
    }
};

TESSALY_TEST_MAIN(TestConnectionHistory)
#include "tst_connectionhistory.moc"
