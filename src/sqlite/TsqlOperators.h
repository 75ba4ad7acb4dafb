#pragma once

struct sqlite3;

namespace dal {

class ConnectionState;

// The layer's functions for what ExpressionTranslator leaves to the values:
// - tessaly_add(a, b): + of the dialect. NULL on either side gives NULL; two
//   texts concatenate, two blobs too; a date-time (text in the canonical form)
//   and a number add days; a text and a number add the text's number (a text
//   that is no number fails: "Conversion failed when converting the nvarchar
//   value '...' to data type int|float."); numbers add, integers failing on
//   overflow.
// - tessaly_divisor(b): b, failing with "Divide by zero error encountered." for 0.
// - tessaly_money(x, small): a number as money (small 0) or smallmoney (1):
//   rounded to four places, failing with the arithmetic overflow error beyond
//   the type's range.
// - tessaly_upper(x), tessaly_lower(x): case mapping over all of Unicode, in time linear
//   in the text, stopping when the command is cancelled or times out.
// - tessaly_like(value, pattern[, escape]): LIKE of the dialect ignoring case
//   over all of Unicode: % any run, _ one character, [abc], [a-z], [^x].
// - nchar(n): the character of a code point (NULL outside 0 to 0x10FFFF);
//   square(x): x * x as a float.
// - the collation tessaly_nocase: Unicode text ignoring case, for comparisons
//   the translation writes into queries (never into the stored schema).
class TsqlOperators
{
public:
    // state: the connection's, whose executing command's stop signal the long functions read.
    static void install(sqlite3* db, ConnectionState* state);
};

} // namespace dal
