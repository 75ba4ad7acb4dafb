#pragma once

#include <QString>

#include <cstdint>

struct sqlite3_context;
struct sqlite3_value;

namespace dal {

// CONVERT('type', value[, style]): the value as the dialect's type would hold
// it. Text types give text (cut to a declared length), integer types integers
// (reals truncated toward zero, numeric text parsed), bit 0 or 1, float, money
// and numeric reals (numeric rounded to its scale), datetime the canonical
// date-time text, uniqueidentifier upper-case GUID text, binary types bytes
// (text as UTF-16LE, as nvarchar is stored). With a style, a date-time value
// converted to text takes the style's form (101, 102, 103, 104, 105, 106, 107,
// 108, 110, 111, 112, 114, 120/20, 121/21, 126; 0/100 "mon dd yyyy hh:miAM").
// A value that cannot be converted fails with a conversion error.
class TsqlConvert
{
public:
    static void convert(sqlite3_context* context, int argc, sqlite3_value** argv);
    // The text form of a date-time in a T-SQL style; empty for an unknown style.
    static QString styledDate(std::int64_t msecs, int style);
};

} // namespace dal
