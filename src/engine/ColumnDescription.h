#pragma once

#include <QString>

namespace dal {

// The engine's description of one result column, taken from SQLite's column
// metadata. Every column of a result set has one; for an expression the base
// table and base column are empty.
struct ColumnDescription
{
    QString columnName;   // the column's name in the result set (its alias)
    QString baseTable;    // table the value comes from, empty for expressions
    QString baseColumn;   // column of baseTable, empty for expressions
    QString catalogName;  // schema of baseTable ("main"), empty for expressions
    QString declaredType; // declared type as written in CREATE TABLE, empty for expressions
    bool isUnicode = false; // nvarchar, nchar, ntext and undeclared text
    int precision = 0;    // numeric(p,s): p; float 15; real 7; money 15; 0 otherwise
    int scale = 0;        // numeric(p,s): s; 0 otherwise
};

} // namespace dal
