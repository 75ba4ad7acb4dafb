#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace dal {

// Reads a date-time from text as CAST and CONVERT of the dialect read it:
// the ISO forms of SqlDateTime, numeric dates "m/d/y", "m-d-y", "m.d.y"
// (month first; day first for styles 3, 4, 5 and 103, 104, 105; year first when
// the first number has four digits or for styles 2, 11, 102, 111), dates with a
// month name ("Jan 10 2008", "10 Jan 2008", "January 10, 2008"), each with an
// optional time "h:mi[:ss[.mmm]]" with AM or PM; two-digit years from 1950 to
// 2049. Nullopt when the text is none of these or names no real day.
class DateTimeText
{
public:
    static std::optional<std::int64_t> parse(const QString& text, int style);
};

} // namespace dal
