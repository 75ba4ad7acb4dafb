/*
 * Registers the T-SQL date functions as SQLite scalar functions, working on date-times held as
 * milliseconds. Each SQLite callback follows the same path. It reads the part name through
 * requirePart and turns date arguments into milliseconds through dateArgument, either as a day
 * count from 1900-01-01 or as parsed text. It then calls the public dateAdd, dateDiff, datePart or
 * dateName and returns canonical text or a number. Any DalError thrown along the way becomes an
 * SQLite error result. GETDATE reads and fills the statementTime of the ConnectionState given to
 * install.
 */
#include "sqlite/TsqlDateFunctions.h"

#include "engine/DalError.h"
#include "sqlite/ConnectionState.h"

#include <QDateTime>

#include <sqlite3.h>

#include <cmath>
#include <limits>

namespace dal {

namespace {

using Part = TsqlDateFunctions::Part;

constexpr std::int64_t msecsPerHour = 3600000;
constexpr std::int64_t msecsPerMinute = 60000;

// Floor division keeps times before day 0 on the right day: −1 ms gives day −1, not 0.
std::int64_t dayNumber(std::int64_t msecs) { return SqlDateTime::floorDivide(msecs, SqlDateTime::msecsPerDay); }

// The datetime range of the Compact engine: 1753-01-01 to 9999-12-31.
const std::int64_t earliest = SqlDateTime::daysFromCivil(1753, 1, 1) * SqlDateTime::msecsPerDay;
// The last millisecond of 9999-12-31: the start of the next day minus one.
const std::int64_t latest = (SqlDateTime::daysFromCivil(9999, 12, 31) + 1) * SqlDateTime::msecsPerDay - 1;

// Takes a double so that a date computed in floating point, such as a huge day count times
// msecsPerDay, can be rejected before it is rounded into an integer.
bool inRange(double msecs)
{
    return msecs >= double(earliest) && msecs <= double(latest);
}

[[noreturn]] void additionOverflow()
{
    throw DalError(QStringLiteral("Adding a value to a 'datetime' column caused an overflow."));
}

// Counts months as one total from year 0, so any number of months carries into the year with floor
// division. Example: 2021-01-31 plus 1 gives total 2021·12 + 0 + 1 = 24253, year 2021, month 2,
// and day min(31, 28) = 28, so 2021-02-28. The time of day is kept. Only years 1 to 9999 are
// checked here; dateAdd applies the 1753 bound.
std::int64_t addMonths(std::int64_t msecs, std::int64_t months)
{
    SqlDateTime::Parts parts = SqlDateTime::toParts(msecs);
    const std::int64_t total = std::int64_t(parts.year) * 12 + (parts.month - 1) + months;
    const std::int64_t year = SqlDateTime::floorDivide(total, 12);
    if (year < 1 || year > 9999)
        additionOverflow();
    parts.year = int(year);
    parts.month = int(total - year * 12) + 1;
    parts.day = std::min(parts.day, SqlDateTime::daysInMonth(parts.year, parts.month));
    return SqlDateTime::fromParts(parts);
}

// Day, DayOfYear and Weekday all add whole days. The amount is widened to 64 bits, so even INT_MAX
// · 7 days (about 1.3e18 ms) fits.
std::int64_t added(Part part, std::int64_t amount, std::int64_t msecs)
{
    switch (part) {
    case Part::Year: return addMonths(msecs, amount * 12);
    case Part::Quarter: return addMonths(msecs, amount * 3);
    case Part::Month: return addMonths(msecs, amount);
    case Part::DayOfYear:
    case Part::Day:
    case Part::Weekday: return msecs + amount * SqlDateTime::msecsPerDay;
    case Part::Week: return msecs + amount * 7 * SqlDateTime::msecsPerDay;
    case Part::Hour: return msecs + amount * msecsPerHour;
    case Part::Minute: return msecs + amount * msecsPerMinute;
    case Part::Second: return msecs + amount * 1000;
    case Part::Millisecond: return msecs + amount;
    }
    return msecs;
}

// The base for numeric date arguments: 0 is 1900-01-01 00:00 and 1.5 is 1900-01-02 12:00.
const std::int64_t epoch1900 = SqlDateTime::daysFromCivil(1900, 1, 1) * SqlDateTime::msecsPerDay;

QString partArgument(sqlite3_value* value)
{
    // Trimmed so that a part written with surrounding spaces still matches.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value))).trimmed();
}

Part requirePart(sqlite3_value* value)
{
    const QString name = partArgument(value);
    const std::optional<Part> part = TsqlDateFunctions::partFromName(name);
    if (!part)
        throw DalError(QStringLiteral("'%1' is not a recognized datepart option.").arg(name));
    return *part;
}

void resultDate(sqlite3_context* context, std::int64_t msecs)
{
    // The canonical form has 23 characters; the 24th byte leaves room for a terminator.
    // SQLITE_TRANSIENT makes SQLite copy the stack buffer.
    char buffer[24];
    const int length = SqlDateTime::format(msecs, buffer);
    sqlite3_result_text(context, buffer, length, SQLITE_TRANSIENT);
}

void getDate(sqlite3_context* context, int, sqlite3_value**)
{
    // Only getdate is registered with the ConnectionState as user data. The stored time is
    // computed only while it is empty; later calls reuse it until something else clears it.
    std::optional<std::int64_t>& time = static_cast<ConnectionState*>(sqlite3_user_data(context))->statementTime;
    if (!time)
        time = SqlDateTime::roundedToTicks(SqlDateTime::fromQDateTime(QDateTime::currentDateTime()));
    resultDate(context, *time);
}

// The part is checked first and the date is read before the amount's NULL test. A bad part name or
// an unreadable date therefore fails even when the amount is NULL.
void dateAddFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    try {
        const Part part = requirePart(argv[0]);
        const auto date = TsqlDateFunctions::dateArgument(argv[2]);
        if (!date || sqlite3_value_type(argv[1]) == SQLITE_NULL)
            return sqlite3_result_null(context);
        // Text that SQLite cannot read as a number fails as the engine's int conversion does;
        // numeric text such as '3' is accepted.
        if (sqlite3_value_type(argv[1]) == SQLITE_TEXT && sqlite3_value_numeric_type(argv[1]) == SQLITE_TEXT)
            throw DalError(QStringLiteral("Conversion failed when converting the nvarchar value '%1' to data type int.")
                               .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])))));
        // The amount is truncated toward zero: 2.9 adds 2 and −2.9 adds −2. The negated comparison
        // on the next line also rejects NaN.
        const double amount = std::trunc(sqlite3_value_double(argv[1]));
        if (!(std::fabs(amount) <= std::numeric_limits<int>::max()))
            throw DalError(QStringLiteral("Arithmetic overflow error converting expression to data type int."));
        resultDate(context, TsqlDateFunctions::dateAdd(part, int(amount), *date));
    } catch (const DalError& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

void dateDiffFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    try {
        const Part part = requirePart(argv[0]);
        const auto start = TsqlDateFunctions::dateArgument(argv[1]);
        const auto end = TsqlDateFunctions::dateArgument(argv[2]);
        if (!start || !end)
            return sqlite3_result_null(context);
        const std::int64_t difference = TsqlDateFunctions::dateDiff(part, *start, *end);
        // Milliseconds between 1753 and 9999 are about 2.6e14, far beyond int, so a fine part over
        // a long span ends here.
        if (difference < std::numeric_limits<int>::min() || difference > std::numeric_limits<int>::max())
            throw DalError(QStringLiteral("The datediff function resulted in an overflow. The number of dateparts separating two "
                                          "date/time instances is too large. Try to use datediff with a less precise datepart."));
        sqlite3_result_int64(context, difference);
    } catch (const DalError& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

void datePartFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    try {
        const Part part = requirePart(argv[0]);
        const auto date = TsqlDateFunctions::dateArgument(argv[1]);
        if (!date)
            return sqlite3_result_null(context);
        sqlite3_result_int(context, TsqlDateFunctions::datePart(part, *date));
    } catch (const DalError& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

void dateNameFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    try {
        const Part part = requirePart(argv[0]);
        const auto date = TsqlDateFunctions::dateArgument(argv[1]);
        if (!date)
            return sqlite3_result_null(context);
        const QByteArray name = TsqlDateFunctions::dateName(part, *date).toUtf8();
        sqlite3_result_text(context, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    } catch (const DalError& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

} // namespace

// getdate is not marked deterministic, since it depends on the clock and the connection state. The
// others are, so SQLite may treat equal calls alike.
void TsqlDateFunctions::install(sqlite3* db, ConnectionState* state)
{
    const int deterministic = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "getdate", 0, SQLITE_UTF8, state, &getDate, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "dateadd", 3, deterministic, nullptr, &dateAddFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "datediff", 3, deterministic, nullptr, &dateDiffFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "datepart", 2, deterministic, nullptr, &datePartFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "datename", 2, deterministic, nullptr, &dateNameFunction, nullptr, nullptr, nullptr);
}

// Names are lower-cased before the lookup, so 'DD' and 'Dd' both mean day.
std::optional<Part> TsqlDateFunctions::partFromName(const QString& name)
{
    static const QHash<QString, Part> parts = {
        {"year", Part::Year},     {"yy", Part::Year},          {"yyyy", Part::Year},
        {"quarter", Part::Quarter}, {"qq", Part::Quarter},     {"q", Part::Quarter},
        {"month", Part::Month},   {"mm", Part::Month},         {"m", Part::Month},
        {"dayofyear", Part::DayOfYear}, {"dy", Part::DayOfYear}, {"y", Part::DayOfYear},
        {"day", Part::Day},       {"dd", Part::Day},           {"d", Part::Day},
        {"week", Part::Week},     {"wk", Part::Week},          {"ww", Part::Week},
        {"weekday", Part::Weekday}, {"dw", Part::Weekday},     {"w", Part::Weekday},
        {"hour", Part::Hour},     {"hh", Part::Hour},
        {"minute", Part::Minute}, {"mi", Part::Minute},        {"n", Part::Minute},
        {"second", Part::Second}, {"ss", Part::Second},        {"s", Part::Second},
        {"millisecond", Part::Millisecond}, {"ms", Part::Millisecond},
    };
    const auto found = parts.constFind(name.toLower());
    if (found == parts.constEnd())
        return std::nullopt;
    return found.value();
}

// Numbers are days since 1900-01-01, and the fraction gives the time of day rounded to the
// millisecond. Example: 2.25 gives 1900-01-03 06:00. The range is checked on the double sum,
// before llround. Any other type goes through SqlDateTime::parse with its byte length.
std::optional<std::int64_t> TsqlDateFunctions::dateArgument(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double msecs = sqlite3_value_double(value) * double(SqlDateTime::msecsPerDay);
        if (!inRange(double(epoch1900) + msecs))
            throw DalError(QStringLiteral("Arithmetic overflow error converting expression to data type datetime."));
        return epoch1900 + std::llround(msecs);
    }
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        const auto msecs = SqlDateTime::parse(text, sqlite3_value_bytes(value));
        if (!msecs)
            throw DalError(QStringLiteral("Conversion failed when converting date and/or time from character string."));
        if (!inRange(double(*msecs)))
            throw DalError(QStringLiteral("The conversion of a char data type to a datetime data type resulted in an "
                                          "out-of-range datetime value."));
        return msecs;
    }
    }
}

// The result is rounded with roundedToTicks before the range check, so rounding past 9999-12-31
// also fails. This check applies the 1753 bound that addMonths leaves out.
std::int64_t TsqlDateFunctions::dateAdd(Part part, int amount, std::int64_t msecs)
{
    const std::int64_t result = SqlDateTime::roundedToTicks(added(part, amount, msecs));
    if (!inRange(double(result)))
        additionOverflow();
    return result;
}

// Counts part boundaries crossed, not whole units elapsed. Example: from 2020-12-31 23:59 to
// 2021-01-01 00:00, Year gives 1 and Hour gives 1. Hour, minute and second floor the absolute
// milliseconds, which works because a day is a whole number of hours.
std::int64_t TsqlDateFunctions::dateDiff(Part part, std::int64_t start, std::int64_t end)
{
    const SqlDateTime::Parts a = SqlDateTime::toParts(start);
    const SqlDateTime::Parts b = SqlDateTime::toParts(end);
    switch (part) {
    case Part::Year: return b.year - a.year;
    // Quarters are numbered 0 to 3 inside each year, from (month − 1) / 3.
    case Part::Quarter: return (b.year * 4 + (b.month - 1) / 3) - (a.year * 4 + (a.month - 1) / 3);
    case Part::Month: return (b.year * 12 + b.month) - (a.year * 12 + a.month);
    case Part::DayOfYear:
    case Part::Day:
    case Part::Weekday: return dayNumber(end) - dayNumber(start);
    // 1970-01-01 was a Thursday: day number + 4 counts weeks from a Sunday.
    case Part::Week: return SqlDateTime::floorDivide(dayNumber(end) + 4, 7) - SqlDateTime::floorDivide(dayNumber(start) + 4, 7);
    case Part::Hour: return SqlDateTime::floorDivide(end, msecsPerHour) - SqlDateTime::floorDivide(start, msecsPerHour);
    case Part::Minute: return SqlDateTime::floorDivide(end, msecsPerMinute) - SqlDateTime::floorDivide(start, msecsPerMinute);
    case Part::Second: return SqlDateTime::floorDivide(end, 1000) - SqlDateTime::floorDivide(start, 1000);
    case Part::Millisecond: return end - start;
    }
    return 0;
}

int TsqlDateFunctions::datePart(Part part, std::int64_t msecs)
{
    const SqlDateTime::Parts p = SqlDateTime::toParts(msecs);
    // 1-based day of the year, from the day number minus that of January 1.
    const std::int64_t dayOfYear = dayNumber(msecs) - SqlDateTime::daysFromCivil(p.year, 1, 1) + 1;
    switch (part) {
    case Part::Year: return p.year;
    case Part::Quarter: return (p.month - 1) / 3 + 1;
    case Part::Month: return p.month;
    case Part::DayOfYear: return int(dayOfYear);
    case Part::Day: return p.day;
    case Part::Week: {
        // firstWeekday is January 1's weekday (Sunday 1). Week 1 runs from January 1 to the first
        // Saturday. Example: if January 1 is a Saturday (7), day 1 gives (1+7−2)/7+1 = 1 and day 2
        // gives (2+7−2)/7+1 = 2.
        const int firstWeekday = SqlDateTime::weekday(SqlDateTime::fromParts({p.year, 1, 1, 0, 0, 0, 0}));
        return int((dayOfYear + firstWeekday - 2) / 7 + 1);
    }
    case Part::Weekday: return SqlDateTime::weekday(msecs);
    case Part::Hour: return p.hour;
    case Part::Minute: return p.minute;
    case Part::Second: return p.second;
    case Part::Millisecond: return p.millisecond;
    }
    return 0;
}

// Only Month and Weekday get English names. Every other part is datePart's number as text.
QString TsqlDateFunctions::dateName(Part part, std::int64_t msecs)
{
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    static const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    if (part == Part::Month)
        return QString::fromLatin1(months[SqlDateTime::toParts(msecs).month - 1]);
    if (part == Part::Weekday)
        return QString::fromLatin1(days[SqlDateTime::weekday(msecs) - 1]);
    return QString::number(datePart(part, msecs));
}

} // namespace dal
