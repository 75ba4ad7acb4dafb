/*
 * Implements the dialect's CONVERT as an SQLite function: convert() takes the target type text,
 * the value, an optional style and an optional declared type of the value. The target type is
 * parsed into a FieldDef and convertTo() hands the value to one converter per kind of field
 * (boolean, uniqueidentifier, text, integer, datetime, binary, scaled numbers, floats). Converters
 * raise DalError, which convert() turns into the function's SQL error. styledDate() writes
 * date-times in the numbered styles, both for CONVERT to text and for callers elsewhere.
 */
#include "sqlite/TsqlConvert.h"

#include "dialect/DateTimeText.h"
#include "dialect/DecimalRounding.h"
#include "engine/DalError.h"
#include "engine/DeclaredType.h"
#include "engine/FieldKinds.h"
#include "engine/SqlDateTime.h"
#include "engine/ValueText.h"
#include "sqlite/FunctionValues.h"
#include "sqlite/TsqlDateFunctions.h"

#include <QUuid>

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <cstring>

namespace dal {

namespace {

// Money limits are compared with the absolute value and allowed themselves; smallMoneyLimit
// applies when the target's precision is 10.
constexpr double moneyLimit = 922337203685477.5807;
constexpr double smallMoneyLimit = 214748.3647;
// INT_MIN cannot be a real style, so style 0 stays distinct from no style.
constexpr int noStyle = INT_MIN; // CONVERT without a style, or with NULL for it
constexpr int defaultLength = 30; // of a character or binary type written without a length

QByteArray bytesOf(sqlite3_value* value)
{
    return QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
}

[[noreturn]] void conversionFailed(sqlite3_value* value, const QString& typeName)
{
    throw DalError(QStringLiteral("Conversion failed when converting the nvarchar value '%1' to data type %2.")
                       .arg(FunctionValues::text(value), typeName));
}

[[noreturn]] void overflow(const QString& typeName)
{
    throw DalError(QStringLiteral("Arithmetic overflow error converting expression to data type %1.").arg(typeName));
}

void resultDate(sqlite3_context* context, std::int64_t msecs)
{
    char buffer[24];
    // SQLITE_TRANSIENT makes SQLite copy the stack buffer before this function returns.
    sqlite3_result_text(context, buffer, SqlDateTime::format(msecs, buffer), SQLITE_TRANSIENT);
}

// One side of a conversion: the value and, when the statement's types tell it,
// the type it has in the dialect.
struct Source
{
    sqlite3_value* value;
    FieldDef field;
    // True only when the fourth argument of convert() parsed as a declared type.
    bool typed = false;

    int type() const { return sqlite3_value_type(value); }
    // A date-time: typed so, or (untyped) text in the canonical date-time form.
    bool isDate() const
    {
        if (typed)
            return field.isDateTimeField();
        return type() == SQLITE_TEXT
            && SqlDateTime::isCanonicalText(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
    }
    std::int64_t dateMsecs() const
    {
        // Both callers ask isDate() before calling this.
        const auto msecs = TsqlDateFunctions::dateArgument(value);
        return *msecs;
    }
};

double daysOf(std::int64_t msecs)
{
    // Days since the date of default Parts, with the time as the fraction: noon of the day after
    // that date gives 1.5.
    return double(msecs - SqlDateTime::fromParts({})) / double(SqlDateTime::msecsPerDay);
}

// Date-times become day counts, text is parsed after trimming (' 12.5 ' gives 12.5), bytes are
// refused, and integers and floats are read as doubles.
double numberOf(const Source& source, const QString& typeName)
{
    if (source.isDate())
        return daysOf(source.dateMsecs());
    if (source.type() == SQLITE_TEXT) {
        bool ok = false;
        const double number = FunctionValues::text(source.value).trimmed().toDouble(&ok);
        if (!ok)
            conversionFailed(source.value, typeName);
        return number;
    }
    if (source.type() == SQLITE_BLOB)
        throw DalError(QStringLiteral("Explicit conversion from data type varbinary to %1 is not allowed.").arg(typeName));
    return sqlite3_value_double(source.value);
}

// A float as the dialect writes it without a style: at most six significant
// digits, scientific with a three-digit exponent where needed.
QString floatText(double value)
{
    // Qt writes at least two exponent digits; 1234567.0 gives "1.23457e+06", which is rewritten to
    // "1.23457e+006".
    QString text = QString::number(value, 'g', 6);
    const qsizetype exponent = text.indexOf(QLatin1Char('e'));
    if (exponent < 0)
        return text;
    const QChar sign = text.at(exponent + 1);
    const int digits = text.mid(exponent + 2).toInt();
    return text.left(exponent + 1) + sign + QStringLiteral("%1").arg(digits, 3, 10, QLatin1Char('0'));
}

// Money as CONVERT writes it: style 0 two decimals, 1 two decimals with
// thousands separators, 2 four decimals.
QString moneyText(double value, int style)
{
    if (style == 2)
        return QString::number(value, 'f', 4);
    QString text = QString::number(value, 'f', 2);
    if (style != 1)
        return text;
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const qsizetype digitsStart = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Commas go in every three digits left of the point but never before the first digit or after
    // the minus sign: "1234567.89" becomes "1,234,567.89" and "-1234.00" becomes "-1,234.00".
    for (qsizetype i = point - 3; i > digitsStart; i -= 3)
        text.insert(i, QLatin1Char(','));
    return text;
}

QString textOfSource(const Source& source, const FieldDef& target, int style)
{
    switch (source.type()) {
    case SQLITE_BLOB: {
        const QByteArray bytes = bytesOf(source.value);
        // Bytes become text as Latin-1 for a non-Unicode target, otherwise as UTF-16 code units;
        // an odd last byte is dropped by the halving.
        return target.dataType == DataType::String
            ? QString::fromLatin1(bytes)
            : QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }
    case SQLITE_INTEGER:
        if (source.typed && source.field.isCurrencyField())
            return moneyText(sqlite3_value_double(source.value), style);
        return QString::number(sqlite3_value_int64(source.value));
    case SQLITE_FLOAT:
        if (source.typed && source.field.isCurrencyField())
            return moneyText(sqlite3_value_double(source.value), style);
        if (source.typed && source.field.isFmtBcdField())
            return QString::number(sqlite3_value_double(source.value), 'f', source.field.scale);
        return floatText(sqlite3_value_double(source.value));
    default: break;
    }
    // Untyped date text converted without a style keeps its own text. A style that isDateStyle()
    // accepts but styledDate() does not write, such as 130, falls through to the plain text.
    if (source.isDate() && (style != noStyle || source.typed)) {
        const QString styled = TsqlConvert::styledDate(source.dateMsecs(), style != noStyle ? style : 0);
        if (!styled.isEmpty())
            return styled;
        if (source.typed && !TsqlConvert::isDateStyle(style))
            throw DalError(QStringLiteral("%1 is not a valid style number when converting from datetime to a character string.")
                               .arg(style));
    }
    return FunctionValues::text(source.value);
}

void toText(sqlite3_context* context, const Source& source, const FieldDef& field, int style)
{
    QString text = textOfSource(source, field, style);
    // Memo targets have no limit, types written without a length take 30, others their size:
    // 'abcdefg' as varchar(5) gives 'abcde', and 'ab' as char(5) gives 'ab' and three blanks.
    const int limit = field.isMemoField() ? 0 : field.sizedByValues ? defaultLength : field.size;
    if (limit > 0 && text.size() > limit)
        text.truncate(limit);
    if (field.fixedLength && text.size() < limit)
        text = text.leftJustified(limit, QLatin1Char(' '));
    FunctionValues::setText(context, text);
}

void integerRange(const FieldDef& field, qint64& low, qint64& high)
{
    switch (field.dataType) {
    // Word is the one-byte unsigned type; types not listed here get the full 64-bit range.
    case DataType::Word: low = 0; high = 255; return;
    case DataType::SmallInt: low = -32768; high = 32767; return;
    case DataType::Integer: low = INT32_MIN; high = INT32_MAX; return;
    default: low = INT64_MIN; high = INT64_MAX; return;
    }
}

void toInteger(sqlite3_context* context, const Source& source, const FieldDef& field, const QString& typeName)
{
    qint64 low = 0;
    qint64 high = 0;
    integerRange(field, low, high);
    qint64 value = 0;
    if (source.type() == SQLITE_INTEGER) {
        value = sqlite3_value_int64(source.value);
    } else if (source.type() == SQLITE_TEXT && !source.isDate()) {
        bool ok = false;
        // Text is parsed as a whole number, so '12.5' fails with a conversion error instead of
        // being cut to 12.
        value = FunctionValues::text(source.value).trimmed().toLongLong(&ok);
        if (!ok)
            conversionFailed(source.value, typeName);
    } else {
        // Floats, date-times and other values are cut toward zero, 2.7 to 2 and -2.7 to -2. The
        // bound keeps the cast to qint64 defined, and NaN fails both comparisons and so reports an
        // overflow.
        const double number = std::trunc(numberOf(source, typeName));
        if (!(number >= -9.2e18 && number <= 9.2e18))
            overflow(typeName);
        value = qint64(number);
    }
    // A value outside the target's range fails even when it came in as an integer: 300 to the
    // one-byte type is an overflow.
    if (value < low || value > high)
        overflow(typeName);
    sqlite3_result_int64(context, value);
}

void toDateTime(sqlite3_context* context, const Source& source, int style)
{
    std::int64_t msecs = 0;
    if (source.type() == SQLITE_TEXT) {
        if (style != noStyle && !TsqlConvert::isDateStyle(style))
            throw DalError(QStringLiteral("%1 is not a valid style number when converting to datetime.").arg(style));
        // Text without a style is parsed as style 0.
        const auto parsed = DateTimeText::parse(FunctionValues::text(source.value), style != noStyle ? style : 0);
        if (!parsed)
            throw DalError(QStringLiteral("Conversion failed when converting date and/or time from character string."));
        msecs = *parsed;
    } else if (source.type() == SQLITE_BLOB) {
        throw DalError(QStringLiteral("Explicit conversion from data type varbinary to datetime is not allowed."));
    } else {
        const double days = sqlite3_value_double(source.value);
        const double first = daysOf(SqlDateTime::fromParts({1753, 1, 1}));
        // Numbers are day counts from the date of default Parts, checked before scaling to
        // milliseconds so llround stays within range; 1.5 gives one day and twelve hours after
        // that date.
        const double last = daysOf(SqlDateTime::fromParts({9999, 12, 31, 23, 59, 59, 997}));
        if (!(days >= first && days <= last))
            overflow(QStringLiteral("datetime"));
        msecs = SqlDateTime::fromParts({}) + std::llround(days * double(SqlDateTime::msecsPerDay));
    }
    // Rounding to ticks can move the last millisecond of 9999 past the limit, and parsed text is
    // not range-checked before here, so both are checked after rounding.
    msecs = SqlDateTime::roundedToTicks(msecs);
    const std::int64_t earliest = SqlDateTime::fromParts({1753, 1, 1});
    const std::int64_t latest = SqlDateTime::fromParts({9999, 12, 31, 23, 59, 59, 997});
    if (msecs < earliest || msecs > latest)
        throw DalError(QStringLiteral("The conversion of a nvarchar data type to a datetime data type resulted in an out-of-range value."));
    resultDate(context, msecs);
}

void toGuid(sqlite3_context* context, const Source& source)
{
    const QByteArray raw = source.type() == SQLITE_BLOB ? bytesOf(source.value) : FunctionValues::text(source.value).trimmed().toUtf8();
    const QString guid = ValueText::guidText(raw);
    if (guid.isEmpty())
        throw DalError(QStringLiteral("Conversion failed when converting from a character string to uniqueidentifier."));
    // The 36 characters after the first one of ValueText's form are kept.
    FunctionValues::setText(context, guid.mid(1, 36));
}

// The bytes of an integer, most significant first, as wide as its type.
QByteArray integerBytes(const Source& source)
{
    const qint64 number = sqlite3_value_int64(source.value);
    // An untyped integer is four bytes when it fits 32 bits, else eight; a typed one is as wide as
    // its type's range, so 258 as smallint gives 0x01 0x02.
    int width = number >= INT32_MIN && number <= INT32_MAX ? 4 : 8;
    if (source.typed) {
        qint64 low = 0;
        qint64 high = 0;
        integerRange(source.field, low, high);
        width = high == 255 ? 1 : high == 32767 ? 2 : high == INT32_MAX ? 4 : 8;
    }
    QByteArray bytes;
    for (int i = width - 1; i >= 0; --i)
        bytes.append(char((number >> (8 * i)) & 0xFF));
    return bytes;
}

// Numbers keep their low-order bytes and are padded on the left; text and
// bytes keep their first bytes and are padded on the right.
void toBinary(sqlite3_context* context, const Source& source, const FieldDef& field)
{
    QByteArray bytes;
    bool number = false;
    switch (source.type()) {
    case SQLITE_BLOB: bytes = bytesOf(source.value); break;
    case SQLITE_TEXT: {
        const QString text = FunctionValues::text(source.value);
        // Text becomes its UTF-16 code units in the host's byte order, two bytes each: 'ab' gives
        // four bytes.
        bytes = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        break;
    }
    case SQLITE_INTEGER:
        bytes = integerBytes(source);
        number = true;
        break;
    default: {
        // A float gives the eight bytes of its IEEE 754 bit pattern, most significant first.
        const double value = sqlite3_value_double(source.value);
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 7; i >= 0; --i)
            bytes.append(char((bits >> (8 * i)) & 0xFF));
        number = true;
        break;
    }
    }
    // Blob targets take the bytes at any length. For others, 258 as binary(1) keeps 0x02, and 'ab'
    // as binary(6) gets two zero bytes after its four.
    if (!field.isBlobField()) {
        const int size = field.sizedByValues ? defaultLength : field.size;
        if (bytes.size() > size)
            bytes = number ? bytes.right(size) : bytes.left(size);
        else if (field.fixedLength && bytes.size() < size)
            bytes = number ? QByteArray(size - bytes.size(), '\0') + bytes : bytes + QByteArray(size - bytes.size(), '\0');
    }
    sqlite3_result_blob64(context, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
}

void toBoolean(sqlite3_context* context, const Source& source, const QString& typeName)
{
    if (source.type() == SQLITE_TEXT) {
        const QString text = FunctionValues::text(source.value).trimmed();
        // Only 'true' and 'false' are read as words; other text goes through numberOf(), so ' 2 '
        // gives 1 and 'yes' fails with a conversion error.
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return sqlite3_result_int(context, 1);
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return sqlite3_result_int(context, 0);
    }
    sqlite3_result_int(context, numberOf(source, typeName) != 0 ? 1 : 0);
}

// money, smallmoney and numeric(p, s): rounded to their scale, within their range.
void toScaled(sqlite3_context* context, const Source& source, const FieldDef& field, const QString& typeName)
{
    const double number = numberOf(source, typeName);
    const bool money = field.isCurrencyField();
    // Money rounds to four decimals; numeric(p, s) to s.
    const int scale = money ? 4 : field.scale;
    const double rounded = DecimalRounding::round(number, scale);
    const double limit = money ? (field.precision == 10 ? smallMoneyLimit : moneyLimit)
                               : std::pow(10.0, field.precision - field.scale);
    // Money allows its limit itself, numeric does not: numeric(5, 2) takes values below 1000 in
    // size, so 999.995, rounded to 1000.00, is an overflow.
    if (!std::isfinite(rounded) || (money ? std::fabs(rounded) > limit : std::fabs(rounded) >= limit))
        overflow(typeName);
    sqlite3_result_double(context, rounded);
}

void convertTo(sqlite3_context* context, const QString& typeText, const Source& source, int style)
{
    FieldDef field;
    ColumnDescription description;
    if (!FieldKinds::fromDeclaredType(typeText, field, description))
        throw DalError(QStringLiteral("Type %1 is not a defined system type.").arg(typeText));
    // typeName is the bare type name used in error messages.
    const QString typeName = DeclaredType::parse(typeText).name;
    if (field.isBooleanField())
        return toBoolean(context, source, typeName);
    if (field.isGuidField())
        return toGuid(context, source);
    if (field.isStringField() || field.isMemoField())
        return toText(context, source, field, style);
    if (field.isIntegerField() || field.isLargeIntField())
        return toInteger(context, source, field, typeName);
    if (field.isDateTimeField())
        return toDateTime(context, source, style);
    if (field.isBinaryField() || field.isBlobField())
        return toBinary(context, source, field);
    if (field.isFmtBcdField() || field.isCurrencyField())
        return toScaled(context, source, field, typeName);
    const double number = numberOf(source, typeName);
    // Precision 7 is rounded through a single-precision float, so 0.1 comes back as
    // 0.100000001490116.
    sqlite3_result_double(context, field.precision == 7 ? double(float(number)) : number);
}

} // namespace

void TsqlConvert::convert(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    // A NULL value gives NULL before the target type is even parsed, so an unknown type is not
    // reported then.
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    try {
        // A NULL style counts as no style.
        const int style = argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL ? sqlite3_value_int(argv[2]) : noStyle;
        Source source{argv[1], {}};
        if (argc > 3) {
            ColumnDescription description;
            source.typed = FieldKinds::fromDeclaredType(FunctionValues::text(argv[3]), source.field, description);
        }
        convertTo(context, FunctionValues::text(argv[0]), source, style);
    } catch (const DalError& error) {
        // Exceptions must not pass through SQLite's C frames, so the message becomes the
        // function's error; -1 lets SQLite read it up to its terminating zero.
        sqlite3_result_error(context, error.what(), -1);
    }
}

bool TsqlConvert::isDateStyle(int style)
{
    return (style >= 0 && style <= 14) || (style >= 100 && style <= 114) || style == 20 || style == 21 || style == 120
        || style == 121 || style == 126 || style == 130 || style == 131;
}

QString TsqlConvert::styledDate(std::int64_t msecs, int style)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const SqlDateTime::Parts p = SqlDateTime::toParts(msecs);
    const auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    // Styles 1 to 14 are 101 to 114 with a two-digit year, except 9 and 13, which are 109 and 113.
    const bool shortYear = style > 0 && style < 20 && style != 9 && style != 13;
    const QString year = shortYear ? two(p.year % 100) : QStringLiteral("%1").arg(p.year, 4, 10, QLatin1Char('0'));
    const QString month = QString::fromLatin1(months[p.month - 1]);
    const QString time = two(p.hour) + QLatin1Char(':') + two(p.minute) + QLatin1Char(':') + two(p.second);
    const QString millis = QStringLiteral("%1").arg(p.millisecond, 3, 10, QLatin1Char('0'));
    // Hours 0 and 12 are written as 12; the AM or PM suffix comes from the 24-hour value.
    const int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
    // The day is padded to two places with a space, not a zero, as is the hour of styles 0, 100
    // and 109.
    const QString monthDayYear = QStringLiteral("%1 %2 %3 ").arg(month).arg(p.day, 2).arg(year);
    const QString noon = p.hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    switch (shortYear || style == 9 || style == 13 ? style + 100 : style) {
    case 0:
    case 100: return monthDayYear + QStringLiteral("%1:%2").arg(hour12, 2).arg(two(p.minute)) + noon;
    case 109:
        return monthDayYear + QStringLiteral("%1:%2:%3:%4").arg(hour12, 2).arg(two(p.minute), two(p.second), millis) + noon;
    case 113: return two(p.day) + ' ' + month + ' ' + year + ' ' + time + ':' + millis;
    case 101: return two(p.month) + '/' + two(p.day) + '/' + year;
    case 102: return year + '.' + two(p.month) + '.' + two(p.day);
    case 103: return two(p.day) + '/' + two(p.month) + '/' + year;
    case 104: return two(p.day) + '.' + two(p.month) + '.' + year;
    case 105: return two(p.day) + '-' + two(p.month) + '-' + year;
    case 106: return two(p.day) + ' ' + month + ' ' + year;
    case 107: return month + ' ' + two(p.day) + QStringLiteral(", ") + year;
    case 108: return time;
    case 110: return two(p.month) + '-' + two(p.day) + '-' + year;
    case 111: return year + '/' + two(p.month) + '/' + two(p.day);
    case 112: return year + two(p.month) + two(p.day);
    case 114: return time + ':' + millis;
    case 20:
    case 120: return year + '-' + two(p.month) + '-' + two(p.day) + ' ' + time;
    case 21:
    case 121: return year + '-' + two(p.month) + '-' + two(p.day) + ' ' + time + '.' + millis;
    case 126: return year + '-' + two(p.month) + '-' + two(p.day) + 'T' + time + '.' + millis;
    // An empty result tells callers the style has no form here.
    default: return {};
    }
}

} // namespace dal
