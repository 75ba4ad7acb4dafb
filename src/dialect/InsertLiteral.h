#pragma once

namespace dal {

// One literal of the rows of a plain INSERT (PlainInsert), as SQLite reads it: an integer
// (digits up to 2^63 - 1), a number SQLite reads as a real (a fraction, or digits beyond
// that), a '...' string, NULL.
struct InsertLiteral
{
    enum class Kind { Integer, Real, Text, Null };
    Kind kind;
    int start; // byte offsets in the statement
    int end;
};

} // namespace dal
