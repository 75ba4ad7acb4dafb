/*
 * Checks how ConnectDialogHistory reads a stored connection list. Entries end with '|', and the
 * fields of an entry are split by '*': first the file name, then timeout, size, escalation and an
 * engine code. Entries with no '*' still count as entries but give no item, and each item keeps
 * the index of its entry. Missing numbers fall back to 100, 128, 100 and cv35. itemOf looks a name
 * up in upper case and prefers an exact spelling.
 */
#include "TestEnvironment.h"

#include "connection/ConnectDialogHistory.h"

using Options = ConnectDialogHistory::Options;

// Registers Options with Qt's meta-type system, which QTest::addColumn<Options> and QFETCH need.
Q_DECLARE_METATYPE(Options)

namespace {

// Builds the expected Options in the order timeout, size, escalation, version, so each data row
// reads like the stored fields.
Options options(int timeout, int size, int escalation, std::optional<TCompactVersion> version)
{
    return Options{timeout, size, escalation, version};
}

} // namespace

class TestConnectDialogHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemsCarryTheirEntryIndex()
    {
        const ConnectDialogHistory history(
            QStringLiteral("/d/a.sdf*100*128*100*35*|no star at all|*5*16*50*30*|/d/Ä b.sdf*1*2*3*30*|"));
        // Four entries, since the closing '|' adds none. "no star at all" has no '*', so it is the
        // entry left out of the items, which keep entry indices 0, 2 and 3.
        QCOMPARE(history.entries().size(), 4);
        const QList<ConnectDialogHistory::Item>& items = history.items();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0].fileName, QStringLiteral("/d/a.sdf"));
        QCOMPARE(items[0].entryIndex, 0);
        QCOMPARE(items[1].fileName, QString());
        QCOMPARE(items[1].entryIndex, 2);
        QCOMPARE(items[2].fileName, QStringLiteral("/d/Ä b.sdf"));
        QCOMPARE(items[2].entryIndex, 3);
    }

    void emptyValueGivesNoItems()
    {
        QVERIFY(ConnectDialogHistory(QString()).items().isEmpty());
        // A lone '|' yields no items either.
        QVERIFY(ConnectDialogHistory(QStringLiteral("|")).items().isEmpty());
    }

    void optionsOfEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<Options>("expected");
        QTest::newRow("stored by the program") << "/d/a.sdf*5*256*300*35*" << options(5, 256, 300, TCompactVersion::cv35);
        QTest::newRow("engine 3.0") << "/d/a.sdf*0*16*50*30*" << options(0, 16, 50, TCompactVersion::cv30);
        // 40 is not a known engine code, so the version is empty while the three numbers are still
        // read.
        QTest::newRow("unknown engine code") << "/d/a.sdf*1*2*3*40*" << options(1, 2, 3, std::nullopt);
        // With only the name, every number keeps its default.
        QTest::newRow("name only") << "/d/a.sdf*" << options(100, 128, 100, TCompactVersion::cv35);
        QTest::newRow("last number without its star") << "/d/a.sdf*1*2*3*30" << options(1, 2, 3, TCompactVersion::cv35);
        // The timeout 'x' is unreadable, and the expected defaults show that the following 30 is
        // not taken as the engine code either.
        QTest::newRow("unreadable first number stays for the next")
            << "/d/a.sdf*x*30*" << options(100, 128, 100, TCompactVersion::cv35);
        QTest::newRow("one empty field is skipped")
            << "/d/a.sdf**7*8*9*30*" << options(7, 8, 9, TCompactVersion::cv30);
        // Traced: the first empty field is skipped, the second stands for the timeout and gives
        // 100, 7 becomes the size, and the escalation keeps 100.
        QTest::newRow("two empty fields: the second gives a default")
            << "/d/a.sdf***7*" << options(100, 7, 100, TCompactVersion::cv35);
        QTest::newRow("no name") << "*5*16*50*30*" << options(5, 16, 50, TCompactVersion::cv30);
        QTest::newRow("negative and signed numbers") << "n*-1*+20*30*35*" << options(-1, 20, 30, TCompactVersion::cv35);
    }

    void optionsOfEntry()
    {
        QFETCH(QString, entry);
        QFETCH(Options, expected);
        // Closing the entry with '|', as in a stored list, makes it entry 0.
        const ConnectDialogHistory history(entry + QLatin1Char('|'));
        QCOMPARE(history.optionsOfEntry(0), expected);
    }

    void typedNameTakesTheDefaultsAndKeepsTheVersion()
    {
        QCOMPARE(ConnectDialogHistory::optionsOfTypedName(), options(100, 128, 100, std::nullopt));
    }

    void itemOfComparesInUpperCase_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("item");
        QTest::newRow("same spelling") << "/d/a.sdf" << 0;
        QTest::newRow("other letter case") << "/D/A.SDF" << 0;
        QTest::newRow("letters beyond a-z") << "/D/ÄB.SDF" << 1;
        QTest::newRow("unknown file") << "/d/c.sdf" << -1;
        QTest::newRow("empty name matches the nameless entry") << "" << 2;
        // '/D/ÄB.sdf' matches item 1 only in upper case but matches item 3 exactly, and item 3 is
        // the one returned.
        QTest::newRow("exact spelling before an earlier variant") << "/D/ÄB.sdf" << 3;
    }

    void itemOfComparesInUpperCase()
    {
        QFETCH(QString, fileName);
        QFETCH(int, item);
        // Every entry here has a '*', so item and entry indices coincide.
        const ConnectDialogHistory history(QStringLiteral("/d/a.sdf*1*2*3*30*|/d/äb.sdf*1*2*3*30*|*1*2*3*35*|/D/ÄB.sdf*4*5*6*35*|"));
        QCOMPARE(history.itemOf(fileName), item);
    }
};

TESSALY_TEST_MAIN(TestConnectDialogHistory)
#include "tst_connectdialoghistory.moc"
