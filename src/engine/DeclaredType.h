#pragma once

#include <QString>

namespace dal {

// A column's declared type split into its name and arguments:
// "nvarchar(40)" → name "nvarchar", first 40; "numeric(18, 2)" → 18 and 2;
// "varbinary(max)" → isMax; "double precision" → name "double precision".
// Names are folded to lower case and inner blanks collapsed to one.
struct DeclaredType
{
    QString name;
    int argumentCount = 0; // 0, 1 or 2 numeric arguments; (max) counts as one
    int first = 0;
    int second = 0;
    bool isMax = false;

    static DeclaredType parse(const QString& declared);
};

} // namespace dal
