/*
 * Field lookup by name and the text form of a value, built on each engine's own fieldDefs() and
 * value().
 */
#include "engine/Command.h"

#include "engine/ValueText.h"

namespace dal {

int Command::fieldIndex(const QString& name) const
{
    const std::vector<FieldDef>& fields = fieldDefs();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Among names equal but for letter case, the earliest field wins.
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QString Command::displayText(int field) const
{
    return ValueText::defaultText(fieldDef(field), value(field));
}

} // namespace dal
