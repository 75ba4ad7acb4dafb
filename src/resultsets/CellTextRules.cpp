/*
 * Picks the text a bound grid cell shows by testing the field's kind in a fixed order: null first,
 * then binary, memo and other large objects, then Unicode strings and floats. The field's own
 * display text is the fallback.
 */
#include "resultsets/CellTextRules.h"

#include "engine/ValueText.h"
#include "resultsets/LocaleFormats.h"
#include "table/TVirtualTable.h"

namespace {

QString bytesOrPlaceholder(const dal::TVirtualTable& table, int record, int field, int maxBinary)
{
    // The limit is exclusive: with maxBinary 100, a 99-byte value shows as hex and a 100-byte one
    // as the placeholder.
    if (table.dataSize(record, field) < maxBinary)
        return dal::ValueText::hexText(table.asBytes(record, field));
    return QStringLiteral("(BINARY)");
}

} // namespace

QString CellTextRules::text(const dal::TVirtualTable& table, int record, int field, DisplayLimits limits,
                            GridKind kind)
{
    if (table.isNull(record, field))
        return QStringLiteral("NULL");
    const dal::FieldDef& definition = table.fieldDef(field);
    if (definition.isBinaryField())
        return bytesOrPlaceholder(table, record, field, limits.maxBinary);
    if (definition.isMemoField()) {
        if (table.memoLength(record, field) < limits.maxText)
            return table.memoText(record, field);
        return QStringLiteral("(MEMO)");
    }
    if (definition.isBlobField())
        return bytesOrPlaceholder(table, record, field, limits.maxBinary);
    if (definition.isWideStringField())
        return table.asString(record, field);
    // Only the generic grid reformats floats; every other grid kind falls through to the field's
    // display text.
    if (kind == GridKind::Generic && definition.isFloatField())
        return LocaleFormats::shortFloatText(table.asFloat(record, field));
    return table.displayText(record, field);
}
