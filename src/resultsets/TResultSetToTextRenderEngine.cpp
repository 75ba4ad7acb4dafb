#include "resultsets/TResultSetToTextRenderEngine.h"

#include "core/DisplayWidth.h"
#include "engine/ValueText.h"
#include "resultsets/LocaleFormats.h"
#include "resultsets/TextLineWriter.h"
#include "table/TVirtualTable.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

constexpr QByteArrayView nullText("NULL");
constexpr QByteArrayView binaryPlaceholder("(BINARY)");
constexpr QByteArrayView memoPlaceholder("(MEMO)");

// Money values up to this size are written exactly from their value in
// ten-thousandths; the money range of the engine stays below it.
constexpr double exactCurrencyLimit = 9.0e14;

int evenBelow(int value) { return (value / 2) * 2; }

// Milliseconds since 1970-01-01 00:00 UTC of 0001-01-01 00:00; from there on
// the civil calendar below agrees with QDate's.
constexpr qint64 firstDayOfYearOne = Q_INT64_C(-62135596800000);

// The civil date and time of milliseconds since 1970 UTC (proleptic Gregorian).
TextLineWriter::DateTimeParts partsOfMilliseconds(qint64 msecs)
{
    constexpr qint64 msecsPerDay = 86400000;
    qint64 days = msecs / msecsPerDay;
    qint64 rest = msecs % msecsPerDay;
    if (rest < 0) {
        rest += msecsPerDay;
        --days;
    }
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    const int month = int(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    const int year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day, int(rest / 3600000), int(rest / 60000 % 60), int(rest / 1000 % 60), int(rest % 1000)};
}

// Whether the table hands out a date-time field's values as milliseconds since
// 1970 UTC through asInteger(), checked on the field's first value.
bool readsDateTimesAsMilliseconds(const dal::TVirtualTable& table, int field)
{
    const int rows = table.isOpen() ? table.recordCount() : 0;
    for (int row = 0; row < rows; ++row) {
        if (!table.isNull(row, field))
            return table.asInteger(row, field) == table.asDateTime(row, field).toMSecsSinceEpoch();
    }
    return false;
}

// A text column is as wide as its size in characters (or, sized by its values,
// the code units of its longest value), which wide characters outgrow: its
// width is raised to the cells of its widest value's first characters, up to
// limit. A value takes no more cells than its UTF-8 bytes, so only values with
// more bytes than the width so far are measured.
int widthOfValues(const dal::TVirtualTable& table, int field, int width, int limit, qsizetype characters)
{
    const int rows = table.isOpen() ? table.recordCount() : 0;
    for (int row = 0; row < rows && width < limit; ++row) {
        if (table.dataSize(row, field) > width) {
            const QString text = QString::fromUtf8(table.asBytes(row, field));
            width = std::max(width, DisplayWidth::ofText(QStringView(text).first(std::min(characters, text.size()))));
        }
    }
    return std::min(width, limit);
}

bool isSizedText(const dal::FieldDef& field)
{
    return field.dataType == dal::DataType::String || field.dataType == dal::DataType::WideString;
}

// The most cells a text column grows to: the text display limit for one sized
// by its values; for one of a declared size, the cells that many wide
// characters take, within that limit.
int textCellLimit(const dal::FieldDef& field, int width, DisplayLimits limits)
{
    const int limit = std::max(limits.maxText, width);
    return field.sizedByValues ? limit : std::max(width, std::min(limit, 2 * std::max(field.size, 1)));
}

// The characters of a value that the column shows: all of them up to the text
// limit when it is sized by its values, else as many as its declared size.
qsizetype shownCharacters(const dal::FieldDef& field, DisplayLimits limits)
{
    return field.sizedByValues ? std::max(limits.maxText, 1) : std::clamp(field.size, 1, std::max(limits.maxText, 1));
}

} // namespace

TResultSetToTextRenderEngine::TResultSetToTextRenderEngine(DisplayLimits limits) : m_limits(limits) {}

int TResultSetToTextRenderEngine::columnWidth(const dal::FieldDef& field, DisplayLimits limits)
{
    using dal::DataType;
    int width = 0;
    switch (field.dataType) {
    case DataType::String:
    case DataType::WideString:
        // A text column whose values were all empty has size 0; it stays in the
        // text as wide as its name rather than vanishing. Longer texts are cut at
        // the text display limit, as memo values are.
        width = std::clamp(field.size, 1, std::max(limits.maxText, 1));
        break;
    case DataType::SmallInt: width = 7; break;
    case DataType::Integer: width = 11; break;
    case DataType::Word: width = 3; break;
    case DataType::Boolean: width = 1; break;
    case DataType::Float: width = field.precision < 15 ? 24 : 54; break;
    case DataType::Currency: width = 21; break;
    case DataType::DateTime: width = 24; break;
    case DataType::Bytes:
    case DataType::VarBytes:
        width = field.size < limits.maxBinary ? field.size * 2 + 2 : evenBelow(limits.maxBinary);
        break;
    case DataType::Blob:
    case DataType::Memo:
    case DataType::WideMemo:
    case DataType::Variant:
        width = limits.maxText;
        break;
    case DataType::LargeInt: width = 20; break;
    case DataType::Guid: width = 36; break;
    case DataType::FmtBcd: width = 39; break;
    default: width = 0; break;
    }
    if (width <= 0)
        return 0;
    width = std::max(width, DisplayWidth::ofText(field.name));
    return std::max(width, 4);
}

void TResultSetToTextRenderEngine::computeWidths(const dal::TVirtualTable& table)
{
    m_widths.clear();
    m_widths.reserve(std::size_t(table.fieldCount()));
    m_millisecondDateTimes.assign(std::size_t(table.fieldCount()), false);
    for (int field = 0; field < table.fieldCount(); ++field) {
        const dal::FieldDef& definition = table.fieldDef(field);
        m_widths.push_back(columnWidth(definition, m_limits));
        if (isSizedText(definition))
            m_widths.back() = widthOfValues(table, field, m_widths.back(), textCellLimit(definition, m_widths.back(), m_limits),
                                            shownCharacters(definition, m_limits));
        if (definition.dataType == dal::DataType::DateTime)
            m_millisecondDateTimes[std::size_t(field)] = readsDateTimesAsMilliseconds(table, field);
    }
}

void TResultSetToTextRenderEngine::prepare(const dal::TVirtualTable& table)
{
    m_decimalPoint = LocaleFormats::decimalPoint();
    m_timeSeparator = LocaleFormats::timeSeparator();
    computeWidths(table);
}

int TResultSetToTextRenderEngine::lineWidth() const
{
    int width = 0;
    for (const int column : m_widths) {
        if (column > 0)
            width += column + 1;
    }
    return width;
}

void TResultSetToTextRenderEngine::appendLineUtf8(const dal::TVirtualTable& table, int record,
                                                  std::string& target) const
{
    const TextLineWriter::Sink sink = [&target](QByteArrayView chunk) {
        target.append(chunk.data(), std::size_t(chunk.size()));
    };
    TextLineWriter writer(sink, std::size_t(lineWidth()) * 2 + 16);
    if (record == headerLine)
        writeHeader(table, writer);
    else if (record == dashesLine)
        writeDashes(table, writer);
    else
        writeRow(table, record, writer);
    writer.flush();
}

void TResultSetToTextRenderEngine::renderUtf8(const dal::TVirtualTable& table, const Utf8Sink& sink)
{
    prepare(table);
    writeUtf8(table, sink, true);
}

void TResultSetToTextRenderEngine::writeUtf8(const dal::TVirtualTable& table, const Utf8Sink& sink,
                                             bool withHeader) const
{
    TextLineWriter writer(sink);
    if (withHeader) {
        writeHeader(table, writer);
        writeDashes(table, writer);
    }
    const int rows = table.isOpen() ? table.recordCount() : 0;
    for (int row = 0; row < rows; ++row)
        writeRow(table, row, writer);
    writer.flush();
}

void TResultSetToTextRenderEngine::render(const dal::TVirtualTable& table, const Sink& sink)
{
    renderUtf8(table, [&sink](QByteArrayView chunk) { sink(QString::fromUtf8(chunk)); });
}

QString TResultSetToTextRenderEngine::renderToString(const dal::TVirtualTable& table)
{
    QByteArray text;
    renderUtf8(table, [&text](QByteArrayView chunk) { text.append(chunk); });
    return QString::fromUtf8(text);
}

void TResultSetToTextRenderEngine::writeHeader(const dal::TVirtualTable& table, TextLineWriter& writer) const
{
    for (int field = 0; field < table.fieldCount(); ++field) {
        const int width = m_widths[std::size_t(field)];
        if (width > 0)
            writer.text(table.fieldDef(field).name, width);
    }
    writer.endLine();
}

void TResultSetToTextRenderEngine::writeDashes(const dal::TVirtualTable& table, TextLineWriter& writer) const
{
    for (int field = 0; field < table.fieldCount(); ++field) {
        const int width = m_widths[std::size_t(field)];
        if (width > 0)
            writer.text(QString(width, QLatin1Char('-')), width);
    }
    writer.endLine();
}

void TResultSetToTextRenderEngine::writeRow(const dal::TVirtualTable& table, int row, TextLineWriter& writer) const
{
    for (int field = 0; field < table.fieldCount(); ++field) {
        if (m_widths[std::size_t(field)] > 0)
            writeValue(table, row, field, writer);
    }
    writer.endLine();
}

void TResultSetToTextRenderEngine::writeValue(const dal::TVirtualTable& table, int row, int field,
                                              TextLineWriter& writer) const
{
    using dal::DataType;
    const int width = m_widths[std::size_t(field)];
    if (table.isNull(row, field)) {
        writer.utf8(nullText, width);
        return;
    }
    const dal::FieldDef& definition = table.fieldDef(field);
    switch (definition.dataType) {
    case DataType::SmallInt:
    case DataType::Integer:
    case DataType::Word:
    case DataType::LargeInt:
        writer.integer(table.asInteger(row, field), width);
        return;
    case DataType::String:
    case DataType::WideString:
        writer.utf8(table.asBytes(row, field), width);
        return;
    case DataType::Float:
        writer.text(dal::ValueText::floatText(table.asFloat(row, field), definition.precision), width);
        return;
    case DataType::FmtBcd:
        writer.text(table.displayText(row, field), width);
        return;
    case DataType::Boolean:
        writer.utf8(table.asBoolean(row, field) ? QByteArrayView("1") : QByteArrayView("0"), width);
        return;
    case DataType::Currency: {
        const double value = table.asFloat(row, field);
        if (std::fabs(value) < exactCurrencyLimit)
            writer.fixedPoint(std::llround(value * 10000.0), 4, m_decimalPoint, width);
        else
            writer.text(QString::number(value, 'f', 4).replace(QLatin1Char('.'), m_decimalPoint), width);
        return;
    }
    case DataType::DateTime:
        writeDateTime(table, row, field, writer);
        return;
    case DataType::Guid:
        writer.text(QStringView(table.displayText(row, field)).mid(1), width);
        return;
    case DataType::Bytes:
    case DataType::VarBytes:
        writeBinary(table, row, field, writer);
        return;
    case DataType::Memo:
    case DataType::WideMemo:
        writeMemo(table, row, field, writer);
        return;
    case DataType::Variant: {
        const QVariant value = table.value(row, field);
        if (value.metaType().id() == QMetaType::QDateTime)
            writer.dateTime(value.toDateTime(), m_timeSeparator, width);
        else if (value.metaType().id() == QMetaType::QByteArray)
            writer.utf8(binaryPlaceholder, width);
        else
            writer.text(value.toString(), width);
        return;
    }
    case DataType::Blob:
    default:
        writer.utf8(binaryPlaceholder, width);
        return;
    }
}

void TResultSetToTextRenderEngine::writeDateTime(const dal::TVirtualTable& table, int row, int field,
                                                 TextLineWriter& writer) const
{
    const int width = m_widths[std::size_t(field)];
    if (m_millisecondDateTimes[std::size_t(field)]) {
        const qint64 msecs = table.asInteger(row, field);
        if (msecs >= firstDayOfYearOne) {
            writer.dateTime(partsOfMilliseconds(msecs), m_timeSeparator, width);
            return;
        }
    }
    writer.dateTime(table.asDateTime(row, field), m_timeSeparator, width);
}

// Hex below the binary limit, by the declared size and by the value's size; a
// value longer than its declared size (the engine does not enforce it) gets the
// placeholder too.
void TResultSetToTextRenderEngine::writeBinary(const dal::TVirtualTable& table, int row, int field,
                                               TextLineWriter& writer) const
{
    const int width = m_widths[std::size_t(field)];
    if (table.fieldDef(field).size < m_limits.maxBinary && table.dataSize(row, field) < m_limits.maxBinary)
        writer.text(dal::ValueText::hexText(table.asBytes(row, field)), width);
    else
        writer.utf8(binaryPlaceholder, width);
}

void TResultSetToTextRenderEngine::writeMemo(const dal::TVirtualTable& table, int row, int field,
                                             TextLineWriter& writer) const
{
    const int width = m_widths[std::size_t(field)];
    const QByteArray text = table.asBytes(row, field);
    if (text.size() < m_limits.maxText || TextLineWriter::utf16Length(text) < m_limits.maxText)
        writer.utf8(text, width);
    else
        writer.utf8(memoPlaceholder, width);
}
