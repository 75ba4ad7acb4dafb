/*
 * Intercepts the script editor's keys through an event filter that the editor owns, maps each key
 * to a ScriptEditorKey with keyFor, and then runs an editor command, emits a signal for the
 * window, or lets the event pass. Each key is seen twice: during ShortcutOverride the filter
 * decides whether window shortcuts and mnemonics get it first, and on the KeyPress that follows it
 * runs the action.
 */
#include "sqlwindow/ScriptEditorKeyFilter.h"

#include "desktop/QsciHeaders.h"
#include "sqlwindow/ScriptEditorCommands.h"

#include <QKeyEvent>

ScriptEditorKeyFilter::ScriptEditorKeyFilter(QsciScintilla& editor) : QObject(&editor), m_editor(editor)
{
    editor.installEventFilter(this);
}

ScriptEditorKey ScriptEditorKeyFilter::keyFor(int key, Qt::KeyboardModifiers modifiers)
{
    // Dropping the keypad flag makes the keypad's Enter count as Enter with no modifier.
    modifiers &= ~Qt::KeypadModifier;
    // Qt reports Shift+Tab as Key_Backtab, so either that key or Shift makes the step backwards.
    const bool backwards = key == Qt::Key_Backtab || modifiers.testFlag(Qt::ShiftModifier);
    const Qt::KeyboardModifiers others = modifiers & ~Qt::ShiftModifier;
    if (key == Qt::Key_S && modifiers == Qt::ControlModifier)
        return ScriptEditorKey::Save;
    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier)
        return ScriptEditorKey::WindowFirst;
    // Key codes from Key_Space up to Key_Escape are the character keys; Shift may be held, so
    // Alt+Shift+A is still AltLetter.
    if (key >= Qt::Key_Space && key < Qt::Key_Escape && others == Qt::AltModifier)
        return ScriptEditorKey::AltLetter;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier)
        return ScriptEditorKey::NewLine;
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
        return ScriptEditorKey::None;
    // Ctrl+Tab pages forward and Ctrl+Shift+Tab back; Tab with Alt or any other modifier mix is
    // None.
    if (others == Qt::ControlModifier)
        return backwards ? ScriptEditorKey::PreviousPage : ScriptEditorKey::NextPage;
    if (others == Qt::NoModifier)
        return backwards ? ScriptEditorKey::Outdent : ScriptEditorKey::Indent;
    return ScriptEditorKey::None;
}

// Tab reaches QWidget::event as a focus move before any key press handler, so the keys are
// taken here; the shortcut override keeps window shortcuts from claiming them first.
bool ScriptEditorKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_editor)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        const ScriptEditorKey editorKey = keyFor(key.key(), key.modifiers());
        // Not accepted, and kept from the editor, which would claim Esc: shortcuts and
        // mnemonics go first, and only a key none of them takes reaches the editor.
        if (editorKey == ScriptEditorKey::WindowFirst || editorKey == ScriptEditorKey::AltLetter)
            return true;
        if (editorKey != ScriptEditorKey::None)
            event->accept();
        return false;
    }
    if (event->type() == QEvent::KeyPress)
        return handleKey(static_cast<const QKeyEvent&>(*event));
    return false;
}

bool ScriptEditorKeyFilter::handleKey(const QKeyEvent& event)
{
    switch (keyFor(event.key(), event.modifiers())) {
    case ScriptEditorKey::None: return false;
    // Esc reaches this point only when no shortcut took it, and is then left to the editor.
    case ScriptEditorKey::WindowFirst: return false;
    // Swallowed, so an Alt key no mnemonic took never types into the script.
    case ScriptEditorKey::AltLetter: return true;
    case ScriptEditorKey::Save: Q_EMIT savePressed(); return true;
    case ScriptEditorKey::PreviousPage: Q_EMIT previousPagePressed(); return true;
    case ScriptEditorKey::NextPage: Q_EMIT nextPagePressed(); return true;
    case ScriptEditorKey::Indent: ScriptEditorCommands::indent(m_editor); return true;
    case ScriptEditorKey::Outdent: ScriptEditorCommands::outdent(m_editor); return true;
    case ScriptEditorKey::NewLine: ScriptEditorCommands::newLine(m_editor); return true;
    }
    return false;
}
