#pragma once

#include "engine/FieldDef.h"
#include "engine/Value.h"

#include <QVariant>

struct sqlite3_value;

namespace dal {

// SQLite's values as the engine contract gives them.
class SqliteValue
{
public:
    // The value without a copy; valid while the SQLite value is.
    static Value view(sqlite3_value* value);
    // The value as Command::value() documents it; an invalid QVariant for null. A value that
    // the field's kind cannot hold without loss (text in an integer column, say) is given in
    // its own storage class instead (qint64, double, QString or QByteArray), never altered.
    static QVariant read(const FieldDef& field, sqlite3_value* value);

private:
    // The value by its storage class alone.
    static QVariant natural(sqlite3_value* value);
};

} // namespace dal
