#pragma once

#include <QString>
#include <QStringList>

// Which text of the script a run sends: a script holds many statements separated by
// blank lines, and without a selection the user runs the block under the caret.
class ScriptBlock
{
public:
    // A line is blank when nothing is left after trimming characters below code 33
    // (blanks and control characters) from both ends.
    static bool isBlank(const QString& line);

    // The block of consecutive non-blank lines at the caret line, joined by CR LF, lines
    // kept as they are. A caret on blank lines takes the block above it, or, on blank
    // lines at the top, the first block below. Empty for no lines.
    static QString blockAt(const QStringList& lines, int caretLine);
    // The line where the block at the caret line starts; 0 for no lines.
    static int blockStart(const QStringList& lines, int caretLine);

    // The selection when there is one, otherwise the block at the caret.
    static QString textToRun(const QStringList& lines, int caretLine, const QString& selectedText);

    // The lines of an editor text, split at CR LF, LF and CR.
    static QStringList splitLines(const QString& text);

private:
    static int firstLineOfBlock(const QStringList& lines, int caretLine);
    static int lastLineOfBlock(const QStringList& lines, int firstLine);
};
