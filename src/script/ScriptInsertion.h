#pragma once

#include <QString>

// A text that goes into the script at the caret on lines of its own, so that it never runs
// together with the text around it: a line break goes before it when text precedes the
// caret on its line, and after it when text follows the caret there. Its line breaks become
// the editor's.
class ScriptInsertion
{
public:
    ScriptInsertion(const QString& text, const QString& lineBeforeCaret, const QString& lineAfterCaret,
                    const QString& lineBreak);

    // What goes in at the caret: the text with the line breaks around it.
    const QString& inserted() const { return m_inserted; }
    // Where the text itself starts and ends in inserted().
    qsizetype textStart() const { return m_textStart; }
    qsizetype textEnd() const { return m_textEnd; }

private:
    QString m_inserted;
    qsizetype m_textStart = 0;
    qsizetype m_textEnd = 0;
};
