#pragma once

// The SQL type of a result column as the column definitions store it, in their "field type"
// column and in the grids' column records (TFieldEx): these numbers, never others.
enum class SqlFieldType : int {
    Unknown = 0,
    Binary = 1,
    VarBinary = 2,
    Text = 3,
    NText = 4,
    Image = 5,
    Xml = 6,
    UniqueIdentifier = 7,
    Timestamp = 8,
    SqlVariant = 9,
    BigInt = 10,
    Integer = 11,
    SmallInt = 12,
    TinyInt = 13,
    Bit = 14,
    Decimal = 15,
    Numeric = 16,
    Money = 17,
    SmallMoney = 18,
    Float = 19,
    Real = 20,
    DateTime = 21,
    SmallDateTime = 22,
    Char = 23,
    VarChar = 24,
    NChar = 25,
    NVarChar = 26,
};
