/*
 * Converts SQL function arguments to QString and sets text or error results, passing text as
 * UTF-8.
 */
#include "sqlite/FunctionValues.h"

#include <sqlite3.h>

namespace dal {

QString FunctionValues::text(sqlite3_value* value)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
}

void FunctionValues::setText(sqlite3_context* context, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since the local UTF-8 buffer is gone once this
    // returns.
    sqlite3_result_text64(context, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void FunctionValues::fail(sqlite3_context* context, const QString& message)
{
    sqlite3_result_error(context, message.toUtf8().constData(), -1);
}

} // namespace dal
