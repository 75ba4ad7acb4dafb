/*
 * Sorts a field into class families by its dataType, and several families overlap. A Guid counts
 * as a string field, Currency as a float field, and each memo type as a blob. The AutoInc type
 * counts as an integer field. LargeInt is outside isIntegerField, so a bigint column is never an
 * integer field here.
 */
#include "engine/FieldDef.h"

namespace dal {

bool FieldDef::isStringField() const
{
    return dataType == DataType::String || dataType == DataType::WideString || dataType == DataType::Guid;
}

bool FieldDef::isWideStringField() const { return dataType == DataType::WideString; }
bool FieldDef::isGuidField() const { return dataType == DataType::Guid; }

bool FieldDef::isIntegerField() const
{
    return dataType == DataType::Integer || dataType == DataType::SmallInt || dataType == DataType::Word
        || dataType == DataType::AutoInc;
}

bool FieldDef::isSmallIntField() const { return dataType == DataType::SmallInt; }
bool FieldDef::isWordField() const { return dataType == DataType::Word; }
// True for any data type once autoIncrement is set. An Integer identity column therefore passes
// both this test and isIntegerField.
bool FieldDef::isAutoIncField() const { return autoIncrement || dataType == DataType::AutoInc; }
bool FieldDef::isLargeIntField() const { return dataType == DataType::LargeInt; }
bool FieldDef::isBooleanField() const { return dataType == DataType::Boolean; }
bool FieldDef::isFloatField() const { return dataType == DataType::Float || dataType == DataType::Currency; }
bool FieldDef::isCurrencyField() const { return dataType == DataType::Currency; }
bool FieldDef::isFmtBcdField() const { return dataType == DataType::FmtBcd; }

bool FieldDef::isDateTimeField() const
{
    return dataType == DataType::DateTime || dataType == DataType::Date || dataType == DataType::Time;
}

bool FieldDef::isFixedBinaryField() const { return dataType == DataType::Bytes; }
bool FieldDef::isVarBinaryField() const { return dataType == DataType::VarBytes; }
bool FieldDef::isBinaryField() const { return isFixedBinaryField() || isVarBinaryField(); }

bool FieldDef::isBlobField() const
{
    // Goes through isMemoField, so Memo, WideMemo and FmtMemo are blobs too. Bytes and VarBytes
    // are binary fields but not blobs.
    return dataType == DataType::Blob || dataType == DataType::Graphic || isMemoField();
}

bool FieldDef::isMemoField() const
{
    return dataType == DataType::Memo || dataType == DataType::WideMemo || dataType == DataType::FmtMemo;
}

bool FieldDef::isVariantField() const { return dataType == DataType::Variant; }

} // namespace dal
