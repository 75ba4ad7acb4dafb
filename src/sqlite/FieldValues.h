#pragma once

#include "engine/FieldDef.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

struct sqlite3_value;

namespace dal {

// Reads engine values in a field's kind. A value that the kind cannot hold
// without loss (text in an integer column, say) is given in its own storage
// class instead (qint64, double, QString or QByteArray), never altered.
class FieldValues
{
public:
    // The value as TMSQuery::value() documents it; an invalid QVariant for null.
    static QVariant read(const FieldDef& field, sqlite3_value* value);
    // The value by its storage class alone.
    static QVariant natural(sqlite3_value* value);

    // Exact decimal digits of a number or numeric text ("-12.5"); nullopt otherwise.
    static std::optional<QByteArray> decimalText(sqlite3_value* value);
    // Milliseconds of a date-time value (canonical or ISO text, Julian day number).
    static std::optional<std::int64_t> dateTime(sqlite3_value* value);
    // The 36 upper-case characters of a GUID value (text with or without
    // braces, or 16 bytes in the engine's order); nullopt otherwise.
    static std::optional<QByteArray> guid(sqlite3_value* value);
    // Whether text is a decimal number: optional sign, digits, optional point and digits.
    static bool isDecimalText(const char* text, int length);
};

} // namespace dal
