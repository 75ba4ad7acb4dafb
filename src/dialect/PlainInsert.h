#pragma once

#include "dialect/InsertLiteral.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace dal {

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
    // Where the parts of such a statement stand (byte offsets in its text).
    struct Shape
    {
        QString table;
        int afterTable = 0;       // just after the table name
        int columnListStart = -1; // the column list's "(", -1 without one
        int columnListEnd = -1;   // its ")"
        int rows = 0;
        std::vector<InsertLiteral> literals; // in text order
    };

    // The shape of text (one statement without its ";") when it has that form.
    static std::optional<Shape> read(const QByteArray& text);
};

} // namespace dal
