/*
 * Turns a declared column type, or a column's first value, into a FieldDef kind. It also fills the
 * Unicode flag, precision and scale of a ColumnDescription. fromDeclaredType parses the
 * declaration once and tries exact text names, binary names, number names and last SQLite-style
 * substring affinity, stopping at the first match. setText, setBinary and setFloat keep the size,
 * fixed-length and precision rules in one place. catalogueType runs the same mapping on a scratch
 * field and turns the result into the length, precision and scale a catalogue reports.
 */
#include "engine/FieldKinds.h"

#include "engine/DeclaredType.h"
#include "engine/SqlDateTime.h"


#include <algorithm>
#include <limits>

namespace dal {

namespace {

constexpr int guidSize = 38;
constexpr int rowVersionSize = 8;
constexpr int maxPrecision = 38; // digits of the engine's numeric type

// Sets a character type. A missing or non-positive length makes the field size 1 and marks it as
// sized by its values.
void setText(FieldDef& field, DataType type, const DeclaredType& declared, bool fixed)
{
    field.fixedLength = fixed;
    // A (max) declaration becomes an unsized Memo. fixedLength is cleared again, so nchar(max) is
    // not fixed.
    if (declared.isMax) {
        field.dataType = DataType::Memo;
        field.fixedLength = false;
        return;
    }
    field.dataType = type;
    // Example: varchar(30) gives size 30. varchar and varchar(0) both give size 1 with
    // sizedByValues set.
    if (declared.argumentCount > 0 && declared.first > 0) {
        field.size = declared.first;
    } else {
        field.size = 1;
        field.sizedByValues = true;
    }
}

// Same length rule as setText, but (max) becomes Blob, and only Bytes (binary) is fixed-length.
void setBinary(FieldDef& field, DataType type, const DeclaredType& declared)
{
    if (declared.isMax) {
        field.dataType = DataType::Blob;
        return;
    }
    field.dataType = type;
    field.fixedLength = type == DataType::Bytes;
    if (declared.argumentCount > 0 && declared.first > 0) {
        field.size = declared.first;
    } else {
        field.size = 1;
        field.sizedByValues = true;
    }
}

// Keeps the field and the description in step, so the catalogue later reports the same precision
// the field holds.
void setFloat(FieldDef& field, ColumnDescription& description, DataType type, int precision)
{
    field.dataType = type;
    field.precision = precision;
    description.precision = precision;
}

// Exact, case-sensitive comparison against the parsed name; no substring matching here.
bool isOneOf(const QString& name, std::initializer_list<const char*> names)
{
    for (const char* candidate : names) {
        if (name == QLatin1String(candidate))
            return true;
    }
    return false;
}

// Substring tests in SQLite's order, so the first family found wins. A name containing both "int"
// and "char" becomes LargeInt.
bool fromAffinity(const QString& name, FieldDef& field, ColumnDescription& description)
{
    const DeclaredType none;
    if (name.contains(QLatin1String("int"))) {
        field.dataType = DataType::LargeInt;
    } else if (name.contains(QLatin1String("char")) || name.contains(QLatin1String("clob"))
               || name.contains(QLatin1String("text"))) {
        // Affinity text has no length, so it takes the sized-by-values path with Unicode set.
        setText(field, DataType::WideString, none, false);
        description.isUnicode = true;
    } else if (name.contains(QLatin1String("blob"))) {
        field.dataType = DataType::Blob;
    } else if (name.contains(QLatin1String("real")) || name.contains(QLatin1String("floa"))
               || name.contains(QLatin1String("doub"))) {
        setFloat(field, description, DataType::Float, 15);
    } else {
        return false;
    }
    return true;
}

// The national and n-prefixed spellings set isUnicode. The plain char and varchar forms leave it
// untouched.
bool fromTextName(const QString& name, const DeclaredType& declared, FieldDef& field, ColumnDescription& description)
{
    if (isOneOf(name, {"nvarchar", "national char varying", "national character varying", "nchar varying"})) {
        setText(field, DataType::WideString, declared, false);
        description.isUnicode = true;
    } else if (isOneOf(name, {"nchar", "national char", "national character"})) {
        setText(field, DataType::WideString, declared, true);
        description.isUnicode = true;
    } else if (isOneOf(name, {"varchar", "char varying", "character varying"})) {
        setText(field, DataType::String, declared, false);
    } else if (isOneOf(name, {"char", "character"})) {
        setText(field, DataType::String, declared, true);
    } else if (name == QLatin1String("ntext")) {
        field.dataType = DataType::Memo;
        description.isUnicode = true;
    } else if (name == QLatin1String("text")) {
        field.dataType = DataType::Memo;
    } else if (name == QLatin1String("uniqueidentifier")) {
        field.dataType = DataType::Guid;
        field.size = guidSize;
    } else {
        return false;
    }
    return true;
}

bool fromBinaryName(const QString& name, const DeclaredType& declared, FieldDef& field)
{
    // image and blob ignore any declared length and are always unsized Blob.
    if (isOneOf(name, {"image", "blob"})) {
        field.dataType = DataType::Blob;
    } else if (isOneOf(name, {"varbinary", "binary varying"})) {
        setBinary(field, DataType::VarBytes, declared);
    } else if (name == QLatin1String("binary")) {
        setBinary(field, DataType::Bytes, declared);
    } else if (isOneOf(name, {"rowversion", "timestamp"})) {
        field.dataType = DataType::Bytes;
        field.fixedLength = true;
        field.size = rowVersionSize;
    } else {
        return false;
    }
    return true;
}

bool fromNumberName(const QString& name, const DeclaredType& declared, FieldDef& field, ColumnDescription& description)
{
    // Exact integer names map to the narrowest kind: tinyint to Word, smallint to SmallInt, int to
    // Integer, bigint to LargeInt.
    if (isOneOf(name, {"bit", "bool", "boolean"})) {
        field.dataType = DataType::Boolean;
    } else if (name == QLatin1String("tinyint")) {
        field.dataType = DataType::Word;
    } else if (name == QLatin1String("smallint")) {
        field.dataType = DataType::SmallInt;
    } else if (isOneOf(name, {"int", "integer", "mediumint"})) {
        field.dataType = DataType::Integer;
    } else if (name == QLatin1String("bigint")) {
        field.dataType = DataType::LargeInt;
    } else if (isOneOf(name, {"numeric", "decimal", "dec"})) {
        field.dataType = DataType::FmtBcd;
        // A file made elsewhere may declare any numbers: the engine's limit is 38 digits.
        field.precision = declared.argumentCount > 0 ? std::clamp(declared.first, 1, maxPrecision) : 18;
        field.scale = declared.argumentCount > 1 ? std::clamp(declared.second, 0, field.precision) : 0;
        description.precision = field.precision;
        description.scale = field.scale;
    } else if (name == QLatin1String("money")) {
        // money keeps Float precision 15 on the field but reports precision 19 and scale 4 in the
        // description.
        setFloat(field, description, DataType::Currency, 15);
        description.precision = 19;
        description.scale = 4;
    } else if (name == QLatin1String("smallmoney")) {
        // smallmoney reports precision 10 from setFloat and scale 4.
        setFloat(field, description, DataType::Currency, 10);
        description.scale = 4;
    } else if (isOneOf(name, {"double", "double precision"})) {
        setFloat(field, description, DataType::Float, 15);
    } else if (name == QLatin1String("float")) {
        // float(1) to float(24) give 7 digits. float, float(0) and float(25) and above give 15.
        const bool single = declared.argumentCount > 0 && declared.first > 0 && declared.first <= 24;
        setFloat(field, description, DataType::Float, single ? 7 : 15);
    } else if (name == QLatin1String("real")) {
        setFloat(field, description, DataType::Float, 7);
    } else if (isOneOf(name, {"datetime", "smalldatetime", "date", "time", "datetime2"})) {
        field.dataType = DataType::DateTime;
    } else {
        return false;
    }
    return true;
}

} // namespace

bool FieldKinds::fromDeclaredType(const QString& declared, FieldDef& field, ColumnDescription& description)
{
    const DeclaredType type = DeclaredType::parse(declared);
    // An empty declaration returns false, leaving the kind to fromValue.
    if (type.name.isEmpty())
        return false;
    // Short-circuit order matters. blob is claimed by fromBinaryName before affinity, and int by
    // fromNumberName as Integer. Only names outside every exact list, such as int8, reach the
    // LargeInt affinity.
    return fromTextName(type.name, type, field, description) || fromBinaryName(type.name, type, field)
        || fromNumberName(type.name, type, field, description) || fromAffinity(type.name, field, description);
}

void FieldKinds::fromValue(const Value& value, FieldDef& field, ColumnDescription& description)
{
    // Cleared first because only the text, bytes and null cases set it again.
    field.sizedByValues = false;
    switch (value.kind) {
    case Value::Kind::Integer: {
        // Example: 2147483647 fits and stays Integer, while 3000000000 becomes LargeInt.
        const bool fits = value.integer >= std::numeric_limits<int>::min() && value.integer <= std::numeric_limits<int>::max();
        field.dataType = fits ? DataType::Integer : DataType::LargeInt;
        return;
    }
    case Value::Kind::Real:
        setFloat(field, description, DataType::Float, 15);
        return;
    case Value::Kind::Text:
        // Only the exact 23-character canonical layout becomes DateTime. ISO text such as
        // 2024-01-31 stays WideString.
        if (SqlDateTime::isCanonicalText(value.data, value.size)) {
            field.dataType = DataType::DateTime;
            return;
        }
        field.dataType = DataType::WideString;
        // Size counts the UTF-16 units of the decoded text. Empty text still gets size 1.
        field.size = qMax(1, int(QString::fromUtf8(value.data, value.size).size()));
        field.sizedByValues = true;
        description.isUnicode = true;
        return;
    case Value::Kind::Bytes:
        field.dataType = DataType::VarBytes;
        field.size = qMax(1, value.size);
        field.sizedByValues = true;
        return;
    // A null gives no length, so the field starts at the minimum size 1 with sizedByValues set.
    case Value::Kind::Null:
        field.dataType = DataType::WideString;
        field.size = 1;
        field.sizedByValues = true;
        description.isUnicode = true;
        return;
    }
}

// result.dataType holds the parsed name even when the mapping fails. An unknown type therefore
// reports its name with null length, precision and scale.
FieldKinds::CatalogueType FieldKinds::catalogueType(const QString& declared)
{
    CatalogueType result;
    const DeclaredType type = DeclaredType::parse(declared);
    result.dataType = type.name;
    FieldDef field;
    ColumnDescription description;
    if (!fromDeclaredType(declared, field, description))
        return result;
    switch (field.dataType) {
    case DataType::String:
    case DataType::WideString:
    case DataType::Bytes:
    case DataType::VarBytes:
        // A type with no declared length, such as bare varchar, reports a null maximum length
        // rather than the placeholder size 1.
        if (!field.sizedByValues)
            result.maximumLength = field.size;
        break;
    case DataType::Memo:
        // Unicode memos (ntext, nvarchar(max)) report the smaller limit, and non-Unicode memos the
        // larger.
        result.maximumLength = description.isUnicode ? 536870911 : 1073741823;
        break;
    case DataType::Blob:
        result.maximumLength = 1073741823;
        break;
    // Integer kinds report a fixed digit count with scale 0.
    case DataType::Word:
        result.numericPrecision = 3;
        result.numericScale = 0;
        break;
    case DataType::SmallInt:
        result.numericPrecision = 5;
        result.numericScale = 0;
        break;
    case DataType::Integer:
        result.numericPrecision = 10;
        result.numericScale = 0;
        break;
    case DataType::LargeInt:
        result.numericPrecision = 19;
        result.numericScale = 0;
        break;
    case DataType::Float:
    case DataType::Currency:
    case DataType::FmtBcd:
        result.numericPrecision = description.precision;
        // Float reports no scale. Currency and FmtBcd report the description's scale: 4 for money
        // and smallmoney, s for numeric(p,s).
        result.numericScale = field.dataType == DataType::Float ? QVariant() : QVariant(description.scale);
        break;
    default:
        break;
    }
    return result;
}

} // namespace dal
