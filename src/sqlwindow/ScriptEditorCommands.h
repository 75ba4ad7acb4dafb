#pragma once

#include "resultsets/TSearchParams.h"
#include "script/ScriptIndentRule.h"

#include <QString>

class QsciScintilla;

// The script editor's commands that work on its text: indent and outdent, the proposed search
// text and the editor search. Points are byte columns, as the editor counts them.
class ScriptEditorCommands
{
public:
    // Makes the editor's word characters those of the script editor's word separators.
    static void useWordSeparators(QsciScintilla& editor);

    static void indent(QsciScintilla& editor);
    static void outdent(QsciScintilla& editor);
    // Replaces the selection by a line break followed by the blanks and tabs that lead the
    // caret's line (up to the caret), exactly as they stand; one undo step.
    static void newLine(QsciScintilla& editor);

    // The editor's whole text. Unlike QsciScintilla::text(), it keeps a U+FEFF at the start.
    static QString wholeText(const QsciScintilla& editor);

    static TextSelection selection(const QsciScintilla& editor);
    static void setSelection(QsciScintilla& editor, const TextSelection& selection);

    // The selected text, or without a selection the word at the caret.
    static QString proposedSearchText(const QsciScintilla& editor);

    // Searches for `params.Text` from the top or from the caret, with WholeWord and MatchCase,
    // and selects the match. Without a match nothing changes. Returns whether one was found.
    static bool find(QsciScintilla& editor, const TSearchParams& params);
    // Searches on from the caret and, without a match there, once more from the top; then
    // scrolls the caret into view. FromTop is not consulted.
    static bool repeatFind(QsciScintilla& editor, const TSearchParams& params);

private:
    static void apply(QsciScintilla& editor, const IndentPlan& plan);
    static long position(const QsciScintilla& editor, TextPoint point);
    static TextPoint point(const QsciScintilla& editor, long position);
    static bool findFrom(QsciScintilla& editor, const TSearchParams& params, bool fromTop);
};
