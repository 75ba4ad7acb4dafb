/*
 * Tests ScriptBlock's choice of what to run from an editor's script. splitLines breaks the text
 * into lines at CRLF, LF or CR. blockAt takes the block of non-blank lines at the caret's line and
 * joins it with CRLF; a blank line belongs to the block above, or to the block below when no block
 * is above. textToRun returns a non-empty selection unchanged and otherwise the block at the
 * caret.
 */
#include "TestEnvironment.h"

#include "script/ScriptBlock.h"

class TestScriptBlock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void blockAtCaret_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("caretLine");
        QTest::addColumn<QString>("expected");
        const QString three = QStringLiteral("SELECT 1\nFROM a\n\nSELECT 2\nFROM b\n\nSELECT 3");
        QTest::newRow("caret on the second of three statements") << three << 3 << "SELECT 2\r\nFROM b";
        QTest::newRow("caret on the last line of a block") << three << 4 << "SELECT 2\r\nFROM b";
        QTest::newRow("caret on the blank line between statements runs the one above") << three << 2
                                                                                         << "SELECT 1\r\nFROM a";
        QTest::newRow("caret on the last statement") << three << 6 << "SELECT 3";
        QTest::newRow("caret on the first line") << three << 0 << "SELECT 1\r\nFROM a";
        QTest::newRow("blank lines at the top run the first block below") << "\n  \nSELECT 1\nFROM a\n\nSELECT 2" << 0
                                                                          << "SELECT 1\r\nFROM a";
        QTest::newRow("several blank lines between blocks") << "SELECT 1\n\n\t\n\nSELECT 2" << 3 << "SELECT 1";
        QTest::newRow("blank lines after the last block") << "SELECT 1\nSELECT 2\n\n\n" << 4
                                                          << "SELECT 1\r\nSELECT 2";
        QTest::newRow("blanks and control characters count as blank") << "SELECT 1\n \t\x01 \nSELECT 2" << 2
                                                                       << "SELECT 2";
        QTest::newRow("lines keep their leading and trailing blanks") << "  SELECT 1  \n\tFROM a\t" << 1
                                                                      << "  SELECT 1  \r\n\tFROM a\t";
        QTest::newRow("a single line") << "SELECT 1" << 0 << "SELECT 1";
        // When no line has text, the caret's block is the last line exactly as it is, blanks
        // included.
        QTest::newRow("only blank lines: the last line, empty") << "\n\n" << 1 << "";
        QTest::newRow("only blank lines: the last line as it stands") << "\n \n  " << 0 << "  ";
        QTest::newRow("an empty editor") << "" << 0 << "";
    }

    void blockAtCaret()
    {
        QFETCH(QString, script);
        QFETCH(int, caretLine);
        QFETCH(QString, expected);
        QCOMPARE(ScriptBlock::blockAt(ScriptBlock::splitLines(script), caretLine), expected);
    }

    void selectionRunsExactlyAsSelected()
    {
        const QStringList lines = ScriptBlock::splitLines(QStringLiteral("SELECT 1\nFROM a\n\nSELECT 2"));
        const QString selection = QStringLiteral("FROM a\n\nSEL");
        // A selection is returned unchanged, even when it spans blocks and cuts a word.
        QCOMPARE(ScriptBlock::textToRun(lines, 0, selection), selection);
        QCOMPARE(ScriptBlock::textToRun(lines, 3, QString()), QStringLiteral("SELECT 2"));
        // With no lines, nothing is returned, even with a selection.
        QCOMPARE(ScriptBlock::textToRun({}, 0, selection), QString());
    }

    void linesSplitAtEveryKindOfBreak()
    {
        QCOMPARE(ScriptBlock::splitLines(QStringLiteral("a\r\nb\nc\rd")), (QStringList{"a", "b", "c", "d"}));
        // A trailing break yields a final empty line.
        QCOMPARE(ScriptBlock::splitLines(QStringLiteral("a\n")), (QStringList{"a", ""}));
    }
};

TESSALY_TEST_MAIN(TestScriptBlock)
#include "tst_scriptblock.moc"
