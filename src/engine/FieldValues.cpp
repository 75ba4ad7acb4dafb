/*
 * Converts a raw engine Value into the forms needed by the exact-numeric, date-time and GUID field
 * kinds, each giving nullopt when the value cannot be read that way. decimalText keeps exact
 * digits and uses isDecimalText to vet text. dateTime hands text and numbers to SqlDateTime. guid
 * relies on ValueText to recognise GUID text or bytes.
 */
#include "engine/FieldValues.h"

#include "engine/SqlDateTime.h"
#include "engine/ValueText.h"

#include <charconv>
#include <cmath>

namespace dal {

std::optional<QByteArray> FieldValues::decimalText(const Value& value)
{
    switch (value.kind) {
    case Value::Kind::Integer:
        return QByteArray::number(value.integer);
    case Value::Kind::Real: {
        if (!std::isfinite(value.real))
            return std::nullopt;
        char buffer[400];
        // Fixed format without a precision gives the shortest round-trip digits and no exponent.
        // For example, 0.1 gives "0.1" and 1e20 gives 21 digits. The 400-byte buffer exceeds the
        // longest finite double in fixed form.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.real, std::chars_format::fixed);
        return QByteArray(buffer, int(result.ptr - buffer));
    }
    case Value::Kind::Text:
        // Text with an exponent, blanks or thousands separators fails isDecimalText and gives
        // nullopt.
        if (isDecimalText(value.data, value.size))
            return QByteArray(value.data, value.size);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

bool FieldValues::isDecimalText(const char* text, int length)
{
    // Example: "-.5" and "5." pass, because digits on either side of the point count. ".", "+", ""
    // and " 5" fail.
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

std::optional<std::int64_t> FieldValues::dateTime(const Value& value)
{
    switch (value.kind) {
    case Value::Kind::Text:
        return SqlDateTime::parse(value.data, value.size);
    case Value::Kind::Real:
    // Integers are read as Julian day numbers too, not as milliseconds.
    case Value::Kind::Integer:
        return SqlDateTime::fromJulianDay(value.number());
    default:
        return std::nullopt;
    }
}

std::optional<QByteArray> FieldValues::guid(const Value& value)
{
    if (value.kind != Value::Kind::Text && value.kind != Value::Kind::Bytes)
        return std::nullopt;
    const QString text = ValueText::guidText(QByteArray(value.data, value.size));
    if (text.isEmpty())
        return std::nullopt;
    // Skips the first character and keeps the next 36, dropping the braces of the 38-character
    // form.
    return text.mid(1, 36).toLatin1();
}

} // namespace dal
