/*
 * Works out from a column's declared type whether an INSERT literal would be stored unchanged. of
 * reads the type through FieldKinds and picks a kind with its range or digit counts; keepsLiteral
 * dispatches on the literal's kind to keepsInteger or keepsDecimal, which test the literal's
 * digits against those limits.
 */
#include "dialect/StoredValueRule.h"

#include "engine/ColumnDescription.h"
#include "engine/DataType.h"
#include "engine/FieldDef.h"
#include "engine/FieldKinds.h"

#include <algorithm>
#include <limits>

namespace dal {

namespace {

// The digits of an unsigned number without its leading zeros.
QByteArrayView significant(QByteArrayView digits)
{
    // Index of the first non-zero digit: "0042" gives "42", and an all-zero text such as "000"
    // gives an empty view, counted as no digits.
    const qsizetype first = std::find_if(digits.begin(), digits.end(), [](char c) { return c != '0'; }) - digits.begin();
    return digits.sliced(first);
}

} // namespace

StoredValueRule StoredValueRule::of(const QString& declared)
{
    StoredValueRule rule;
    FieldDef field;
    ColumnDescription description;
    if (!FieldKinds::fromDeclaredType(declared, field, description))
        return rule;
    const auto integer = [&rule](std::int64_t lowest, std::int64_t highest) {
        rule.m_kind = Kind::Integer;
        rule.m_lowest = lowest;
        rule.m_highest = highest;
    };
    switch (field.dataType) {
    case DataType::Word: integer(0, 255); break;
    case DataType::SmallInt: integer(std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()); break;
    case DataType::Integer: integer(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()); break;
    case DataType::LargeInt: integer(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()); break;
    case DataType::Boolean: rule.m_kind = Kind::Bit; break;
    case DataType::FmtBcd:
        rule.m_kind = Kind::Scaled;
        // numeric(10, 2) gives 8 integer digits and scale 2, so 12345678.99 fits and 7.335 does
        // not.
        rule.m_integerDigits = field.precision - field.scale;
        rule.m_scale = field.scale;
        break;
    case DataType::Currency:
        // money reaches 922,337,203,685,477.5807, smallmoney 214,748.3647.
        rule.m_kind = Kind::Scaled;
        // Precision 10 is taken as smallmoney (5 integer digits), any other as money (14).
        rule.m_integerDigits = field.precision == 10 ? 5 : 14;
        rule.m_scale = 4;
        break;
    default: break;
    }
    return rule;
}

bool StoredValueRule::keepsLiteral(QByteArrayView text, InsertLiteral::Kind kind) const
{
    using LiteralKind = InsertLiteral::Kind;
    if (m_kind == Kind::AsIs || kind == LiteralKind::Null)
        return true;
    switch (kind) {
    case LiteralKind::Integer:
        // A bit column keeps only an integer spelled exactly 0 or 1; a real literal fits only a
        // Scaled column, and string and other literal kinds count as changed.
        return m_kind == Kind::Bit ? (text == "0" || text == "1") : keepsInteger(text);
    case LiteralKind::Real: return m_kind == Kind::Scaled && keepsDecimal(text);
    default: return false;
    }
}

bool StoredValueRule::keepsInteger(QByteArrayView digits) const
{
    if (m_kind == Kind::Scaled)
        return significant(digits).size() <= m_integerDigits;
    bool ok = false;
    // The literal is parsed and range-checked: 300 fails the Word range 0 to 255, and digits too
    // long for qlonglong fail the parse.
    const qlonglong value = digits.toLongLong(&ok);
    return ok && value >= m_lowest && value <= m_highest;
}

// digits: an unsigned number with a point and no exponent, such as 12.50 or .5.
bool StoredValueRule::keepsDecimal(QByteArrayView digits) const
{
    const qsizetype point = digits.indexOf('.');
    if (point < 0 || digits.contains('e') || digits.contains('E'))
        return false;
    // For "12.50" the point is at 2, the integer part "12" has 2 digits and the fraction "50" has
    // 2, so scale 2 keeps it; ".5" has no integer digits.
    return significant(digits.first(point)).size() <= m_integerDigits && digits.size() - point - 1 <= m_scale;
}

} // namespace dal
