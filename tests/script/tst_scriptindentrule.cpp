/*
 * Checks ScriptIndentRule's Tab and Shift-Tab handling. Each row gives lines, a selection and a
 * direction. The test asks the rule for an IndentPlan, replays its tab edits on a copy of the
 * lines, and compares both the text and the plan's new selection with the row's expectations.
 */
#include "TestEnvironment.h"

#include "script/ScriptIndentRule.h"

Q_DECLARE_METATYPE(TextSelection)

char* toString(const TextSelection& selection)
{
    return qstrdup(QString::asprintf("anchor %d:%d caret %d:%d", selection.anchor.line, selection.anchor.index,
                                     selection.caret.line, selection.caret.index)
                       .toUtf8()
                       .constData());
}

namespace {

TextSelection selected(int anchorLine, int anchorIndex, int caretLine, int caretIndex)
{
    return {{anchorLine, anchorIndex}, {caretLine, caretIndex}};
}

// Replays the edits in plan order on a copy of the lines, each against the line as earlier edits
// left it. Insert puts one tab before the index; any other kind removes the single character at
// the index.
QStringList applied(QStringList lines, const IndentPlan& plan)
{
    for (const TabEdit& edit : plan.edits) {
        QString& line = lines[edit.at.line];
        if (edit.kind == TabEdit::Kind::Insert)
            line.insert(edit.at.index, QLatin1Char('\t'));
        else
            line.remove(edit.at.index, 1);
    }
    return lines;
}

} // namespace

class TestScriptIndentRule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tabAndShiftTab_data()
    {
        QTest::addColumn<bool>("outdent");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<TextSelection>("selection");
        QTest::addColumn<QStringList>("expectedLines");
        QTest::addColumn<TextSelection>("expectedSelection");

        const QStringList plain{"abc", "def", "ghi", "jkl"};
        const QStringList indented{"\tabc", "\tdef", "\tghi", "jkl"};
        QTest::newRow("tab on three lines selected bottom-up")
            << false << plain << selected(2, 2, 0, 1) << indented << selected(2, 3, 0, 2);
        QTest::newRow("shift-tab undoes it, still bottom-up")
            << true << indented << selected(2, 3, 0, 2) << plain << selected(2, 2, 0, 1);
        QTest::newRow("tab top-down")
            << false << plain << selected(0, 1, 2, 2) << indented << selected(0, 2, 2, 3);
        QTest::newRow("selection ending at a line start takes that line")
            << false << plain << selected(0, 0, 2, 0) << QStringList{"\tabc", "\tdef", "\tghi", "jkl"}
            << selected(0, 1, 2, 0);
        QTest::newRow("shift-tab on blank-indented lines changes nothing")
            << true << QStringList{"  a", "  b"} << selected(0, 0, 1, 3) << QStringList{"  a", "  b"}
            << selected(0, 0, 1, 3);
        QTest::newRow("shift-tab removes only leading tabs")
            << true << QStringList{"\ta", " b", "\t\tc"} << selected(2, 3, 0, 1) << QStringList{"a", " b", "\tc"}
            << selected(2, 2, 0, 0);
        QTest::newRow("tab in the middle of a word")
            << false << QStringList{"abcd"} << selected(0, 2, 0, 2) << QStringList{"ab\tcd"} << selected(0, 3, 0, 3);
        QTest::newRow("shift-tab deletes the tab before the caret")
            << true << QStringList{"a\tb"} << selected(0, 2, 0, 2) << QStringList{"ab"} << selected(0, 1, 0, 1);
        QTest::newRow("shift-tab after another character does nothing")
            << true << QStringList{"\tab"} << selected(0, 2, 0, 2) << QStringList{"\tab"} << selected(0, 2, 0, 2);
        // Without a range, only the character just before the caret counts, and the tab ending the
        // previous line is not reached.
        QTest::newRow("shift-tab at a line start does nothing")
            << true << QStringList{"a\t", "\tb"} << selected(1, 0, 1, 0) << QStringList{"a\t", "\tb"}
            << selected(1, 0, 1, 0);
        QTest::newRow("shift-tab at the very start does nothing")
            << true << QStringList{"\ta"} << selected(0, 0, 0, 0) << QStringList{"\ta"} << selected(0, 0, 0, 0);
    }

    void tabAndShiftTab()
    {
        QFETCH(bool, outdent);
        QFETCH(QStringList, lines);
        QFETCH(TextSelection, selection);
        QFETCH(QStringList, expectedLines);
        QFETCH(TextSelection, expectedSelection);
        // Answers from the unedited row lines, and returns false past a line's end instead of
        // indexing beyond it.
        const auto isTabAt = [&lines](TextPoint at) {
            return at.index < lines[at.line].size() && lines[at.line][at.index] == QLatin1Char('\t');
        };
        // indent needs only the selection, while outdent also needs to know which characters are
        // tabs.
        const IndentPlan plan =
            outdent ? ScriptIndentRule::outdent(selection, isTabAt) : ScriptIndentRule::indent(selection);
        QCOMPARE(applied(lines, plan), expectedLines);
        QCOMPARE(plan.selection, expectedSelection);
    }
};

TESSALY_TEST_MAIN(TestScriptIndentRule)
#include "tst_scriptindentrule.moc"
