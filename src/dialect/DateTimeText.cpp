/*
 * Turns date-time text into the number SqlDateTime::fromParts gives, or nullopt.
 * DateTimeText::parse trims the text and tries three readings in turn: a numeric date whose field
 * order comes from the style, SqlDateTime's own ISO parse, and a date with a month name. The
 * numeric and named readings fill one SqlDateTime::Parts, hand any trailing text to readTime, and
 * pass the parts through the local fromParts, which rejects out-of-range fields before converting.
 */
#include "dialect/DateTimeText.h"

#include "engine/SqlDateTime.h"

#include <QRegularExpression>
#include <QStringList>

namespace dal {

namespace {

enum class Order { MonthDayYear, DayMonthYear, YearMonthDay };

// Only the last two digits of the style count, so 103 reads as 3 (day first) and 111 as 11 (year
// first); every other style is month first.
Order orderOfStyle(int style)
{
    switch (style % 100) {
    case 3:
    case 4:
    case 5: return Order::DayMonthYear;
    case 2:
    case 11: return Order::YearMonthDay;
    default: return Order::MonthDayYear;
    }
}

// Digits longer than two are taken as written ("008" is year 8); two digits map 00–49 to 2000–2049
// and 50–99 to 1950–1999, so "49" gives 2049 and "50" gives 1950.
int fullYear(const QString& digits)
{
    const int year = digits.toInt();
    if (digits.size() > 2)
        return year;
    return year < 50 ? 2000 + year : 1900 + year;
}

int monthOfName(const QString& name)
{
    static const QStringList months = {QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                       QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
                                       QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                       QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    static const QStringList fullNames = {QStringLiteral("january"), QStringLiteral("february"), QStringLiteral("march"),
                                          QStringLiteral("april"),   QStringLiteral("may"),      QStringLiteral("june"),
                                          QStringLiteral("july"),    QStringLiteral("august"),   QStringLiteral("september"),
                                          QStringLiteral("october"), QStringLiteral("november"), QStringLiteral("december")};
    const QString lower = name.toLower();
    // Three letters are looked up as an abbreviation and anything else as a full name, so "Sept"
    // matches neither; a miss gives indexOf's -1, so month 0, which fromParts rejects.
    const qsizetype index = lower.size() == 3 ? months.indexOf(lower) : fullNames.indexOf(lower);
    return int(index) + 1;
}

// "h:mi[:ss[.mmm]][AM|PM]" or empty into parts; false when it is something else.
bool readTime(const QString& text, SqlDateTime::Parts& parts)
{
    static const QRegularExpression time(QStringLiteral(
        "^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:[.:](\\d{1,3}))?)?\\s*([AaPp][Mm])?$"));
    // Empty text leaves the time fields of parts as they are.
    if (text.isEmpty())
        return true;
    const QRegularExpressionMatch match = time.match(text);
    if (!match.hasMatch())
        return false;
    parts.hour = match.captured(1).toInt();
    parts.minute = match.captured(2).toInt();
    parts.second = match.captured(3).toInt();
    // Fraction digits are padded on the right, so ".5" is 500 ms and ".05" is 50 ms; an absent
    // fraction pads to "000".
    parts.millisecond = match.captured(4).leftJustified(3, QLatin1Char('0')).toInt();
    const QString half = match.captured(5).toLower();
    if (!half.isEmpty()) {
        // With AM or PM the hour must be 1 to 12; 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes
        // 13.
        if (parts.hour < 1 || parts.hour > 12)
            return false;
        parts.hour = parts.hour % 12 + (half == QLatin1String("pm") ? 12 : 0);
    }
    return parts.hour < 24 && parts.minute < 60 && parts.second < 60;
}

std::optional<std::int64_t> fromParts(const SqlDateTime::Parts& parts)
{
    // Checks the day against the month's real length, so 2/30/2008 gives nullopt instead of a
    // converted value.
    if (parts.year < 1 || parts.year > 9999 || parts.month < 1 || parts.month > 12 || parts.day < 1
        || parts.day > SqlDateTime::daysInMonth(parts.year, parts.month))
        return std::nullopt;
    return SqlDateTime::fromParts(parts);
}

std::optional<std::int64_t> numericDate(const QRegularExpressionMatch& match, int style)
{
    SqlDateTime::Parts parts;
    const QString a = match.captured(1);
    const QString b = match.captured(3);
    const QString c = match.captured(4);
    // A four-digit first field forces year first whatever the style: "2008/01/10" is 10 January
    // even under style 3. With style 3, "10/01/08" is 10 January 2008; with style 0 it is 1
    // October 2008.
    const Order order = a.size() == 4 ? Order::YearMonthDay : orderOfStyle(style);
    switch (order) {
    case Order::YearMonthDay:
        parts.year = fullYear(a);
        parts.month = b.toInt();
        parts.day = c.toInt();
        break;
    case Order::DayMonthYear:
        parts.day = a.toInt();
        parts.month = b.toInt();
        parts.year = fullYear(c);
        break;
    case Order::MonthDayYear:
        parts.month = a.toInt();
        parts.day = b.toInt();
        parts.year = fullYear(c);
        break;
    }
    if (!readTime(match.captured(5).trimmed(), parts))
        return std::nullopt;
    return fromParts(parts);
}

std::optional<std::int64_t> namedMonthDate(const QString& text)
{
    static const QRegularExpression monthFirst(
        QStringLiteral("^([A-Za-z]+)\\s+(\\d{1,2}),?\\s+(\\d{2,4})(?:\\s+(.*))?$"));
    static const QRegularExpression dayFirst(
        QStringLiteral("^(\\d{1,2})\\s+([A-Za-z]+),?\\s+(\\d{2,4})(?:\\s+(.*))?$"));
    SqlDateTime::Parts parts;
    // monthFirst takes "Jan 10 2008" and "January 10, 2008", dayFirst takes "10 Jan 2008"; both
    // allow a trailing time after whitespace.
    QRegularExpressionMatch match = monthFirst.match(text);
    if (match.hasMatch()) {
        parts.month = monthOfName(match.captured(1));
        parts.day = match.captured(2).toInt();
    } else {
        match = dayFirst.match(text);
        if (!match.hasMatch())
            return std::nullopt;
        parts.day = match.captured(1).toInt();
        parts.month = monthOfName(match.captured(2));
    }
    parts.year = fullYear(match.captured(3));
    if (!readTime(match.captured(4).trimmed(), parts))
        return std::nullopt;
    return fromParts(parts);
}

} // namespace

std::optional<std::int64_t> DateTimeText::parse(const QString& text, int style)
{
    // The backreference makes both separators the same character, so "1/2-2008" is not numeric.
    static const QRegularExpression numeric(
        QStringLiteral("^(\\d{1,4})([/.-])(\\d{1,2})\\2(\\d{1,4})(?:\\s+(.*))?$"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch match = numeric.match(trimmed);
    // A four-digit first field with "-" separators, such as "2008-01-10", is left to
    // SqlDateTime::parse; "2008/01/10" and "10-01-2008" are read here.
    if (match.hasMatch() && (match.captured(1).size() != 4 || match.captured(2) != QLatin1String("-")))
        return numericDate(match, style);
    if (const auto iso = SqlDateTime::parse(trimmed))
        return iso;
    return namedMonthDate(trimmed);
}

} // namespace dal
