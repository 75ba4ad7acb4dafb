/*
 * Turns a data set into lines of text, padded to fixed widths or separated by tabs. MeasureFields
 * must run first: it fills m_widths and m_fieldOrder, which FormatRecord then walks for each
 * record. Both go through cellText, so the widths are measured on the same texts that are later
 * written.
 */
#include "resultsets/TExportDataSet.h"

#include "core/DisplayWidth.h"
#include "core/SharedRoutines.h"
#include "resultsets/LocaleFormats.h"
#include "table/TVirtualTable.h"

#include <algorithm>

namespace {

// Decimal places shortFloatText gives float and currency cells.
constexpr int exportedDecimals = 4;

// The width of every value of an integer kind; 0 for other kinds, which are measured.
int fixedWidth(dal::DataType type)
{
    switch (type) {
    case dal::DataType::LargeInt:
        return 20;
    case dal::DataType::Integer:
    case dal::DataType::AutoInc:
        return 11;
    case dal::DataType::SmallInt:
        return 7;
    case dal::DataType::Word:
        return 3;
    default:
        return 0;
    }
}

} // namespace

QString TExportDataSet::cellText(int record, int field) const
{
    if (m_dataSet.isNull(record, field))
        return QStringLiteral("NULL");
    const dal::FieldDef& definition = m_dataSet.fieldDef(field);
    if (definition.dataType == dal::DataType::WideString)
        return m_dataSet.asString(record, field);
    if (definition.dataType == dal::DataType::Float || definition.dataType == dal::DataType::Currency)
        return LocaleFormats::shortFloatText(m_dataSet.asFloat(record, field), exportedDecimals);
    return m_dataSet.displayText(record, field);
}

int TExportDataSet::measuredWidth(int field) const
{
    int width = fixedWidth(m_dataSet.fieldDef(field).dataType);
    if (width == 0) {
        // Every other kind reads each record's cell text, so measuring costs one pass over the
        // whole data set per visible field.
        for (int record = 0; record < m_dataSet.recordCount(); ++record)
            width = std::max(width, DisplayWidth::ofText(cellText(record, field)));
    }
    // A narrower field is widened to minimumWidth: a Word field's 3 becomes 4.
    return std::max(width, minimumWidth);
}

void TExportDataSet::MeasureFields()
{
    m_widths.assign(std::size_t(m_dataSet.fieldCount()), 0);
    m_fieldOrder.clear();
    for (int field = 0; field < m_dataSet.fieldCount(); ++field) {
        // A hidden field keeps width 0 and stays out of the field order, so FormatRecord never
        // writes it.
        if (!m_dataSet.fieldDef(field).visible)
            continue;
        m_widths[std::size_t(field)] = measuredWidth(field);
        m_fieldOrder.push_back(field);
    }
}

void TExportDataSet::FormatRecord(int record, bool tabDelimited)
{
    m_line.clear();
    for (int field : m_fieldOrder) {
        const QString text = cellText(record, field);
        // Every cell, the last included, is followed by its separator, so a line ends in a tab or
        // a blank.
        if (tabDelimited) {
            m_line += text;
            m_line += QLatin1Char('\t');
        } else {
            m_line += PadOrTruncate(text, m_widths[std::size_t(field)]);
            m_line += QLatin1Char(' ');
        }
    }
}
