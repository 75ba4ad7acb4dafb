#pragma once

#include "engine/SqlDateTime.h"

#include <QString>

#include <optional>

struct sqlite3;
struct sqlite3_value;

namespace dal {

class ConnectionState;

// The T-SQL date functions as SQL functions: GETDATE(), DATEADD(part, n, d),
// DATEDIFF(part, start, end), DATEPART(part, d), DATENAME(part, d). Date-time
// results are text in the canonical form "yyyy-MM-dd hh:mm:ss.zzz". Date
// arguments are text (ISO forms), or numbers counted in days from 1900-01-01 as
// in T-SQL. The date part is a string ('day', 'dd', 'd', ...); CommandText turns
// a bare word into one. Weeks start on Sunday (weekday 1).
// Dates, given or computed, hold to the engine's datetime range, 1753-01-01 to
// 9999-12-31; outside it, and where a number overflows (DATEADD's number and
// DATEDIFF's result are int), the functions fail with the engine's error.
class TsqlDateFunctions
{
public:
    // GETDATE() gives one time per statement, the connection state's statementTime.
    static void install(sqlite3* db, ConnectionState* state);

    enum class Part { Year, Quarter, Month, DayOfYear, Day, Week, Weekday, Hour, Minute, Second, Millisecond };
    static std::optional<Part> partFromName(const QString& name);
    // A date argument as milliseconds; nullopt for null; throws DalError when
    // unreadable or out of the datetime range.
    static std::optional<std::int64_t> dateArgument(sqlite3_value* value);

    // Throws DalError when the result is out of the datetime range.
    static std::int64_t dateAdd(Part part, int amount, std::int64_t msecs);
    static std::int64_t dateDiff(Part part, std::int64_t start, std::int64_t end);
    static int datePart(Part part, std::int64_t msecs);
    static QString dateName(Part part, std::int64_t msecs);
};

} // namespace dal
