/*
 * Turns SQLite values into QVariants: read() picks a conversion by the field's kind. When the
 * value does not convert, it falls back to natural(), which goes by the storage class alone.
 */
#include "sqlite/SqliteValue.h"

#include "engine/FieldValues.h"
#include "engine/SqlDateTime.h"

#include <sqlite3.h>

#include <cmath>

namespace dal {

namespace {

QByteArray blobOf(sqlite3_value* value)
{
    return QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
}

// Any value as text, numbers as SQLite writes them.
QByteArray textBytesOf(sqlite3_value* value)
{
    // sqlite3_value_text converts numbers to text first, and the byte count is taken after it, so
    // it measures that text.
    return QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
}

QString textOf(sqlite3_value* value)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
}

bool isIntegral(double number)
{
    // The bound keeps the later int64 read in range, below 2^63: 3.0 passes, while 3.5 and 1e19 do
    // not.
    return std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.2e18;
}

} // namespace

QVariant SqliteValue::natural(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_value_int64(value)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(value));
    case SQLITE_TEXT: return QVariant(textOf(value));
    case SQLITE_BLOB: return QVariant(blobOf(value));
    default: return {};
    }
}

QVariant SqliteValue::read(const FieldDef& field, sqlite3_value* value)
{
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL)
        return {};
    if (field.isBooleanField() && (type == SQLITE_INTEGER || type == SQLITE_FLOAT))
        return QVariant(sqlite3_value_double(value) != 0);
    if (field.isIntegerField() || field.isLargeIntField()) {
        // Both 42 and 42.0 give 42; 'abc' stays a QString and 4.5 stays a double.
        if (type == SQLITE_INTEGER || (type == SQLITE_FLOAT && isIntegral(sqlite3_value_double(value))))
            return QVariant(qint64(sqlite3_value_int64(value)));
        return natural(value);
    }
    if (field.isFloatField() && (type == SQLITE_INTEGER || type == SQLITE_FLOAT))
        return QVariant(sqlite3_value_double(value));
    if (field.isFmtBcdField()) {
        const auto digits = FieldValues::decimalText(view(value));
        return digits ? QVariant(QString::fromLatin1(*digits)) : natural(value);
    }
    if (field.isDateTimeField()) {
        const auto msecs = FieldValues::dateTime(view(value));
        return msecs ? QVariant(SqlDateTime::toQDateTime(*msecs)) : natural(value);
    }
    if (field.isGuidField()) {
        const auto text = FieldValues::guid(view(value));
        // The GUID text comes back between braces.
        return text ? QVariant(QString::fromLatin1("{" + *text + "}")) : natural(value);
    }
    if (field.isStringField() || field.isMemoField())
        return QVariant(textOf(value));
    if (field.isBinaryField() || field.isBlobField())
        return type == SQLITE_BLOB ? QVariant(blobOf(value)) : QVariant(textBytesOf(value));
    return natural(value);
}

} // namespace dal
