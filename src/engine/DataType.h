#pragma once

#include <QString>

namespace dal {

// The data type of a field, as the field model knows it. The layer produces
// String, WideString, Guid, SmallInt, Integer, Word, LargeInt, Boolean, Float,
// Currency, FmtBcd, DateTime, Bytes, VarBytes, Blob and Memo; the other values
// exist so that consumers can name every data type of the model (for instance
// the text renderer leaves AutoInc, Bcd, Date, Time, TimeStamp, Graphic and
// FmtMemo columns out).
enum class DataType {
    Unknown,
    String,     // single-byte text of a declared length (varchar, char)
    WideString, // Unicode text of a declared length (nvarchar, nchar)
    Guid,       // uniqueidentifier; also a string field
    SmallInt,   // 16-bit signed
    Integer,    // 32-bit signed; identity columns keep this type
    Word,       // unsigned 8/16-bit (tinyint)
    LargeInt,   // 64-bit signed (bigint)
    AutoInc,    // never produced: identity columns are Integer with FieldDef::autoIncrement
    Boolean,    // bit
    Float,      // double; precision 15 (float) or 7 (real)
    Currency,   // money; also a floating-point field
    Bcd,        // never produced
    FmtBcd,     // exact numeric(p,s) / decimal(p,s)
    Date,       // never produced: plain dates are DateTime
    Time,       // never produced: plain times are DateTime
    DateTime,   // datetime, smalldatetime, date, time
    TimeStamp,  // never produced (rowversion is Bytes of size 8)
    Bytes,      // fixed-length binary(n), rowversion
    VarBytes,   // varbinary(n)
    Blob,       // image: large binary object
    Memo,       // text, ntext: large text object (Unicode flag in the column description)
    WideMemo,   // never produced; counts as a memo field
    FmtMemo,    // never produced; counts as a memo field
    Graphic,    // never produced; counts as a large object
    Variant,    // never produced by the layer; consumers may add such fields
};

// A short English name of the data type ("WideString", "Integer"...), for
// diagnostics and tests.
QString dataTypeName(DataType type);

} // namespace dal
