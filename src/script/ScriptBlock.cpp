/*
 * Finds the statement block a run should send. Each line is classed as blank or not;
 * firstLineOfBlock moves from the caret to the top of a block, lastLineOfBlock moves from there to
 * its bottom, and blockAt joins that range. textToRun prefers a selection over the block.
 */
#include "script/ScriptBlock.h"

#include <QRegularExpression>

#include <algorithm>

bool ScriptBlock::isBlank(const QString& line)
{
    // An empty line counts as blank, since all_of over no characters holds.
    return std::all_of(line.cbegin(), line.cend(), [](QChar character) { return character.unicode() < 33; });
}

QString ScriptBlock::blockAt(const QStringList& lines, int caretLine)
{
    if (lines.isEmpty())
        return {};
    const int first = blockStart(lines, caretLine);
    const int last = lastLineOfBlock(lines, first);
    return lines.mid(first, last - first + 1).join(QStringLiteral("\r\n"));
}

int ScriptBlock::blockStart(const QStringList& lines, int caretLine)
{
    if (lines.isEmpty())
        return 0;
    // The caret is clamped into the line range, so a caret past the end takes the last block.
    return firstLineOfBlock(lines, std::clamp(caretLine, 0, int(lines.size()) - 1));
}

QString ScriptBlock::textToRun(const QStringList& lines, int caretLine, const QString& selectedText)
{
    if (lines.isEmpty())
        return {};
    if (!selectedText.isEmpty())
        return selectedText;
    return blockAt(lines, caretLine);
}

QStringList ScriptBlock::splitLines(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    return text.split(lineBreak);
}

// Walks up from the caret over blank lines (or, at the top, down to the first
// non-blank one), then up to the start of that block.
int ScriptBlock::firstLineOfBlock(const QStringList& lines, int caretLine)
{
    const int lastLine = int(lines.size()) - 1;
    int line = caretLine;
    while (isBlank(lines[line]) && line > 0)
        --line;
    if (isBlank(lines[line])) {
        while (isBlank(lines[line]) && line < lastLine)
            ++line;
    }
    while (!isBlank(lines[line]) && line > 0)
        --line;
    // The scan stopped on the blank separator above the block, so it moves back one line. When
    // every line is blank, the scan reaches lastLine, this step goes one past it, and std::min
    // brings it back.
    if (isBlank(lines[line]))
        ++line;
    return std::min(line, lastLine);
}

int ScriptBlock::lastLineOfBlock(const QStringList& lines, int firstLine)
{
    const int lastLine = int(lines.size()) - 1;
    int line = firstLine;
    while (line < lastLine && !isBlank(lines[line]))
        ++line;
    // The scan ends either on the first blank line after the block, which is stepped back from, or
    // on the last line of the text.
    if (isBlank(lines[line]) && line > firstLine)
        --line;
    return line;
}
