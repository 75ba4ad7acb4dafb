#pragma once

#include <QByteArray>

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
    // Fills statement's Insert fields, with verbatim set, and returns true when
    // text (one statement without its ";") has that form.
    static bool read(const QByteArray& text, CompactStatement& statement);
};

} // namespace dal
