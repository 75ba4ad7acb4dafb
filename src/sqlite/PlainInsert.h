#pragma once

#include <QByteArray>

#include <vector>

namespace dal {

class CompactStatement;

// The INSERT that exported scripts hold by the thousand, recognised in one
// pass over its bytes:
//   INSERT INTO name [(name, ...)] VALUES (literal, ...)[, (literal, ...)]...
// with bare, bracketed or double-quoted names of word characters and spaces, and
// literals that are unsigned numbers, '...' strings or NULL, between blanks.
// Such a statement holds nothing that a rewrite of CommandText changes, so it
// runs as written. Anything else (comments, N'...', signs, expressions,
// qualified names) is left to the general parse.
class PlainInsert
{
public:
    // One literal of the rows, as SQLite reads it: an integer (digits up to
    // 2^63 - 1), a number SQLite reads as a real (a fraction, or digits beyond
    // that), a '...' string, NULL.
    struct Literal
    {
        enum class Kind { Integer, Real, Text, Null };
        Kind kind;
        int start; // byte offsets in the statement
        int end;
    };

    // Fills statement's Insert fields, with verbatim set and its literals in
    // text order, and returns true when text (one statement without its ";")
    // has that form.
    static bool read(const QByteArray& text, CompactStatement& statement);
};

} // namespace dal
