#pragma once

#include <QString>

#include <cstdint>

struct sqlite3_context;
struct sqlite3_value;

namespace dal {

// CONVERT('type', value[, style[, 'source type']]): the value as the dialect's
// type would hold it; CAST(value AS type) reaches it as CONVERT without a style.
// The source type, when the statement's types tell it, decides what a value
// means: money converts to text with two decimals (style 1 with thousands
// separators, style 2 four decimals), a date-time to text in style 0 unless a
// style is given, an integer to binary as wide as its type. Without it, text in
// the canonical date-time form counts as a date-time.
// - text types: cut to their length (30 when none is written); floats with six
//   significant digits; date-times in the style (see styledDate);
// - integer types: integers within the type's range (else an arithmetic
//   overflow error), text only when it is an integer, reals truncated;
// - bit: 0 or 1, also from 'true' and 'false';
// - float and real: numbers; a date-time as days since 1900-01-01;
// - money, smallmoney, numeric(p, s): rounded to the scale, within the range;
// - datetime: text in the forms of DateTimeText (the style tells the order of
//   day and month), numbers as days since 1900-01-01, 1753 to 9999;
// - uniqueidentifier: upper-case GUID text from text or 16 bytes;
// - binary types: numbers big-endian keeping their low-order bytes and padded
//   on the left, text as UTF-16LE (as nvarchar is stored) and bytes cut or
//   padded on the right.
// A value that cannot be converted fails with the dialect's message.
class TsqlConvert
{
public:
    static void convert(sqlite3_context* context, int argc, sqlite3_value** argv);
    // The text form of a date-time in a T-SQL style (0 to 14 and 20, 21, 100 to 114,
    // 120, 121, 126; below 20 with a two-digit year but for 0, 9 and 13); empty for
    // another style.
    static QString styledDate(std::int64_t msecs, int style);
    // Whether the style is one of the engine's for date-times (those of styledDate, and
    // the Hijri 130 and 131, which styledDate does not write).
    static bool isDateStyle(int style);
};

} // namespace dal
