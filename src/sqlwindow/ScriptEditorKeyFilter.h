#pragma once

#include <QObject>

class QsciScintilla;
class QKeyEvent;

// WindowFirst: Esc, which stops a running script through the window's shortcut before the
// editor may take it. AltLetter: Alt with a character key, which belongs to the menus'
// mnemonics and never types into the script.
enum class ScriptEditorKey { None, Save, PreviousPage, NextPage, Indent, Outdent, NewLine, WindowFirst, AltLetter };

// The script editor's own keys, decided before the editor sees them. Tab and Shift+Tab indent
// and outdent here and never move the focus or type a tab; Enter starts a line indented
// exactly as the caret's line; the window acts on the others.
class ScriptEditorKeyFilter : public QObject
{
    Q_OBJECT

public:
    // Installs itself on `editor`, which becomes its parent.
    explicit ScriptEditorKeyFilter(QsciScintilla& editor);

    static ScriptEditorKey keyFor(int key, Qt::KeyboardModifiers modifiers);

Q_SIGNALS:
    void savePressed();         // Ctrl+S
    void previousPagePressed(); // Ctrl+Shift+Tab
    void nextPagePressed();     // Ctrl+Tab

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(const QKeyEvent& event);

    QsciScintilla& m_editor;
};
