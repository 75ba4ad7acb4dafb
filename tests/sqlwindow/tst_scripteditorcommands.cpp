/*
 * Builds a window with a QsciScintilla editor and a line edit, then tests the commands and key
 * filter of the script editor. The tests cover how keys map to meanings, Tab and Shift+Tab on
 * selections, Enter copying indentation, undo steps, signals for window keys, the proposed search
 * text, and find and repeat-find with their options. init builds a new window for each test and
 * waits until it is active, so key clicks reach the editor. selection() reads anchor and caret
 * back through ScriptEditorCommands, so the tests can check the direction of a selection.
 */
#include "TestEnvironment.h"

#include "desktop/QsciHeaders.h"
#include "sqlwindow/ScriptEditorCommands.h"
#include "sqlwindow/ScriptEditorKeyFilter.h"
#include "sqlwindow/TSQLCompact30HighlighterU.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <memory>

// The script editor in a window with a second control to which Tab could move the focus.
class EditorWindow : public QWidget
{
public:
    // The line edit after the editor gives Tab somewhere to move the focus, so the tests can check
    // that the focus stays in the editor.
    EditorWindow()
    {
        auto* layout = new QVBoxLayout(this);
        editor = new QsciScintilla(this);
        editor->setUtf8(true);
        ScriptEditorCommands::useWordSeparators(*editor);
        keys = new ScriptEditorKeyFilter(*editor);
        layout->addWidget(editor);
        layout->addWidget(new QLineEdit(this));
    }

    QsciScintilla* editor;
    ScriptEditorKeyFilter* keys;
};

class TestScriptEditorCommands : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EditorWindow> m_window;
    QsciScintilla* m_editor = nullptr;

    // The anchor comes first and the caret second, so a selection can run bottom-up.
    void select(int anchorLine, int anchorIndex, int caretLine, int caretIndex)
    {
        m_editor->setSelection(anchorLine, anchorIndex, caretLine, caretIndex);
    }

    TextSelection selection() const { return ScriptEditorCommands::selection(*m_editor); }

private Q_SLOTS:
    void init()
    {
        m_window = std::make_unique<EditorWindow>();
        m_editor = m_window->editor;
        m_window->show();
        m_editor->setFocus();
        // Key clicks go to the focused widget, so each test waits until the window is active.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void cleanup() { m_window.reset(); }

    void keysOfTheEditor_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("meaning");
        QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << int(ScriptEditorKey::Indent);
        // Shift+Tab can arrive as Backtab or as Tab with Shift, and both must outdent.
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << int(ScriptEditorKey::Outdent);
        QTest::newRow("Shift+Tab as Tab") << int(Qt::Key_Tab) << int(Qt::ShiftModifier) << int(ScriptEditorKey::Outdent);
        QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << int(ScriptEditorKey::NextPage);
        QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                        << int(ScriptEditorKey::PreviousPage);
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << int(Qt::ControlModifier) << int(ScriptEditorKey::Save);
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << int(ScriptEditorKey::NewLine);
        QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << int(ScriptEditorKey::None);
        QTest::newRow("S") << int(Qt::Key_S) << int(Qt::NoModifier) << int(ScriptEditorKey::None);
        QTest::newRow("Alt+Tab") << int(Qt::Key_Tab) << int(Qt::AltModifier) << int(ScriptEditorKey::None);
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier) << int(ScriptEditorKey::WindowFirst);
        QTest::newRow("Alt+D") << int(Qt::Key_D) << int(Qt::AltModifier) << int(ScriptEditorKey::AltLetter);
        QTest::newRow("Alt+Shift+7") << int(Qt::Key_7) << int(Qt::AltModifier | Qt::ShiftModifier)
                                     << int(ScriptEditorKey::AltLetter);
        // Ctrl+Alt is how AltGr reports on some keyboards, so it must not count as an Alt letter.
        QTest::newRow("Ctrl+Alt+D (AltGr)") << int(Qt::Key_D) << int(Qt::ControlModifier | Qt::AltModifier)
                                            << int(ScriptEditorKey::None);
        QTest::newRow("Ctrl+Alt+S") << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::AltModifier)
                                    << int(ScriptEditorKey::None);
    }

    void keysOfTheEditor()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, meaning);
        QCOMPARE(int(ScriptEditorKeyFilter::keyFor(key, Qt::KeyboardModifiers(modifiers))), meaning);
    }

    void tabIndentsABottomUpSelectionAndKeepsIt()
    {
        m_editor->setText(QStringLiteral("SELECT a\nFROM t\nWHERE b = 1\n-- end"));
        select(2, 3, 0, 2);
        const QString selectedBefore = m_editor->selectedText();

        QTest::keyClick(m_editor, Qt::Key_Tab);
        QCOMPARE(m_editor->text(), QStringLiteral("\tSELECT a\n\tFROM t\n\tWHERE b = 1\n-- end"));
        QCOMPARE(m_editor->selectedText(), QString(selectedBefore).replace("\n", "\n\t"));
        // Both ends move one column right, and the anchor stays at the bottom, so the selection
        // keeps its direction.
        QCOMPARE(selection(), (TextSelection{{2, 4}, {0, 3}}));
        // QTRY waits in case Tab moved the focus on to the line edit.
        QTRY_COMPARE(QApplication::focusWidget(), m_editor);

        QTest::keyClick(m_editor, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(m_editor->text(), QStringLiteral("SELECT a\nFROM t\nWHERE b = 1\n-- end"));
        QCOMPARE(selection(), (TextSelection{{2, 3}, {0, 2}}));
        QTRY_COMPARE(QApplication::focusWidget(), m_editor);
    }

    void enterCopiesTheLeadingWhitespaceExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("expected");
        // The new line gets the same ten blanks, not a tab plus two blanks, even though tabs are
        // used with width 8.
        QTest::newRow("ten blanks at tab width 8") << "          SELECT" << 16 << "          SELECT\n          ";
        QTest::newRow("tab and blanks") << "\t  x" << 4 << "\t  x\n\t  ";
        // The two blanks before the caret stay on the first line. The new line gets those two
        // blanks before the remaining "  x".
        QTest::newRow("caret inside the indentation") << "    x" << 2 << "  \n    x";
        // Without indentation, nothing is added: the blank after the caret simply moves down.
        QTest::newRow("no indentation") << "SELECT 1" << 6 << "SELECT\n 1";
    }

    void enterCopiesTheLeadingWhitespaceExactly()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, expected);
        m_editor->setTabWidth(8);
        m_editor->setIndentationsUseTabs(true);
        m_editor->setText(text);
        m_editor->setCursorPosition(0, caret);
        QTest::keyClick(m_editor, Qt::Key_Return);
        QCOMPARE(m_editor->text(), expected);
        // One undo restores the text, so the line break and its indentation form a single undo
        // step.
        m_editor->undo();
        QCOMPARE(m_editor->text(), text);
    }

    void oneUndoStepPerTab()
    {
        m_editor->setText(QStringLiteral("a\nb\nc"));
        select(0, 0, 2, 1);
        QTest::keyClick(m_editor, Qt::Key_Tab);
        // One undo removes the tabs on all three lines.
        m_editor->undo();
        QCOMPARE(m_editor->text(), QStringLiteral("a\nb\nc"));
    }

    void shiftTabOnBlankIndentedLinesChangesNothing()
    {
        m_editor->setText(QStringLiteral("  SELECT a\n    FROM t"));
        // These lines are indented with blanks, and Shift+Tab leaves both the text and the
        // selection unchanged.
        select(0, 0, 1, 6);
        QTest::keyClick(m_editor, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(m_editor->text(), QStringLiteral("  SELECT a\n    FROM t"));
        QCOMPARE(selection(), (TextSelection{{0, 0}, {1, 6}}));
        QTRY_COMPARE(QApplication::focusWidget(), m_editor);
    }

    void tabWithoutSelectionInsertsAtTheCaret()
    {
        m_editor->setText(QStringLiteral("SELECT"));
        m_editor->setCursorPosition(0, 3);
        QTest::keyClick(m_editor, Qt::Key_Tab);
        // Without a selection, the tab goes in at column 3, and Shift+Tab removes it again.
        QCOMPARE(m_editor->text(), QStringLiteral("SEL\tECT"));
        QTest::keyClick(m_editor, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(m_editor->text(), QStringLiteral("SELECT"));
    }

    void windowKeysAreSignalled()
    {
        QSignalSpy save(m_window->keys, &ScriptEditorKeyFilter::savePressed);
        QSignalSpy next(m_window->keys, &ScriptEditorKeyFilter::nextPagePressed);
        QSignalSpy previous(m_window->keys, &ScriptEditorKeyFilter::previousPagePressed);
        m_editor->setText(QStringLiteral("x"));
        QTest::keyClick(m_editor, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(m_editor, Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClick(m_editor, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(save.count(), 1);
        QCOMPARE(next.count(), 1);
        QCOMPARE(previous.count(), 1);
        // Each window key fires its signal once and leaves the text unchanged.
        QCOMPARE(m_editor->text(), QStringLiteral("x"));
    }

    void proposedSearchText()
    {
        m_editor->setText(QStringLiteral("SELECT name FROM sys.tables"));
        // Column 24 lies inside "tables". The word under the caret stops at the dot, so "sys." is
        // not part of it.
        m_editor->setCursorPosition(0, 24);
        QCOMPARE(ScriptEditorCommands::proposedSearchText(*m_editor), QStringLiteral("tables"));
        select(0, 0, 0, 11);
        // With a selection, the selected text is proposed instead.
        QCOMPARE(ScriptEditorCommands::proposedSearchText(*m_editor), QStringLiteral("SELECT name"));
    }

    void findFromTopAndFromTheCaret()
    {
        m_editor->setText(QStringLiteral("abc x\nABC y\nabcd z"));
        m_editor->setCursorPosition(1, 0);
        TSearchParams params;
        params.Text = QStringLiteral("abc");
        QVERIFY(ScriptEditorCommands::find(*m_editor, params));
        QCOMPARE(selection(), (TextSelection{{1, 0}, {1, 3}}));

        params.MatchCase = true;
        params.WholeWord = true;
        m_editor->setCursorPosition(1, 0);
        QVERIFY(!ScriptEditorCommands::find(*m_editor, params));
        QCOMPARE(selection(), (TextSelection{{1, 0}, {1, 0}}));

        params.FromTop = true;
        QVERIFY(ScriptEditorCommands::find(*m_editor, params));
        QCOMPARE(selection(), (TextSelection{{0, 0}, {0, 3}}));
    }

    void repeatFindWrapsToTheTop()
    {
        m_editor->setText(QStringLiteral("one match\nnothing\nmore text"));
        TSearchParams params;
        params.Text = QStringLiteral("match");
        params.FromTop = true;
        m_editor->setCursorPosition(2, 9);
        // The caret is at the end of the last line, so repeatFind wraps to the top to find the
        // only match.
        QVERIFY(ScriptEditorCommands::repeatFind(*m_editor, params));
        QCOMPARE(selection(), (TextSelection{{0, 4}, {0, 9}}));
        // Searching again finds the same single match.
        QVERIFY(ScriptEditorCommands::repeatFind(*m_editor, params));
        QCOMPARE(selection(), (TextSelection{{0, 4}, {0, 9}}));

        params.Text = QStringLiteral("absent");
        QVERIFY(!ScriptEditorCommands::repeatFind(*m_editor, params));
        // A failed repeat search leaves the previous selection in place.
        QCOMPARE(selection(), (TextSelection{{0, 4}, {0, 9}}));
    }

    void wholeWordUsesTheWordSeparators()
    {
        TSQLCompact30HighlighterU highlighter;
        m_editor->setLexer(&highlighter);
        m_editor->setText(QStringLiteral("(name) name.y"));
        TSearchParams params;
        params.Text = QStringLiteral("name");
        params.WholeWord = true;
        params.FromTop = true;
        QVERIFY(ScriptEditorCommands::find(*m_editor, params));
        // The expected match is the "name" at column 7, before the dot, and not the one in
        // parentheses at column 1.
        QCOMPARE(selection(), (TextSelection{{0, 7}, {0, 11}}));
        // The lexer is removed before the local highlighter goes out of scope.
        m_editor->setLexer(nullptr);
    }
};

TESSALY_TEST_MAIN(TestScriptEditorCommands)
#include "tst_scripteditorcommands.moc"
