#pragma once

#include <QByteArray>

#include <vector>

namespace dal {

// Splits a command (UTF-8) into its statements the way the Compact tools do:
// at ";" and at lines holding only GO (any letter case, optionally followed by
// a comment), never inside literals, quoted or bracketed names, comments or
// the BEGIN ... END body of CREATE TRIGGER. Statements are found one at a
// time, as they are asked for, so that a statement's text is still in the
// processor's caches when it runs.
class StatementSplitter
{
public:
    struct Statement
    {
        int start = 0; // byte offset of the statement's first token
        int end = 0;   // byte offset past its last byte (before the ";" or GO line)
        int line = 1;  // line (from 1) of start in the command
        // Byte offset of a literal, quoted name or comment that the command
        // ends before it is closed; -1 when there is none.
        int unterminatedAt = -1;
        int unterminatedLine = 0;
    };

    // text must outlive the splitter.
    explicit StatementSplitter(const QByteArray& text);

    // The next statement in text order (blank or comment-only pieces are left
    // out); false when there is none.
    bool next(Statement& statement);

    // All statements at once.
    static std::vector<Statement> split(const QByteArray& text);

private:
    const QByteArray& m_text;
    int m_offset = 0;
    int m_line = 1;
    bool m_lineHasTokens = false;
};

} // namespace dal
