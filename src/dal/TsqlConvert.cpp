/*
 * Implements the SQL function CONVERT('type', value[, style]) for SQLite. convert reads the
 * arguments. convertTo asks FieldKinds to describe the type text and picks one converter from the
 * kind of field it gets back. The helpers throw DalError, and convert turns that into an SQLite
 * function error. Every result goes to SQLite with SQLITE_TRANSIENT, so local buffers may go away
 * once the call returns. styledDate, also used by toText, gives the text of a millisecond count in
 * a numbered style.
 */
#include "dal/TsqlConvert.h"

#include "dal/DalError.h"
#include "dal/FieldKinds.h"
#include "dal/SqlDateTime.h"
#include "dal/TsqlDateFunctions.h"
#include "dal/ValueText.h"

#include <QUuid>

#include <sqlite3.h>

#include <cmath>

namespace dal {

namespace {

// sqlite3_value_text is called before sqlite3_value_bytes, so the count is the byte length of the
// UTF-8 text just produced; a NUL inside the value is kept.
QString textOf(sqlite3_value* value)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
}

[[noreturn]] void conversionFailed(sqlite3_value* value, const QString& typeName)
{
    throw DalError(QStringLiteral("Conversion failed when converting the value '%1' to data type %2.")
                       .arg(textOf(value), typeName));
}

void resultText(sqlite3_context* context, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes before utf8 is destroyed at the end of this
    // function.
    sqlite3_result_text64(context, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Text is trimmed, then parsed: " 12.5 " gives 12.5 and "abc" fails. A blob always fails. Integers
// and reals come through sqlite3_value_double.
double numberOf(sqlite3_value* value, const QString& typeName)
{
    if (sqlite3_value_type(value) == SQLITE_TEXT) {
        bool ok = false;
        const double number = textOf(value).trimmed().toDouble(&ok);
        if (!ok)
            conversionFailed(value, typeName);
        return number;
    }
    if (sqlite3_value_type(value) == SQLITE_BLOB)
        conversionFailed(value, typeName);
    return sqlite3_value_double(value);
}

// Only text that parses as a date-time takes a style's form. An unknown style gives empty text, so
// the raw text stays. A blob is read as Latin-1 for a String field and as UTF-16 otherwise, with
// an odd last byte dropped by the size / 2.
void toText(sqlite3_context* context, sqlite3_value* value, const FieldDef& field, int style)
{
    QString text = textOf(value);
    if (style >= 0 && sqlite3_value_type(value) == SQLITE_TEXT) {
        const auto date = SqlDateTime::parse(text);
        const QString styled = date ? TsqlConvert::styledDate(*date, style) : QString();
        if (!styled.isEmpty())
            text = styled;
    } else if (sqlite3_value_type(value) == SQLITE_BLOB) {
        const QByteArray bytes(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
        text = field.dataType == DataType::String ? QString::fromLatin1(bytes)
                                                  : QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }
    // The cut applies only to a declared size: a size of 3 turns 'abcdef' into 'abc'. A field
    // sized by its values, or one of size 0, keeps the whole text.
    if (!field.sizedByValues && field.size > 0 && text.size() > field.size)
        text.truncate(field.size);
    resultText(context, text);
}

// Integers pass unchanged. Anything else is truncated toward zero: 2.7 gives 2, -2.7 gives -2 and
// '3.9' gives 3.
void toInteger(sqlite3_context* context, sqlite3_value* value, const QString& typeName)
{
    if (sqlite3_value_type(value) == SQLITE_INTEGER)
        return sqlite3_result_int64(context, sqlite3_value_int64(value));
    const double number = std::trunc(numberOf(value, typeName));
    // 9.2e18 lies just under 2^63 (about 9.223e18), so the cast to qint64 stays in range. NaN and
    // infinities fail here as well.
    if (!std::isfinite(number) || std::fabs(number) > 9.2e18)
        throw DalError(QStringLiteral("Arithmetic overflow error converting expression to data type %1.").arg(typeName));
    sqlite3_result_int64(context, qint64(number));
}

void toDateTime(sqlite3_context* context, sqlite3_value* value)
{
    // The value is read the way the date functions read their date argument. SqlDateTime::format
    // writes the canonical text into buffer and returns its length, which SQLite takes as the byte
    // count.
    const auto msecs = TsqlDateFunctions::dateArgument(value);
    char buffer[24];
    sqlite3_result_text(context, buffer, SqlDateTime::format(*msecs, buffer), SQLITE_TRANSIENT);
}

// A blob is handed over as its raw bytes, anything else as trimmed UTF-8 text. An empty answer
// from guidText means failure, and otherwise the 36 characters after its first one are the result.
void toGuid(sqlite3_context* context, sqlite3_value* value)
{
    const QByteArray raw = sqlite3_value_type(value) == SQLITE_BLOB
        ? QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value))
        : textOf(value).trimmed().toUtf8();
    const QString guid = ValueText::guidText(raw);
    if (guid.isEmpty())
        conversionFailed(value, QStringLiteral("uniqueidentifier"));
    resultText(context, guid.mid(1, 36));
}

// A blob is kept as it is. Text becomes the UTF-16 code units in QString's memory order. Any other
// value goes through sqlite3_value_int64 and is written most significant byte first, in 4 bytes
// when it fits in 32 bits and in 8 otherwise: 1 gives 00 00 00 01.
void toBinary(sqlite3_context* context, sqlite3_value* value, const FieldDef& field)
{
    QByteArray bytes;
    switch (sqlite3_value_type(value)) {
    case SQLITE_BLOB:
        bytes = QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
        break;
    case SQLITE_TEXT: {
        const QString text = textOf(value);
        bytes = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        break;
    }
    default: {
        const qint64 number = sqlite3_value_int64(value);
        const int width = number >= INT32_MIN && number <= INT32_MAX ? 4 : 8;
        for (int i = width - 1; i >= 0; --i)
            bytes.append(char((number >> (8 * i)) & 0xFF));
        break;
    }
    }
    // With a declared size, longer bytes are cut and, for a fixed-length field, shorter ones are
    // padded with zero bytes: a size of 4 turns AB into AB 00 00 00.
    if (!field.sizedByValues && field.size > 0) {
        if (bytes.size() > field.size)
            bytes.truncate(field.size);
        else if (field.fixedLength)
            bytes.append(QByteArray(field.size - bytes.size(), '\0'));
    }
    sqlite3_result_blob64(context, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
}

// The order of the tests decides the converter. Boolean comes first. A GUID field is kept out of
// the string branch explicitly, so it reaches toGuid. Any kind not tested ends up as a real.
void convertTo(sqlite3_context* context, const QString& typeText, sqlite3_value* value, int style)
{
    FieldDef field;
    ColumnDescription description;
    if (!FieldKinds::fromDeclaredType(typeText, field, description))
        throw DalError(QStringLiteral("Type %1 is not a defined system type.").arg(typeText));
    if (field.isBooleanField()) {
        // 'true' and 'false' match after trimming and in any case. Other text must be a number,
        // where anything non-zero gives 1: '2' gives 1, '0.0' gives 0 and 'yes' fails.
        if (sqlite3_value_type(value) == SQLITE_TEXT) {
            const QString text = textOf(value).trimmed();
            if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return sqlite3_result_int(context, 1);
            if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return sqlite3_result_int(context, 0);
        }
        return sqlite3_result_int(context, numberOf(value, typeText) != 0 ? 1 : 0);
    }
    if (field.isStringField() && !field.isGuidField())
        return toText(context, value, field, style);
    if (field.isMemoField())
        return toText(context, value, field, style);
    if (field.isGuidField())
        return toGuid(context, value);
    if (field.isIntegerField() || field.isLargeIntField())
        return toInteger(context, value, typeText);
    if (field.isDateTimeField())
        return toDateTime(context, value);
    if (field.isBinaryField() || field.isBlobField())
        return toBinary(context, value, field);
    const double number = numberOf(value, typeText);
    if (field.isFmtBcdField() || field.isCurrencyField()) {
        // Currency is rounded to 4 places and the other decimal kind to the field's scale. With
        // scale 2, 1.23456 becomes round(123.456) / 100 = 1.23.
        const double scale = std::pow(10.0, field.isCurrencyField() ? 4 : field.scale);
        return sqlite3_result_double(context, std::round(number * scale) / scale);
    }
    sqlite3_result_double(context, number);
}

} // namespace

void TsqlConvert::convert(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    // A NULL value gives NULL before the type text is read, so even an unknown type name passes
    // with NULL.
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    try {
        // The style is -1 when there is no third argument or it is NULL, and toText then uses no
        // style.
        const int style = argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL ? sqlite3_value_int(argv[2]) : -1;
        convertTo(context, textOf(argv[0]), argv[1], style);
    } catch (const DalError& error) {
        // A length of -1 lets SQLite read the message up to its terminating NUL.
        sqlite3_result_error(context, error.what(), -1);
    }
}

QString TsqlConvert::styledDate(std::int64_t msecs, int style)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // p.month runs from 1 to 12, which is why months is indexed with p.month - 1.
    const SqlDateTime::Parts p = SqlDateTime::toParts(msecs);
    const auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    const QString year = QStringLiteral("%1").arg(p.year, 4, 10, QLatin1Char('0'));
    const QString month = QString::fromLatin1(months[p.month - 1]);
    const QString time = two(p.hour) + QLatin1Char(':') + two(p.minute) + QLatin1Char(':') + two(p.second);
    const QString millis = QStringLiteral("%1").arg(p.millisecond, 3, 10, QLatin1Char('0'));
    switch (style) {
    case 0:
    case 100: {
        // Hour 0 becomes 12 AM, hour 12 becomes 12 PM and hour 13 becomes 1 PM.
        const int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
        // Day and hour are padded with spaces to width 2, and the minute with a zero. The last arg
        // call fills %5 and %6 together.
        return QStringLiteral("%1 %2 %3 %4:%5%6")
            .arg(month)
            .arg(p.day, 2)
            .arg(year)
            .arg(hour12, 2)
            .arg(two(p.minute), p.hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
    }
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
    // Unknown styles give empty text, which toText reads as "keep the value's own text".
    default: return {};
    }
}

} // namespace dal
