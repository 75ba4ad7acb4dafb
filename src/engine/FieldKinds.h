#pragma once

#include "engine/ColumnDescription.h"
#include "engine/FieldDef.h"
#include "engine/Value.h"

#include <QString>
#include <QVariant>

namespace dal {

// Maps declared column types of the dialect (and SQLite's own type names) to
// field kinds, and values to field kinds for columns without a declared type.
//
//   nvarchar(n) WideString n          nchar(n)    WideString n, fixed
//   varchar(n)  String n              char(n)     String n, fixed
//   n/varchar(max), ntext, text       Memo (Unicode flag for the n-forms)
//   image, blob, varbinary(max)       Blob        varbinary(n) VarBytes n
//   binary(n)   Bytes n, fixed        rowversion, timestamp  Bytes 8, fixed
//   uniqueidentifier Guid 38          bit, bool(ean)  Boolean
//   tinyint Word   smallint SmallInt  int, integer Integer   bigint LargeInt
//   numeric(p,s), decimal(p,s) FmtBcd p, s (default 18, 0)
//   money Currency 15                 smallmoney Currency 10
//   float, double Float 15            real Float 7
//   datetime, smalldatetime, date, time, datetime2  DateTime
// Character and binary types without a length are sized by their values.
// Other names follow SQLite's affinity rules (…INT… LargeInt, …CHAR/CLOB/TEXT…
// WideString, …BLOB… Blob, …REAL/FLOA/DOUB… Float), and anything else is
// typed by its values.
class FieldKinds
{
public:
    // Fills the kind of field and the Unicode flag, precision and scale of
    // description from a declared type; false when the type leaves the kind to
    // the values (empty or unknown declared type).
    static bool fromDeclaredType(const QString& declared, FieldDef& field, ColumnDescription& description);
    // Kind of a column without a declared type from its first value: integers
    // Integer (LargeInt beyond 32 bits), reals Float 15, text in the canonical
    // date-time form DateTime, other text WideString sized by its length, bytes
    // VarBytes sized by their length, null WideString of size 1 sized by values.
    static void fromValue(const Value& value, FieldDef& field, ColumnDescription& description);

    // What the catalogue reports for a declared type.
    struct CatalogueType
    {
        QString dataType;         // e.g. "nvarchar", "int", "numeric"; empty when none is declared
        QVariant maximumLength;   // characters or bytes; null for other kinds
        QVariant numericPrecision;
        QVariant numericScale;
    };
    static CatalogueType catalogueType(const QString& declared);
};

} // namespace dal
