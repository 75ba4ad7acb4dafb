/*
 * Tests ScriptWordSeparators. wordAt finds the word touching a byte offset in a line, and
 * wordCharacters lists the bytes that may form words, leaving the separators out.
 */
#include "TestEnvironment.h"

#include "script/ScriptWordSeparators.h"

class TestScriptWordSeparators : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wordAtCaret_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("word");
        QTest::newRow("inside a word") << QByteArray("SELECT name FROM") << 9 << "name";
        QTest::newRow("at a word's start") << QByteArray("SELECT name FROM") << 7 << "name";
        // Caret 11 sits just after "name", which still counts as touching it.
        QTest::newRow("at a word's end") << QByteArray("SELECT name FROM") << 11 << "name";
        QTest::newRow("between two separators") << QByteArray("a  b") << 2 << "";
        QTest::newRow("dot separates") << QByteArray("sys.tables") << 6 << "tables";
        // Offset 22 falls between a and b, which the > on each side bounds.
        QTest::newRow("every listed separator")
            << QByteArray("$x%x&x,x.x/x:x;x<x=x>ab>") << 22 << "ab";
        QTest::newRow("brackets belong to the word") << QByteArray("count(*) x") << 2 << "count(*)";
        // The caret is a byte offset, and the UTF-8 bytes of ü and ß count as word characters, so
        // the whole word comes back.
        QTest::newRow("non-ASCII letters") << QByteArray("x = grüße;") << 5 << QString::fromUtf8("grüße");
        // The caret precedes a tab and has nothing before it, so no word touches it.
        QTest::newRow("tab separates") << QByteArray("\tabc") << 0 << "";
        QTest::newRow("empty line") << QByteArray() << 0 << "";
    }

    void wordAtCaret()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, caret);
        QFETCH(QString, word);
        QCOMPARE(ScriptWordSeparators::wordAt(line, caret), word);
    }

    void wordCharactersLeaveOutTheSeparators()
    {
        const QByteArray characters = ScriptWordSeparators::wordCharacters();
        for (const char separator : QByteArray("$%&,./:;<=>"))
            QVERIFY(!characters.contains(separator));
        for (const char member : QByteArray("aZ09_@#("))
            QVERIFY(characters.contains(member));
    }
};

TESSALY_TEST_MAIN(TestScriptWordSeparators)
#include "tst_scriptwordseparators.moc"
