/*
 * Converts between date-time text, Julian day numbers, QDateTime and a signed millisecond count
 * since 1970-01-01 in the proleptic Gregorian calendar. parse takes a fixed-offset fast path for
 * the canonical 23-character form. Other text is walked with a Scanner through readDate and
 * readTime, and the calendar date is validated before fromParts combines the fields. toParts
 * inverts fromParts, and format writes the canonical layout that isCanonicalText accepts.
 */
#include "engine/SqlDateTime.h"

#include <cmath>

namespace dal {

namespace {

class Scanner
{
public:
    Scanner(const char* text, int length) : m_text(text), m_end(text + length) {}

    bool atEnd() const { return m_text == m_end; }
    // Returning '\0' at the end lets every digit or separator test fail cleanly without bounds
    // checks elsewhere.
    char peek() const { return atEnd() ? '\0' : *m_text; }
    bool accept(char c)
    {
        if (peek() != c)
            return false;
        ++m_text;
        return true;
    }
    // Reads exactly count digits.
    bool digits(int count, int& value)
    {
        value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = peek();
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
            ++m_text;
        }
        return true;
    }
    // Reads a fraction of a second: at least one digit, milliseconds from the first three.
    bool fraction(int& millisecond)
    {
        // Digits past the third are consumed but dropped, so a fraction truncates rather than
        // rounds. Example: ".5" gives 500 and ".1239" gives 123.
        int count = 0;
        millisecond = 0;
        while (peek() >= '0' && peek() <= '9') {
            if (count < 3)
                millisecond = millisecond * 10 + (peek() - '0');
            ++count;
            ++m_text;
        }
        for (int i = count; i < 3; ++i)
            millisecond *= 10;
        return count > 0;
    }
    void skipBlanks()
    {
        while (peek() == ' ')
            ++m_text;
    }
    std::ptrdiff_t remaining() const { return m_end - m_text; }

private:
    const char* m_text;
    const char* m_end;
};

bool readTime(Scanner& in, SqlDateTime::Parts& parts)
{
    if (!in.digits(2, parts.hour) || !in.accept(':') || !in.digits(2, parts.minute))
        return false;
    // Seconds are optional ("12:30"), and a fraction is accepted only after seconds.
    if (in.accept(':')) {
        if (!in.digits(2, parts.second))
            return false;
        if (in.accept('.') && !in.fraction(parts.millisecond))
            return false;
    }
    return parts.hour < 24 && parts.minute < 60 && parts.second < 60;
}

bool readDate(Scanner& in, SqlDateTime::Parts& parts)
{
    if (!in.digits(4, parts.year))
        return false;
    // Accepts either "2024-01-31" or the compact "20240131". Once the first dash is read, the
    // second is required.
    if (in.accept('-'))
        return in.digits(2, parts.month) && in.accept('-') && in.digits(2, parts.day);
    return in.digits(2, parts.month) && in.digits(2, parts.day);
}

bool validDate(const SqlDateTime::Parts& parts)
{
    return parts.year >= 1 && parts.year <= 9999 && parts.month >= 1 && parts.month <= 12 && parts.day >= 1
        && parts.day <= SqlDateTime::daysInMonth(parts.year, parts.month);
}

void put2(char* out, int value)
{
    out[0] = char('0' + value / 10);
    out[1] = char('0' + value % 10);
}

} // namespace

std::optional<std::int64_t> SqlDateTime::parse(const char* text, int length)
{
    // Canonical text skips the scanner. A canonical-looking string that fails parseCanonical
    // returns nullopt without trying the general path.
    if (length == 23 && text[4] == '-' && text[7] == '-' && text[10] == ' ' && text[13] == ':' && text[16] == ':'
        && text[19] == '.')
        return parseCanonical(text);
    Scanner in(text, length);
    in.skipBlanks();
    Parts parts;
    // Time-only text has ':' as its third character after blanks, whereas a date starts with four
    // digits. Example: "12:30" is time-only, "2024-01-31" is not.
    const bool timeOnly = in.remaining() >= 3 && text[length - in.remaining() + 2] == ':';
    if (timeOnly) {
        if (!readTime(in, parts))
            return std::nullopt;
    } else {
        if (!readDate(in, parts))
            return std::nullopt;
        if (in.accept('T') || in.accept(' ')) {
            in.skipBlanks();
            if (!readTime(in, parts))
                return std::nullopt;
        }
    }
    in.skipBlanks();
    // Trailing blanks are allowed, but any other leftover character rejects the text.
    if (!in.atEnd() || !validDate(parts))
        return std::nullopt;
    return fromParts(parts);
}

// "yyyy-MM-dd hh:mm:ss.zzz" with its separators already checked.
std::optional<std::int64_t> SqlDateTime::parseCanonical(const char* text)
{
    int digits[17];
    // Offsets of the 17 digits in "yyyy-MM-dd hh:mm:ss.zzz", skipping the separators.
    static constexpr int positions[17] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 22};
    for (int i = 0; i < 17; ++i) {
        digits[i] = text[positions[i]] - '0';
        if (digits[i] < 0 || digits[i] > 9)
            return std::nullopt;
    }
    Parts parts;
    parts.year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    parts.month = digits[4] * 10 + digits[5];
    parts.day = digits[6] * 10 + digits[7];
    parts.hour = digits[8] * 10 + digits[9];
    parts.minute = digits[10] * 10 + digits[11];
    parts.second = digits[12] * 10 + digits[13];
    parts.millisecond = digits[14] * 100 + digits[15] * 10 + digits[16];
    if (!validDate(parts) || parts.hour > 23 || parts.minute > 59 || parts.second > 59)
        return std::nullopt;
    return fromParts(parts);
}

std::optional<std::int64_t> SqlDateTime::parse(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return parse(utf8.constData(), int(utf8.size()));
}

std::optional<std::int64_t> SqlDateTime::fromJulianDay(double julianDay)
{
    // Julian day 1721425.5 is 0001-01-01, 5373484.5 is 10000-01-01.
    if (!std::isfinite(julianDay) || julianDay < 1721425.5 || julianDay >= 5373484.5)
        return std::nullopt;
    // 2440587.5 is the Julian day of 1970-01-01, the epoch used throughout. Example: 2440588.0
    // gives half a day of milliseconds.
    return std::llround((julianDay - 2440587.5) * double(msecsPerDay));
}

std::int64_t SqlDateTime::daysFromCivil(int year, int month, int day)
{
    // Howard Hinnant's days_from_civil: days since 1970-01-01 in the proleptic Gregorian calendar.
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = unsigned(year - era * 400);
    const unsigned dayOfYear = (153 * unsigned(month + (month > 2 ? -3 : 9)) + 2) / 5 + unsigned(day) - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + std::int64_t(dayOfEra) - 719468;
}

std::int64_t SqlDateTime::floorDivide(std::int64_t value, std::int64_t divisor)
{
    // Rounds toward negative infinity. Example: floorDivide(-7, 2) is -4, where plain division
    // gives -3.
    return value / divisor - ((value % divisor != 0) && ((value < 0) != (divisor < 0)));
}

std::int64_t SqlDateTime::roundedToTicks(std::int64_t msecs)
{
    // Rounds to the nearest 1/300-second tick (3 ticks per 10 ms), then converts back to
    // milliseconds. Example: 5 ms gives 2 ticks and then 7 ms, 2 ms gives 3, and 1 ms gives 0.
    const std::int64_t ticks = floorDivide(3 * msecs + 5, 10);
    return floorDivide(10 * ticks + 1, 3);
}

int SqlDateTime::daysInMonth(int year, int month)
{
    // month must be 1 to 12, since it indexes this table directly.
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

std::int64_t SqlDateTime::fromParts(const Parts& parts)
{
    // Example: 1970-01-02 00:00:01.000 is one day of milliseconds plus 1000.
    return daysFromCivil(parts.year, parts.month, parts.day) * msecsPerDay
        + ((parts.hour * 60 + parts.minute) * 60 + parts.second) * std::int64_t(1000) + parts.millisecond;
}

SqlDateTime::Parts SqlDateTime::toParts(std::int64_t msecs)
{
    // The correction below makes a negative count fall in the previous day. Example: -1 gives
    // 1969-12-31 23:59:59.999.
    std::int64_t days = msecs / msecsPerDay;
    std::int64_t inDay = msecs % msecsPerDay;
    if (inDay < 0) {
        inDay += msecsPerDay;
        --days;
    }
    // civil_from_days
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = unsigned(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    Parts parts;
    parts.day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    parts.month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    parts.year = int(std::int64_t(yearOfEra) + era * 400 + (parts.month <= 2));
    parts.millisecond = int(inDay % 1000);
    const int seconds = int(inDay / 1000);
    parts.second = seconds % 60;
    parts.minute = seconds / 60 % 60;
    parts.hour = seconds / 3600;
    return parts;
}

int SqlDateTime::format(std::int64_t msecs, char* buffer)
{
    const Parts p = toParts(msecs);
    // The year is written as two two-digit halves, making four digits.
    put2(buffer, p.year / 100 % 100);
    put2(buffer + 2, p.year % 100);
    buffer[4] = '-';
    put2(buffer + 5, p.month);
    buffer[7] = '-';
    put2(buffer + 8, p.day);
    buffer[10] = ' ';
    put2(buffer + 11, p.hour);
    buffer[13] = ':';
    put2(buffer + 14, p.minute);
    buffer[16] = ':';
    put2(buffer + 17, p.second);
    buffer[19] = '.';
    buffer[20] = char('0' + p.millisecond / 100);
    put2(buffer + 21, p.millisecond % 100);
    // Writes 23 characters plus a terminating NUL, so buffer must hold 24.
    buffer[23] = '\0';
    return 23;
}

QString SqlDateTime::toText(std::int64_t msecs)
{
    char buffer[24];
    return QString::fromLatin1(buffer, format(msecs, buffer));
}

QDateTime SqlDateTime::toQDateTime(std::int64_t msecs)
{
    // The count is read as UTC.
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

std::int64_t SqlDateTime::fromQDateTime(const QDateTime& value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    // Uses the date and time fields in the value's own time spec without converting them to UTC. A
    // UTC value from toQDateTime gives back the same count.
    Parts parts{date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(), time.msec()};
    return fromParts(parts);
}

bool SqlDateTime::isCanonicalText(const char* text, int length)
{
    static constexpr char pattern[] = "0000-00-00 00:00:00.000";
    if (length != 23)
        return false;
    for (int i = 0; i < 23; ++i) {
        // A '0' in the pattern stands for any digit, and every other pattern character must match
        // exactly.
        const bool digitWanted = pattern[i] == '0';
        const bool isDigit = text[i] >= '0' && text[i] <= '9';
        if (digitWanted ? !isDigit : text[i] != pattern[i])
            return false;
    }
    // The layout check alone passes month 13 or hour 25; parse rejects them.
    return parse(text, length).has_value();
}

int SqlDateTime::weekday(std::int64_t msecs)
{
    // Floors the day count so times before 1970 land on the previous day.
    std::int64_t days = msecs / msecsPerDay;
    if (msecs % msecsPerDay < 0)
        --days;
    // 1970-01-01 was a Thursday (5 when Sunday is 1).
    return int(((days + 4) % 7 + 7) % 7) + 1;
}

} // namespace dal
