#pragma once

#include "engine/Value.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace dal {

// Reads engine values in the forms of the exact-numeric, date-time and GUID kinds. A value
// that the kind cannot hold gives nullopt, and its field is then given the value in its
// own storage class instead, never altered.
class FieldValues
{
public:
    // Exact decimal digits of a number or numeric text ("-12.5"); nullopt otherwise.
    static std::optional<QByteArray> decimalText(const Value& value);
    // Milliseconds of a date-time value (canonical or ISO text, Julian day number).
    static std::optional<std::int64_t> dateTime(const Value& value);
    // The 36 upper-case characters of a GUID value (text with or without
    // braces, or 16 bytes in the engine's order); nullopt otherwise.
    static std::optional<QByteArray> guid(const Value& value);
    // Whether text is a decimal number: optional sign, digits, optional point and digits.
    static bool isDecimalText(const char* text, int length);
};

} // namespace dal
