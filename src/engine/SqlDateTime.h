#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace dal {

// Date-time values of the dialect, held as milliseconds since 1970-01-01
// 00:00:00 on a calendar without time zones (a "naive" date-time). The text
// form the dialect's functions produce and accept is "yyyy-MM-dd hh:mm:ss.zzz".
class SqlDateTime
{
public:
    struct Parts
    {
        int year = 1900;
        int month = 1;
        int day = 1;
        int hour = 0;
        int minute = 0;
        int second = 0;
        int millisecond = 0;
    };

    // Parses "yyyy-MM-dd", "yyyy-MM-dd hh:mm[:ss[.fff]]" (also with "T"),
    // "yyyyMMdd[ hh:mm...]" and a time alone "hh:mm[:ss[.fff]]" (on 1900-01-01).
    // Years 1 to 9999. Nothing else: no zones, no names.
    static std::optional<std::int64_t> parse(const char* text, int length);
    static std::optional<std::int64_t> parse(const QString& text);
    // A Julian day number (SQLite's numeric date form).
    static std::optional<std::int64_t> fromJulianDay(double julianDay);
    static std::int64_t fromParts(const Parts& parts);
    static Parts toParts(std::int64_t msecs);
    // "yyyy-MM-dd hh:mm:ss.zzz"; buffer of at least 24 bytes, returns the length (23).
    static int format(std::int64_t msecs, char* buffer);
    static QString toText(std::int64_t msecs);
    // As a QDateTime with the UTC time spec (no zone conversion).
    static QDateTime toQDateTime(std::int64_t msecs);
    static std::int64_t fromQDateTime(const QDateTime& value);
    // True when text has exactly the form format() writes.
    static bool isCanonicalText(const char* text, int length);

    static std::int64_t daysFromCivil(int year, int month, int day);
    static int daysInMonth(int year, int month);
    // datetime keeps the time of day in ticks of 1/300 second: milliseconds rounded to the
    // nearest tick (halves up), shown as .000, .003 or .007.
    static std::int64_t roundedToTicks(std::int64_t msecs);
    // value / divisor rounded towards minus infinity.
    static std::int64_t floorDivide(std::int64_t value, std::int64_t divisor);
    // 1 = Sunday ... 7 = Saturday.
    static int weekday(std::int64_t msecs);

    static constexpr std::int64_t msecsPerDay = 86400000;

private:
    static std::optional<std::int64_t> parseCanonical(const char* text);
};

} // namespace dal
