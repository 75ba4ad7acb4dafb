/*
 * Implements the T-SQL operator semantics that SQLite evaluates differently, as SQL functions and
 * a collation registered on one connection by install. Each function reads its sqlite3_value
 * arguments by their storage type, computes the T-SQL result, and either sets it or fails with the
 * engine's message through FunctionValues. The case mapping and LIKE functions share a
 * FunctionInterruption with the running command, so they can stop midway and leave the result to
 * it. The arithmetic functions keep integers in 64 bits and check the range of the target type,
 * falling back to floating point when either side is not an integer.
 */
#include "sqlite/TsqlOperators.h"

#include "dialect/DecimalRounding.h"
#include "engine/SqlDateTime.h"
#include "sqlite/CharacterSet.h"
#include "sqlite/FunctionInterruption.h"
#include "sqlite/FunctionValues.h"

#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace dal {

namespace {

bool isNumber(int type)
{
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// Builds the engine's overflow message for the named target type, e.g. "bigint" or "float".
void failOverflow(sqlite3_context* context, const char* type)
{
    FunctionValues::fail(context, QStringLiteral("Arithmetic overflow error converting expression to data type %1.")
                                      .arg(QLatin1String(type)));
}

// Joins the raw bytes of both sides without re-encoding; bytes chooses between a blob and a UTF-8
// text result. The size is read after the pointer, as SQLite requires for the converted form.
void concatenate(sqlite3_context* context, sqlite3_value* a, sqlite3_value* b, bool bytes)
{
    const auto* first = static_cast<const char*>(bytes ? sqlite3_value_blob(a) : sqlite3_value_text(a));
    const int firstSize = sqlite3_value_bytes(a);
    const auto* second = static_cast<const char*>(bytes ? sqlite3_value_blob(b) : sqlite3_value_text(b));
    const int secondSize = sqlite3_value_bytes(b);
    QByteArray joined;
    joined.reserve(firstSize + secondSize);
    joined.append(first, firstSize).append(second, secondSize);
    if (bytes)
        sqlite3_result_blob64(context, joined.constData(), sqlite3_uint64(joined.size()), SQLITE_TRANSIENT);
    else
        sqlite3_result_text64(context, joined.constData(), sqlite3_uint64(joined.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void addDays(sqlite3_context* context, sqlite3_value* date, sqlite3_value* days)
{
    const auto msecs = SqlDateTime::parse(reinterpret_cast<const char*>(sqlite3_value_text(date)), sqlite3_value_bytes(date));
    // Days may be fractional: 0.5 adds half of msecsPerDay. The negated range test below also
    // rejects a NaN sum.
    const double added = double(*msecs) + sqlite3_value_double(days) * double(SqlDateTime::msecsPerDay);
    const double last = double(SqlDateTime::fromParts({9999, 12, 31, 23, 59, 59, 997}));
    const double first = double(SqlDateTime::fromParts({1753, 1, 1}));
    if (!(added >= first && added <= last))
        return FunctionValues::fail(context, QStringLiteral("Arithmetic overflow error converting expression to data type datetime."));
    char buffer[24];
    // The sum is rounded to the nearest millisecond before formatting; format returns the length
    // it wrote into buffer.
    sqlite3_result_text(context, buffer, SqlDateTime::format(std::int64_t(std::llround(added)), buffer), SQLITE_TRANSIENT);
}

// text + number: the text read as a number of the other side's type.
void addText(sqlite3_context* context, sqlite3_value* text, sqlite3_value* number)
{
    // Surrounding blanks are dropped before parsing, so ' 12 ' + 3 gives 15.
    const QString digits = FunctionValues::text(text).trimmed();
    bool ok = false;
    if (sqlite3_value_type(number) == SQLITE_INTEGER) {
        const qint64 value = digits.toLongLong(&ok);
        qint64 sum = 0;
        if (ok && !__builtin_add_overflow(value, sqlite3_value_int64(number), &sum))
            return sqlite3_result_int64(context, sum);
        if (ok)
            return failOverflow(context, "bigint");
        return FunctionValues::fail(context, QStringLiteral("Conversion failed when converting the nvarchar value '%1' to data type int.")
                                 .arg(FunctionValues::text(text)));
    }
    const double value = digits.toDouble(&ok);
    if (!ok)
        return FunctionValues::fail(context, QStringLiteral("Conversion failed when converting the nvarchar value '%1' to data type float.")
                                 .arg(FunctionValues::text(text)));
    sqlite3_result_double(context, value + sqlite3_value_double(number));
}

bool isDateText(sqlite3_value* value)
{
    return sqlite3_value_type(value) == SQLITE_TEXT
        && SqlDateTime::isCanonicalText(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
}

// The order of the tests decides ambiguous cases: two date texts concatenate because the same-type
// test runs first, and a date text with a number adds days before any attempt to read the text as
// a number.
void add(sqlite3_context* context, int, sqlite3_value** argv)
{
    sqlite3_value* a = argv[0];
    sqlite3_value* b = argv[1];
    const int ta = sqlite3_value_type(a);
    const int tb = sqlite3_value_type(b);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL)
        return sqlite3_result_null(context);
    if (ta == tb && (ta == SQLITE_TEXT || ta == SQLITE_BLOB))
        return concatenate(context, a, b, ta == SQLITE_BLOB);
    if (isDateText(a) && isNumber(tb))
        return addDays(context, a, b);
    if (isDateText(b) && isNumber(ta))
        return addDays(context, b, a);
    if (ta == SQLITE_TEXT && isNumber(tb))
        return addText(context, a, b);
    if (tb == SQLITE_TEXT && isNumber(ta))
        return addText(context, b, a);
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
        qint64 sum = 0;
        if (__builtin_add_overflow(sqlite3_value_int64(a), sqlite3_value_int64(b), &sum))
            return failOverflow(context, "bigint");
        return sqlite3_result_int64(context, sum);
    }
    if (isNumber(ta) && isNumber(tb))
        return sqlite3_result_double(context, sqlite3_value_double(a) + sqlite3_value_double(b));
    // Any type other than blob or text is named float in the incompatibility message.
    const auto typeName = [](int type) {
        return type == SQLITE_BLOB ? QStringLiteral("varbinary") : type == SQLITE_TEXT ? QStringLiteral("nvarchar")
                                                                                       : QStringLiteral("float");
    };
    FunctionValues::fail(context, QStringLiteral("The data types %1 and %2 are incompatible in the add operator.")
                      .arg(typeName(ta), typeName(tb)));
}

// Returns its argument unchanged so it can wrap the right side of / or %. A text counts as zero
// only when it parses, so ' 0 ' fails while 'abc' passes through; NULL and blobs pass unchanged.
void divisor(sqlite3_context* context, int, sqlite3_value** argv)
{
    const int type = sqlite3_value_type(argv[0]);
    bool zero = isNumber(type) && sqlite3_value_double(argv[0]) == 0;
    if (type == SQLITE_TEXT) {
        bool ok = false;
        zero = FunctionValues::text(argv[0]).trimmed().toDouble(&ok) == 0 && ok;
    }
    if (zero)
        return FunctionValues::fail(context, QStringLiteral("Divide by zero error encountered."));
    sqlite3_result_value(context, argv[0]);
}

void money(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const bool small = sqlite3_value_int(argv[1]) != 0;
    const double rounded = DecimalRounding::round(sqlite3_value_double(argv[0]), 4);
    // The magnitude is compared after rounding, so the bound applies to both signs; the negated
    // test also fails on NaN.
    if (!(std::fabs(rounded) <= (small ? 214748.3647 : 922337203685477.5807)))
        return FunctionValues::fail(context, QStringLiteral("Arithmetic overflow error converting expression to data type %1.")
                                                 .arg(small ? QStringLiteral("smallmoney") : QStringLiteral("money")));
    sqlite3_result_double(context, rounded);
}

// a op b in 64 bits, as SQLite counts when both are integers; nullopt past 64 bits.
std::optional<qint64> integerResult(qint64 a, char op, qint64 b)
{
    qint64 result = 0;
    switch (op) {
    case '+': return __builtin_add_overflow(a, b, &result) ? std::nullopt : std::optional(result);
    case '-': return __builtin_sub_overflow(a, b, &result) ? std::nullopt : std::optional(result);
    case '*': return __builtin_mul_overflow(a, b, &result) ? std::nullopt : std::optional(result);
    case '/': return b == -1 && a == INT64_MIN ? std::nullopt : std::optional(a / b);
    // Any op other than the four above is %. The -1 case returns 0 directly, because INT64_MIN %
    // -1 would overflow.
    default: return b == -1 ? 0 : a % b;
    }
}

// a op b as SQLite computes it when either is not an integer: % of the whole parts.
double realResult(double a, char op, double b)
{
    switch (op) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    case '/': return a / b;
    // Both sides are truncated to integers first, so 7.9 % 2.5 gives 7 % 2 = 1.
    default: {
        const qint64 divisor = qint64(b);
        return divisor == -1 ? 0.0 : double(qint64(a) % divisor);
    }
    }
}

void realArithmetic(sqlite3_context* context, sqlite3_value** argv)
{
    // The operator is the first byte of the middle argument's text, e.g. '+'.
    const char op = *reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const double result = realResult(sqlite3_value_double(argv[0]), op, sqlite3_value_double(argv[2]));
    if (std::isinf(result))
        return failOverflow(context, "float");
    sqlite3_result_double(context, result);
}

// tessaly_int(a, op, b), tessaly_bigint(a, op, b), tessaly_float(a, op, b): a op b for
// + - * / % as SQLite computes it, failing with the engine's overflow error where the
// result leaves the type's range (SQLite goes on past 64 bits in floating point, and
// past the floats with infinity). The divisor is not 0: tessaly_divisor checked it.
template <qint64 low, qint64 high, const char* type>
void arithmetic(sqlite3_context* context, int, sqlite3_value** argv)
{
    // numeric_type converts a text that looks like a number, so '5' counts as an integer here.
    const int ta = sqlite3_value_numeric_type(argv[0]);
    const int tb = sqlite3_value_numeric_type(argv[2]);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL)
        return sqlite3_result_null(context);
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
        const char op = *reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
        const std::optional<qint64> result = integerResult(sqlite3_value_int64(argv[0]), op, sqlite3_value_int64(argv[2]));
        // The 64-bit result is checked against the template's range: for int, 2147483647 + 1 gives
        // 2147483648, which is above INT32_MAX and fails as "int".
        if (!result || *result < low || *result > high)
            return failOverflow(context, type);
        return sqlite3_result_int64(context, *result);
    }
    realArithmetic(context, argv);
}

void floatArithmetic(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_NULL || sqlite3_value_numeric_type(argv[2]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    realArithmetic(context, argv);
}

// Named arrays with static storage, because a template's const char* argument must point to such
// an object.
constexpr char intType[] = "int";
constexpr char bigintType[] = "bigint";

void square(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const double value = sqlite3_value_double(argv[0]);
    sqlite3_result_double(context, value * value);
}

// Case mapping takes each character alone, so it maps the text in pieces: QString's own
// mapping inserts a character that maps to several (ß to SS) into the whole text, which
// makes a long text of them quadratic. Between pieces the command may stop.
void mapCase(sqlite3_context* context, sqlite3_value* value, QString (QString::*map)() const &)
{
    constexpr qsizetype pieceSize = 4096;
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const QString text = FunctionValues::text(value);
    FunctionInterruption interruption(context);
    QString mapped;
    mapped.reserve(text.size());
    for (qsizetype start = 0; start < text.size();) {
        qsizetype length = std::min(pieceSize, text.size() - start);
        // A piece that would end between the two halves of a surrogate pair is shortened by one
        // code unit, so each pair is mapped whole.
        if (start + length < text.size() && text.at(start + length - 1).isHighSurrogate())
            --length;
        mapped += (text.sliced(start, length).*map)();
        start += length;
        // When stopAfter reports a stop, the function returns without writing the mapped text.
        if (interruption.stopAfter(length * 100))
            return;
    }
    FunctionValues::setText(context, mapped);
}

void upper(sqlite3_context* context, int, sqlite3_value** argv)
{
    mapCase(context, argv[0], &QString::toUpper);
}

void lower(sqlite3_context* context, int, sqlite3_value** argv)
{
    mapCase(context, argv[0], &QString::toLower);
}

// The sets "[...]" of one LIKE pattern, each read once by the position of its "[".
class PatternSets
{
public:
    explicit PatternSets(const QString& pattern) : m_pattern(pattern) {}

    // Whether [set] at pattern[p] holds c; end is set past its "]". False with end
    // at p when the bracket is not closed (it then stands for itself).
    bool contains(qsizetype p, QChar c, qsizetype& end)
    {
        const Set& set = setAt(p);
        end = set.end;
        return set.end != p && set.members.contains(c) != set.negated;
    }

private:
    struct Set
    {
        qsizetype end; // past the "]"; the "[" itself when it is not closed
        bool negated;
        CharacterSet members;
    };

    const Set& setAt(qsizetype p)
    {
        auto found = m_sets.find(p);
        if (found != m_sets.end())
            return found->second;
        // The search starts two past the "[", so a "]" right after it is a member: "[]a]" holds
        // "]" and "a". When no "]" follows, the "[" is never read past, so p + 1 is only accessed
        // for a closed set.
        const qsizetype close = m_pattern.indexOf(QLatin1Char(']'), p + 2);
        if (close < 0)
            return m_sets.emplace(p, Set{p, false, CharacterSet({})}).first->second;
        const bool negated = m_pattern.at(p + 1) == QLatin1Char('^');
        const qsizetype first = negated ? p + 2 : p + 1;
        // For "[a-c]" at 0, close is 4, members read "a-c", and end becomes 5.
        const CharacterSet members(QStringView(m_pattern).sliced(first, close - first));
        return m_sets.emplace(p, Set{close + 1, negated, members}).first->second;
    }

    const QString& m_pattern;
    std::unordered_map<qsizetype, Set> m_sets;
};

// Both texts case-folded; % backtracks to its last place. nullopt when the command is to
// stop (interruption has set the function's result).
std::optional<bool> likeMatches(const QString& text, const QString& pattern, QChar escape,
                                FunctionInterruption& interruption)
{
    PatternSets sets(pattern);
    qsizetype t = 0;
    qsizetype p = 0;
    // starP and starT record the pattern position after the last % and the text position it was
    // tried from; only that one % is ever backtracked to.
    qsizetype starP = -1;
    qsizetype starT = 0;
    while (t < text.size()) {
        if (interruption.stopAfter(1))
            return std::nullopt;
        if (p < pattern.size()) {
            const QChar c = pattern.at(p);
            // An escape that ends the pattern is not treated as an escape. An escaped character
            // that differs from the text falls through to backtracking.
            if (!escape.isNull() && c == escape && p + 1 < pattern.size()) {
                if (pattern.at(p + 1) == text.at(t)) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (c == QLatin1Char('%')) {
                starP = ++p;
                starT = t;
                continue;
            } else if (c == QLatin1Char('[')) {
                qsizetype end = p;
                const bool member = sets.contains(p, text.at(t), end);
                // An unclosed "[" matches a literal "["; a closed set matches by membership and
                // moves past its "]".
                if (end == p ? c == text.at(t) : member) {
                    p = end == p ? p + 1 : end;
                    ++t;
                    continue;
                }
            } else if (c == QLatin1Char('_') || c == text.at(t)) {
                ++p;
                ++t;
                continue;
            }
        }
        if (starP < 0)
            return false;
        // On a mismatch, the % absorbs one more text character: for "abcd" against "%cd", the "c"
        // is tried at 0 and 1, then matches from 2.
        p = starP;
        t = ++starT;
    }
    // When the text is used up, only trailing % may remain: an empty text matches "%" but not "_".
    while (p < pattern.size() && pattern.at(p) == QLatin1Char('%'))
        ++p;
    return p == pattern.size();
}

void like(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(context);
    }
    const QString escape = argc > 2 ? FunctionValues::text(argv[2]) : QString();
    if (argc > 2 && escape.size() != 1)
        return FunctionValues::fail(context, QStringLiteral("The escape character of LIKE must be one character."));
    FunctionInterruption interruption(context);
    // The escape is case-folded like the pattern, so it compares equal to its own occurrences in
    // the folded pattern.
    const std::optional<bool> matches = likeMatches(FunctionValues::text(argv[0]).toCaseFolded(),
                                                    FunctionValues::text(argv[1]).toCaseFolded(),
                                                    escape.isEmpty() ? QChar() : escape.toCaseFolded().at(0), interruption);
    if (matches)
        sqlite3_result_int(context, *matches ? 1 : 0);
}

void nchar(sqlite3_context* context, int, sqlite3_value** argv)
{
    const qint64 code = sqlite3_value_int64(argv[0]);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || code < 0 || code > 0x10FFFF)
        return sqlite3_result_null(context);
    const char32_t point = char32_t(code);
    FunctionValues::setText(context, QString::fromUcs4(&point, 1));
}

// Both sides are case-folded and then compared by UTF-16 code units, so 'Straße' and 'STRASSE'
// compare equal.
int compareIgnoringCase(void*, int aSize, const void* a, int bSize, const void* b)
{
    const QString first = QString::fromUtf8(static_cast<const char*>(a), aSize).toCaseFolded();
    const QString second = QString::fromUtf8(static_cast<const char*>(b), bSize).toCaseFolded();
    return first.compare(second);
}

} // namespace

void TsqlOperators::install(sqlite3* db, ConnectionState* state)
{
    struct Entry
    {
        const char* name;
        int arguments;
        void (*function)(sqlite3_context*, int, sqlite3_value**);
    };
    // tessaly_like is registered twice, for two and three arguments, and like tells them apart by
    // argc. Each function is deterministic and receives state as its user data.
    static constexpr Entry entries[] = {
        {"tessaly_add", 2, &add},     {"tessaly_divisor", 1, &divisor}, {"tessaly_upper", 1, &upper},
        {"tessaly_lower", 1, &lower}, {"tessaly_like", 2, &like},       {"tessaly_like", 3, &like},
        {"nchar", 1, &nchar},         {"tessaly_money", 2, &money},
        {"square", 1, &square},
        {"tessaly_int", 3, &arithmetic<INT32_MIN, INT32_MAX, intType>},
        {"tessaly_bigint", 3, &arithmetic<INT64_MIN, INT64_MAX, bigintType>},
        {"tessaly_float", 3, &floatArithmetic},
    };
    for (const Entry& entry : entries) {
        sqlite3_create_function_v2(db, entry.name, entry.arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC, state,
                                   entry.function, nullptr, nullptr, nullptr);
    }
    sqlite3_create_collation_v2(db, "tessaly_nocase", SQLITE_UTF8, nullptr, &compareIgnoringCase, nullptr);
}

} // namespace dal
