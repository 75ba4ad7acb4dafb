#pragma once

#include "engine/FieldDef.h"
#include "engine/Value.h"

#include <QVariant>

#include <sqlite3.h>

namespace dal {

// SQLite's values as the engine contract gives them.
class SqliteValue
{
public:
    // The value without a copy; valid while the SQLite value is. Inline: a copy reads
    // millions of values through it.
    static Value view(sqlite3_value* value)
    {
        Value view;
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            view.kind = Value::Kind::Integer;
            view.integer = sqlite3_value_int64(value);
            break;
        case SQLITE_FLOAT:
            view.kind = Value::Kind::Real;
            view.real = sqlite3_value_double(value);
            break;
        case SQLITE_TEXT:
            view.kind = Value::Kind::Text;
            view.data = reinterpret_cast<const char*>(sqlite3_value_text(value));
            view.size = sqlite3_value_bytes(value);
            break;
        case SQLITE_BLOB:
            view.kind = Value::Kind::Bytes;
            view.data = static_cast<const char*>(sqlite3_value_blob(value));
            view.size = sqlite3_value_bytes(value);
            break;
        default:
            break;
        }
        return view;
    }
    // The value as Command::value() documents it; an invalid QVariant for null. A value that
    // the field's kind cannot hold without loss (text in an integer column, say) is given in
    // its own storage class instead (qint64, double, QString or QByteArray), never altered.
    static QVariant read(const FieldDef& field, sqlite3_value* value);

private:
    // The value by its storage class alone.
    static QVariant natural(sqlite3_value* value);
};

} // namespace dal
