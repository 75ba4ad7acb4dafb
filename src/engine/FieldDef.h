#pragma once

#include "engine/DataType.h"

#include <QString>

namespace dal {

// The definition of one field of a result set or an in-memory table: its data
// type and the modifiers that decide its class family. The class-family tests
// follow the field model's inheritance: a GUID field is also a string field, a
// Unicode string field is also a string field, a currency field is also a
// floating-point field, an identity column is an integer field of the
// auto-increment kind (data type Integer, autoIncrement true), a fixed-length
// character column keeps the String/WideString type with fixedLength true, and
// a memo field is also a large-object (blob) field.
struct FieldDef
{
    QString name;            // column name in the result set; unique within a table
    DataType dataType = DataType::Unknown;
    int size = 0;            // declared length of character and binary columns, 38 for a GUID, 0 otherwise
    int precision = 0;       // Float: 15, or 7 for real; Currency: 15 for money, 10 for smallmoney; FmtBcd: p
    int scale = 0;           // FmtBcd: s; 0 otherwise
    bool fixedLength = false;   // char(n), nchar(n), binary(n)
    bool autoIncrement = false; // identity column (IDENTITY(s,i) or SQLite's INTEGER PRIMARY KEY)
    bool sizedByValues = false; // text/binary without a declared length: size taken from the values
    bool visible = true;        // shown by grids that list visible fields
    QString displayLabel;       // caption for grids; empty means the name
    int tag = 0;                // free integer for the owner; 1 on a memo field marks UTF-16 text

    // The caption a grid shows: displayLabel, or the name when the label is empty.
    QString displayName() const { return displayLabel.isEmpty() ? name : displayLabel; }

    bool isStringField() const;      // String, WideString, Guid
    bool isWideStringField() const;  // WideString
    bool isGuidField() const;        // Guid
    bool isIntegerField() const;     // Integer, SmallInt, Word, AutoInc (not LargeInt)
    bool isSmallIntField() const;    // SmallInt
    bool isWordField() const;        // Word
    bool isAutoIncField() const;     // autoIncrement, or data type AutoInc
    bool isLargeIntField() const;    // LargeInt
    bool isBooleanField() const;     // Boolean
    bool isFloatField() const;       // Float, Currency
    bool isCurrencyField() const;    // Currency
    bool isFmtBcdField() const;      // FmtBcd
    bool isDateTimeField() const;    // DateTime, Date, Time
    bool isFixedBinaryField() const; // Bytes
    bool isVarBinaryField() const;   // VarBytes
    bool isBinaryField() const;      // Bytes, VarBytes
    bool isBlobField() const;        // Blob, Graphic and every memo field (large objects)
    bool isMemoField() const;        // Memo, WideMemo, FmtMemo
    bool isVariantField() const;     // Variant
};

} // namespace dal
