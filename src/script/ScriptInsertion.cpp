/*
 * Builds the text that goes in at the caret: the lines of `text` joined with the editor's line
 * break, with a break added before or after as the caret's line needs, and records where the text
 * itself lies within the result.
 */
#include "script/ScriptInsertion.h"

#include "script/ScriptBlock.h"

ScriptInsertion::ScriptInsertion(const QString& text, const QString& lineBeforeCaret, const QString& lineAfterCaret,
                                 const QString& lineBreak)
{
    const QString lines = ScriptBlock::splitLines(text).join(lineBreak);
    const bool endsLine = lines.endsWith(lineBreak);
    if (!lineBeforeCaret.isEmpty())
        m_inserted = lineBreak;
    m_textStart = m_inserted.size();
    m_inserted += lines;
    // When the joined lines already end in a line break, that break serves as the one after the
    // text, so textEnd stops before it and no second break is added.
    m_textEnd = m_inserted.size() - (endsLine ? lineBreak.size() : 0);
    if (!endsLine && !lineAfterCaret.isEmpty())
        m_inserted += lineBreak;
}
