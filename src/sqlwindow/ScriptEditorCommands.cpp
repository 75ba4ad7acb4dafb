/*
 * Carries out the script editor's text commands by sending Scintilla messages directly. Indent and
 * outdent read the selection as line and byte-column points, let ScriptIndentRule plan single-tab
 * inserts and deletes, then apply that plan as one undo step and restore the selection it plans.
 * position() and point() convert between those points and Scintilla's byte offsets, so every
 * command counts bytes rather than QString characters. Searches go through
 * QsciScintilla::findFirst, and wholeText reads the raw buffer so a leading U+FEFF survives.
 */
#include "sqlwindow/ScriptEditorCommands.h"

#include "desktop/QsciHeaders.h"
#include "script/ScriptWordSeparators.h"

#include <QStringDecoder>

void ScriptEditorCommands::useWordSeparators(QsciScintilla& editor)
{
    editor.SendScintilla(QsciScintillaBase::SCI_SETWORDCHARS, ScriptWordSeparators::wordCharacters().constData());
}

void ScriptEditorCommands::indent(QsciScintilla& editor)
{
    apply(editor, ScriptIndentRule::indent(selection(editor)));
}

void ScriptEditorCommands::outdent(QsciScintilla& editor)
{
    const auto isTabAt = [&editor](TextPoint at) {
        // The tab test reads one byte at the point, so a column must be a byte offset on its line.
        return editor.SendScintilla(QsciScintillaBase::SCI_GETCHARAT, position(editor, at)) == '\t';
    };
    apply(editor, ScriptIndentRule::outdent(selection(editor), isTabAt));
}

// One undo step for the whole plan.
void ScriptEditorCommands::apply(QsciScintilla& editor, const IndentPlan& plan)
{
    editor.beginUndoAction();
    // Each edit's offset is looked up afresh from its line, and single-tab edits never add or
    // remove lines, so an edit on one line does not move the line start of another.
    for (const TabEdit& edit : plan.edits) {
        const long at = position(editor, edit.at);
        if (edit.kind == TabEdit::Kind::Insert)
            editor.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, at, "\t");
        else
            editor.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, at, 1L);
    }
    // The planned selection is given in points for the text after the edits and is converted only
    // now, once every edit is in place.
    setSelection(editor, plan.selection);
    editor.endUndoAction();
}

void ScriptEditorCommands::newLine(QsciScintilla& editor)
{
    int line = 0;
    int index = 0;
    editor.getCursorPosition(&line, &index);
    // The index is a byte column, so the line is cut in UTF-8 bytes: for "\t  select" with the
    // caret at byte 5, text is "\t  se", leading stops at 3 and the indentation is "\t  ".
    const QByteArray text = editor.text(line).toUtf8().left(index);
    qsizetype leading = 0;
    while (leading < text.size() && (text[leading] == ' ' || text[leading] == '\t'))
        ++leading;
    const QByteArray indentation = text.left(leading);
    editor.beginUndoAction();
    // SCI_NEWLINE replaces the selection and writes the document's line end; the indentation is
    // then added at the new caret, with its byte count given explicitly.
    editor.SendScintilla(QsciScintillaBase::SCI_NEWLINE);
    editor.SendScintilla(QsciScintillaBase::SCI_ADDTEXT, static_cast<unsigned long>(indentation.size()),
                         indentation.constData());
    editor.endUndoAction();
}

TextSelection ScriptEditorCommands::selection(const QsciScintilla& editor)
{
    return {point(editor, editor.SendScintilla(QsciScintillaBase::SCI_GETANCHOR)),
            point(editor, editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS))};
}

void ScriptEditorCommands::setSelection(QsciScintilla& editor, const TextSelection& selection)
{
    editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, position(editor, selection.anchor),
                         position(editor, selection.caret));
}

long ScriptEditorCommands::position(const QsciScintilla& editor, TextPoint point)
{
    // The line start plus the byte column; the column is not clamped to the line's length.
    return editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, point.line) + point.index;
}

TextPoint ScriptEditorCommands::point(const QsciScintilla& editor, long position)
{
    const int line = int(editor.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, position));
    // The inverse of position(): the line holding the offset, and the offset's distance from that
    // line's start.
    return {line, int(position - editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line))};
}

QString ScriptEditorCommands::proposedSearchText(const QsciScintilla& editor)
{
    if (editor.hasSelectedText())
        return editor.selectedText();
    const TextPoint caret = selection(editor).caret;
    const long lineStart = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, caret.line);
    const long lineEnd = editor.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, caret.line);
    // left() keeps exactly the bytes from line start to line end, so the word lookup sees only
    // this line's text, with no line end.
    return ScriptWordSeparators::wordAt(editor.bytes(int(lineStart), int(lineEnd)).left(lineEnd - lineStart), caret.index);
}

bool ScriptEditorCommands::find(QsciScintilla& editor, const TSearchParams& params)
{
    return findFrom(editor, params, params.FromTop);
}

bool ScriptEditorCommands::repeatFind(QsciScintilla& editor, const TSearchParams& params)
{
    // The second search runs only when the first finds nothing, so the search wraps to the top at
    // most once.
    const bool found = findFrom(editor, params, false) || findFrom(editor, params, true);
    editor.ensureCursorVisible();
    return found;
}

bool ScriptEditorCommands::findFrom(QsciScintilla& editor, const TSearchParams& params, bool fromTop)
{
    if (params.Text.isEmpty())
        return false;
    // findFirst takes -1 for line and index as "from the current position".
    const int from = fromTop ? 0 : -1;
    // Not a regular expression, no wrap and forwards; wrapping is left to repeatFind.
    return editor.findFirst(params.Text, false, params.MatchCase, params.WholeWord, false, true, from, from);
}

QString ScriptEditorCommands::wholeText(const QsciScintilla& editor)
{
    const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // SCI_GETTEXT writes a terminating NUL, so the buffer holds one byte more than the text and is
    // cut back after.
    QByteArray bytes(length + 1, '\0');
    editor.SendScintilla(QsciScintillaBase::SCI_GETTEXT, static_cast<unsigned long>(length + 1), bytes.data());
    bytes.truncate(length);
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}
