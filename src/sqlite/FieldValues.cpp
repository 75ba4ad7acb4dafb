/*
 * Converts SQLite values into QVariants. natural() follows the value's storage class, while read()
 * follows the field's declared kind. read() falls back to natural() when a value cannot take that
 * kind, such as text in a datetime field that does not parse. decimalText, dateTime and guid are
 * the conversions read() uses, and each returns nullopt for a value it cannot convert.
 */
#include "sqlite/FieldValues.h"

#include "engine/SqlDateTime.h"
#include "engine/ValueText.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>

namespace dal {

namespace {

QByteArray blobOf(sqlite3_value* value)
{
    return QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
}

QString textOf(sqlite3_value* value)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
}

bool isIntegral(double number)
{
    // The 9.2e18 bound keeps the value within qint64, whose maximum is about 9.22e18, so the int64
    // read cannot overflow. For example, 3.0 counts as integral and 3.5 does not.
    return std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.2e18;
}

} // namespace

QVariant FieldValues::natural(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_value_int64(value)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(value));
    case SQLITE_TEXT: return QVariant(textOf(value));
    case SQLITE_BLOB: return QVariant(blobOf(value));
    default: return {};
    }
}

QVariant FieldValues::read(const FieldDef& field, sqlite3_value* value)
{
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL)
        return {};
    // Any nonzero number reads as true, so 0.5 becomes true.
    if (field.isBooleanField() && (type == SQLITE_INTEGER || type == SQLITE_FLOAT))
        return QVariant(sqlite3_value_double(value) != 0);
    if (field.isIntegerField() || field.isLargeIntField()) {
        // A whole-number float such as 42.0 comes back as the integer 42, while 42.5 keeps its
        // natural double.
        if (type == SQLITE_INTEGER || (type == SQLITE_FLOAT && isIntegral(sqlite3_value_double(value))))
            return QVariant(qint64(sqlite3_value_int64(value)));
        return natural(value);
    }
    if (field.isFloatField() && (type == SQLITE_INTEGER || type == SQLITE_FLOAT))
        return QVariant(sqlite3_value_double(value));
    if (field.isFmtBcdField()) {
        const auto digits = decimalText(value);
        return digits ? QVariant(QString::fromLatin1(*digits)) : natural(value);
    }
    if (field.isDateTimeField()) {
        const auto msecs = dateTime(value);
        return msecs ? QVariant(SqlDateTime::toQDateTime(*msecs)) : natural(value);
    }
    if (field.isGuidField()) {
        const auto text = guid(value);
        return text ? QVariant(QString::fromLatin1("{" + *text + "}")) : natural(value);
    }
    // Every non-NULL value reads as text here, so the integer 5 becomes "5".
    if (field.isStringField() || field.isMemoField())
        return QVariant(textOf(value));
    if (field.isBinaryField() || field.isBlobField()) {
        // Text stored in a binary field comes back as its UTF-8 bytes.
        return type == SQLITE_BLOB ? QVariant(blobOf(value))
                                   : QVariant(QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                                         sqlite3_value_bytes(value)));
    }
    return natural(value);
}

std::optional<QByteArray> FieldValues::decimalText(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QByteArray::number(qint64(sqlite3_value_int64(value)));
    case SQLITE_FLOAT: {
        const double number = sqlite3_value_double(value);
        if (!std::isfinite(number))
            return std::nullopt;
        // A double in fixed notation needs at most about 310 digits plus a sign and a point, so
        // 400 bytes hold any finite value; 1e20 gives "100000000000000000000". NaN and infinities
        // are rejected before this point.
        char buffer[400];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
        return QByteArray(buffer, int(result.ptr - buffer));
    }
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        const int length = sqlite3_value_bytes(value);
        if (isDecimalText(text, length))
            return QByteArray(text, length);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Accepts an optional sign, digits, an optional point with more digits, and at least one digit in
// all. "12", "-.5" and "3." pass; "", "+", "1e5" and " 1" fail.
bool FieldValues::isDecimalText(const char* text, int length)
{
    int i = 0;
    if (i < length && (text[i] == '-' || text[i] == '+'))
        ++i;
    int digits = 0;
    while (i < length && text[i] >= '0' && text[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < length && text[i] == '.') {
        ++i;
        while (i < length && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    return digits > 0 && i == length;
}

std::optional<std::int64_t> FieldValues::dateTime(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_TEXT:
        return SqlDateTime::parse(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
    case SQLITE_FLOAT:
    case SQLITE_INTEGER:
        // Numbers are read as Julian day numbers.
        return SqlDateTime::fromJulianDay(sqlite3_value_double(value));
    default:
        return std::nullopt;
    }
}

std::optional<QByteArray> FieldValues::guid(sqlite3_value* value)
{
    const int type = sqlite3_value_type(value);
    if (type != SQLITE_TEXT && type != SQLITE_BLOB)
        return std::nullopt;
    const QByteArray raw = type == SQLITE_BLOB
        ? blobOf(value)
        : QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
    const QString text = ValueText::guidText(raw);
    if (text.isEmpty())
        return std::nullopt;
    // Keeps 36 characters of guidText's result, skipping its first character. read() wraps the
    // result in braces again.
    return text.mid(1, 36).toLatin1();
}

} // namespace dal
