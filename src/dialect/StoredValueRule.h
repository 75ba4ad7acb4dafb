#pragma once

#include "dialect/InsertLiteral.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace dal {

// What a column of a declared type does to a value stored into it, as the dialect
// converts on assignment: an integer column truncates and checks its range, bit keeps 0
// or 1, numeric and money round to their scale and check their precision. Other columns
// take values as they come.
class StoredValueRule
{
public:
    static StoredValueRule of(const QString& declared);

    // Values stored into the column go through the conversion to its type.
    bool converts() const { return m_kind != Kind::AsIs; }
    // The literal (its bytes in text) would be stored unchanged by the conversion.
    bool keepsLiteral(QByteArrayView text, InsertLiteral::Kind kind) const;

private:
    enum class Kind { AsIs, Integer, Bit, Scaled };

    bool keepsInteger(QByteArrayView digits) const;
    bool keepsDecimal(QByteArrayView digits) const;

    Kind m_kind = Kind::AsIs;
    std::int64_t m_lowest = 0;
    std::int64_t m_highest = 0;
    int m_integerDigits = 0; // Scaled: digits before the point that always fit
    int m_scale = 0;         // Scaled: digits after the point
};

} // namespace dal
