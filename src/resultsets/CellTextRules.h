#pragma once

#include "resultsets/DisplayLimits.h"
#include "resultsets/GridKind.h"

#include <QString>

namespace dal {
class TVirtualTable;
}

// The text a bound grid shows in a cell, by the first matching rule:
// null "NULL"; binary values as "0x" and upper-case hex digits below
// maxBinary bytes, else "(BINARY)"; memo texts below maxText characters, else
// "(MEMO)"; other large objects as hex below maxBinary bytes, else "(BINARY)";
// Unicode strings as they are; in the generic grid floats as "0.######";
// anything else in the field's default text form.
class CellTextRules
{
public:
    static QString text(const dal::TVirtualTable& table, int record, int field, DisplayLimits limits,
                        GridKind kind);
};
