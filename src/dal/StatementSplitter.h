#pragma once

#include <QByteArray>

#include <vector>

namespace dal {

// Splits a command (UTF-8) into its statements the way the Compact tools do:
// at ";" and at lines holding only GO (any letter case, optionally followed by
// a comment), never inside literals, quoted or bracketed names, comments or
// the BEGIN ... END body of CREATE TRIGGER.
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

    // The statements in text order; blank or comment-only pieces are left out.
    static std::vector<Statement> split(const QByteArray& text);
};

} // namespace dal
