/*
 * Registers T-SQL string, math and conversion functions with SQLite from one table. Each entry
 * gives a name, an argument count, a callback and whether it is deterministic. Date functions and
 * operators are then installed on the same connection. Most callbacks return NULL as soon as any
 * argument is NULL. Text is handled as QString, so lengths and positions count UTF-16 code units,
 * and results go back as UTF-8 copied by SQLite. Results that could exceed SQLite's length limit,
 * or turn into infinity or NaN, fail with the engine's messages instead.
 */
#include "sqlite/TsqlFunctions.h"

#include "dialect/DecimalRounding.h"
#include "engine/DalError.h"
#include "sqlite/FunctionInterruption.h"
#include "sqlite/LikePattern.h"
#include "sqlite/TsqlConvert.h"
#include "sqlite/TsqlDateFunctions.h"
#include "sqlite/TsqlOperators.h"

#include <QRandomGenerator>
#include <QString>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace dal {

namespace {

QString textArgument(sqlite3_value* value)
{
    // Reads exactly the stored byte count rather than stopping at a terminator.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
}

bool anyNull(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    }
    return false;
}

void resultText(sqlite3_context* context, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text64(context, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Fails the call when a text of that many UTF-16 code units would exceed SQLite's limit.
bool fitsLimit(sqlite3_context* context, double units)
{
    // A negative new value only reads the current limit. Each UTF-16 unit needs at most 3 UTF-8
    // bytes. The count is a double so that length times repetitions cannot overflow. Example:
    // REPLICATE('ab', 1000000000) asks for 6e9 bytes and fails as too big.
    const int limit = sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1);
    if (units * 3 > limit) {
        sqlite3_result_error_toobig(context);
        return false;
    }
    return true;
}

void len(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    QString text = textArgument(argv[0]);
    qsizetype end = text.size();
    // Only trailing spaces are dropped, as the engine's LEN does: 'ab  ' gives 2 and '  ab' gives
    // 4.
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    sqlite3_result_int64(context, end);
}

void charIndex(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const QString find = textArgument(argv[0]);
    const QString text = textArgument(argv[1]);
    // A start below 1 counts as 1. An empty search text or a start past the end gives 0. The
    // search ignores case, and indexOf's −1 for no match becomes 0 after the +1. Example:
    // CHARINDEX('B', 'abc') gives 2.
    const qint64 start = argc > 2 ? std::max<qint64>(1, sqlite3_value_int64(argv[2])) : 1;
    if (find.isEmpty() || start > text.size())
        return sqlite3_result_int(context, 0);
    sqlite3_result_int64(context, text.indexOf(find, start - 1, Qt::CaseInsensitive) + 1);
}

void patIndex(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    FunctionInterruption interruption(context);
    // firstMatch gives a 0-based position; the result is 1-based.
    const std::optional<qsizetype> start = LikePattern(textArgument(argv[0])).firstMatch(textArgument(argv[1]), interruption);
    if (start)
        sqlite3_result_int64(context, *start + 1);
}

void replicate(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    // A negative count gives NULL. fitsLimit is checked before the repeated text is built.
    if (anyNull(argc, argv) || sqlite3_value_int64(argv[1]) < 0)
        return sqlite3_result_null(context);
    const QString text = textArgument(argv[0]);
    const qint64 count = sqlite3_value_int64(argv[1]);
    if (fitsLimit(context, double(text.size()) * double(count)))
        resultText(context, text.repeated(count));
}

void space(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv) || sqlite3_value_int64(argv[0]) < 0)
        return sqlite3_result_null(context);
    const qint64 count = sqlite3_value_int64(argv[0]);
    if (fitsLimit(context, double(count)))
        resultText(context, QString(count, QLatin1Char(' ')));
}

// SUBSTRING(value, start, length) counts as LEN and CHARINDEX do: UTF-16 code units of a
// text, bytes of a binary value. Positions before 1 count towards the length, as in the
// engine; a negative length is an error.
void substring(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const qint64 start = sqlite3_value_int64(argv[1]);
    const qint64 length = sqlite3_value_int64(argv[2]);
    if (length < 0)
        return sqlite3_result_error(context, "Invalid length parameter passed to the substring function.", -1);
    // first is the 0-based start. end is the last 1-based position included, and so also the
    // 0-based end. Example: SUBSTRING('abcdef', -1, 4) gives first 0 and end 2, so 'ab'. On
    // overflow, end saturates toward the sign of start.
    const qint64 first = std::max<qint64>(start, 1) - 1;
    qint64 end = 0;
    if (__builtin_add_overflow(start, length - 1, &end))
        end = start < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
        const qint64 size = sqlite3_value_bytes(argv[0]);
        const auto* bytes = static_cast<const char*>(sqlite3_value_blob(argv[0]));
        const qint64 last = std::min(end, size);
        return sqlite3_result_blob64(context, first < last ? bytes + first : "", sqlite3_uint64(std::max<qint64>(0, last - first)),
                                     SQLITE_TRANSIENT);
    }
    const QString text = textArgument(argv[0]);
    const qint64 last = std::min<qint64>(end, text.size());
    resultText(context, first < last ? text.sliced(first, last - first) : QString());
}

void stuff(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    // The replacement is left out of the NULL test. A NULL replacement reads as empty text, so the
    // range is just deleted.
    if (anyNull(argc - 1, argv))
        return sqlite3_result_null(context);
    QString text = textArgument(argv[0]);
    const qint64 start = sqlite3_value_int64(argv[1]);
    const qint64 length = sqlite3_value_int64(argv[2]);
    // The deleted length is cut to what remains: STUFF('abc', 2, 10, 'X') gives 'aX'.
    if (start < 1 || start > text.size() || length < 0)
        return sqlite3_result_null(context);
    text.replace(start - 1, std::min<qint64>(length, text.size() - start + 1), textArgument(argv[3]));
    resultText(context, text);
}

void str(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const double value = sqlite3_value_double(argv[0]);
    // Defaults are length 10 and no decimals; decimals are clamped to 0 to 16.
    const qint64 length = argc > 1 ? sqlite3_value_int64(argv[1]) : 10;
    const int decimals = argc > 2 ? int(std::clamp<qint64>(sqlite3_value_int64(argv[2]), 0, 16)) : 0;
    if (length < 1 || length > 8000)
        return sqlite3_result_null(context);
    QString text = QString::number(value, 'f', decimals);
    // When the text is too long and its integer digits, sign included, still exceed the length,
    // the result is all '*'. Otherwise it is reformatted with the decimals that fit after the
    // point. Example: STR(123.456, 5, 2) first gives '123.46', then 5−3−1 = 1 decimal gives
    // '123.5'.
    if (text.size() > length) {
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        const qsizetype integerDigits = point < 0 ? text.size() : point;
        if (integerDigits > length)
            return resultText(context, QString(length, QLatin1Char('*')));
        const int fitting = int(std::max<qint64>(0, length - integerDigits - 1));
        text = QString::number(value, 'f', fitting);
    }
    resultText(context, text.rightJustified(length, QLatin1Char(' ')));
}

void dataLength(sqlite3_context* context, int, sqlite3_value** argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: return sqlite3_result_null(context);
    // Text is measured as UTF-16 bytes, as nvarchar is stored: 'abc' gives 6. Integers give 4 when
    // they fit 32 bits, else 8; floats give 8.
    case SQLITE_TEXT: return sqlite3_result_int64(context, sqlite3_value_bytes16(argv[0]));
    case SQLITE_BLOB: return sqlite3_result_int64(context, sqlite3_value_bytes(argv[0]));
    case SQLITE_INTEGER: {
        const qint64 value = sqlite3_value_int64(argv[0]);
        return sqlite3_result_int(context, value >= INT32_MIN && value <= INT32_MAX ? 4 : 8);
    }
    default: return sqlite3_result_int(context, 8);
    }
}

void newId(sqlite3_context* context, int, sqlite3_value**)
{
    resultText(context, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

void naturalLog(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const double x = sqlite3_value_double(argv[0]);
    const double base = argc > 1 ? sqlite3_value_double(argv[1]) : M_E;
    // Without a base this is the natural logarithm. Any other base goes through log(x)/log(base).
    if (x <= 0 || base <= 0 || base == 1)
        return sqlite3_result_error(context, "An invalid floating point operation occurred.", -1);
    sqlite3_result_double(context, std::log(x) / std::log(base));
}

// A float result as the engine gives it: no infinity (overflow) and no NaN (invalid).
void resultFloat(sqlite3_context* context, double value)
{
    if (std::isnan(value))
        return sqlite3_result_error(context, "An invalid floating point operation occurred.", -1);
    if (std::isinf(value))
        return sqlite3_result_error(context, "Arithmetic overflow error converting expression to data type float.", -1);
    sqlite3_result_double(context, value);
}

void squareRoot(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    // sqrt of a negative number is NaN, which resultFloat turns into the invalid-operation error.
    resultFloat(context, std::sqrt(sqlite3_value_double(argv[0])));
}

void power(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    resultFloat(context, std::pow(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1])));
}

void atn2(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    sqlite3_result_double(context, std::atan2(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1])));
}

void cot(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    const double t = std::tan(sqlite3_value_double(argv[0]));
    // Only a tangent of exactly zero fails; near π the double tangent is small but nonzero.
    if (t == 0)
        return sqlite3_result_error(context, "An invalid floating point operation occurred.", -1);
    sqlite3_result_double(context, 1.0 / t);
}

void rand(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    // A seed builds a fresh generator, so the same seed, truncated to 32 bits, always gives the
    // same value. Without one, the global generator is used.
    if (argc > 0 && sqlite3_value_type(argv[0]) != SQLITE_NULL) {
        QRandomGenerator seeded(quint32(sqlite3_value_int64(argv[0])));
        return sqlite3_result_double(context, seeded.generateDouble());
    }
    sqlite3_result_double(context, QRandomGenerator::global()->generateDouble());
}

// A whole number rounded (or cut) to digits places left of the point, in whole
// numbers: a double would lose the low digits of a big value. Nullopt when the
// result is out of the bigint range.
std::optional<qint64> roundedInteger(qint64 value, int digits, bool truncate)
{
    // Past 10^20, twice any remainder is below the unit: the result is 0.
    const __int128 largestUnit = __int128(10'000'000'000) * 10'000'000'000;
    // unit becomes 10^(−digits) for negative digits, capped at 10^20; for digits ≥ 0 it stays 1
    // and the value is unchanged. Example: 1250 with −2 gives unit 100, quotient 12 and remainder
    // 50. Twice 50 ≥ 100, so 1300. −1250 gives −1300, because halves round away from zero.
    __int128 unit = 1;
    for (int place = digits; place < 0 && unit < largestUnit; ++place)
        unit *= 10;
    __int128 quotient = value / unit;
    const __int128 remainder = value % unit;
    if (!truncate && 2 * (remainder < 0 ? -remainder : remainder) >= unit)
        quotient += value < 0 ? -1 : 1;
    // 128-bit arithmetic lets the product pass the bigint range before the check: rounding
    // 9223372036854775807 to −1 gives 9223372036854775810, which returns nullopt.
    const __int128 result = quotient * unit;
    if (result < INT64_MIN || result > INT64_MAX)
        return std::nullopt;
    return qint64(result);
}

void round(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(context);
    // Digits are clamped to ±308, the reach of double powers of ten. Integers take the exact path
    // in roundedInteger.
    const int digits = int(std::clamp<qint64>(sqlite3_value_int64(argv[1]), -308, 308));
    const bool truncate = argc > 2 && sqlite3_value_int64(argv[2]) != 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        const std::optional<qint64> rounded = roundedInteger(sqlite3_value_int64(argv[0]), digits, truncate);
        if (!rounded)
            return sqlite3_result_error(context, "Arithmetic overflow error converting expression to data type bigint.", -1);
        return sqlite3_result_int64(context, *rounded);
    }
    const double value = sqlite3_value_double(argv[0]);
    const double scale = std::pow(10.0, digits);
    const double result = truncate ? std::trunc(value * scale) / scale : DecimalRounding::round(value, digits);
    // A non-finite result, such as truncating 1e300 at 10 digits where value · scale becomes
    // infinity, returns the value unchanged.
    sqlite3_result_double(context, std::isfinite(result) ? result : value);
}

} // namespace

void TsqlFunctions::install(sqlite3* db, ConnectionState* state)
{
    struct Entry
    {
        const char* name;
        int arguments;
        void (*function)(sqlite3_context*, int, sqlite3_value**);
        bool deterministic;
    };
    // Each argument count is its own registration, so charindex, str, log, rand, round and convert
    // appear once per accepted count. newid and rand are not deterministic, so SQLite evaluates
    // them on each call.
    static constexpr Entry entries[] = {
        {"len", 1, &len, true},           {"charindex", 2, &charIndex, true}, {"charindex", 3, &charIndex, true},
        {"patindex", 2, &patIndex, true}, {"replicate", 2, &replicate, true}, {"space", 1, &space, true},
        {"stuff", 4, &stuff, true},       {"substring", 3, &substring, true},       {"str", 1, &str, true},             {"str", 2, &str, true},
        {"str", 3, &str, true},           {"datalength", 1, &dataLength, true}, {"newid", 0, &newId, false},
        {"log", 1, &naturalLog, true},    {"log", 2, &naturalLog, true},      {"atn2", 2, &atn2, true},
        {"sqrt", 1, &squareRoot, true},   {"power", 2, &power, true},
        {"cot", 1, &cot, true},           {"rand", 0, &rand, false},          {"rand", 1, &rand, false},
        {"round", 2, &round, true},       {"round", 3, &round, true},         {"convert", 2, &TsqlConvert::convert, true},
        {"convert", 3, &TsqlConvert::convert, true},
        {"convert", 4, &TsqlConvert::convert, true},
    };
    for (const Entry& entry : entries) {
        const int flags = SQLITE_UTF8 | (entry.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, entry.name, entry.arguments, flags, state, entry.function, nullptr, nullptr,
                                   nullptr);
    }
    TsqlDateFunctions::install(db, state);
    TsqlOperators::install(db, state);
}

} // namespace dal
