#include "resultsets/TResultSetToTextRenderEngine.h"

#include "dal/TVirtualTable.h"
#include "dal/ValueText.h"
#include "resultsets/LocaleFormats.h"

#include <QDateTime>

#include <cmath>
#include <cstdlib>

using resultsets::DisplayLimits;

namespace {

// A chunk goes to the sink once the buffer holds this many UTF-16 code units;
// chunks always end at a line end.
constexpr qsizetype chunkSize = 64 * 1024;

const QString nullText = QStringLiteral("NULL");
const QString binaryPlaceholder = QStringLiteral("(BINARY)");
const QString memoPlaceholder = QStringLiteral("(MEMO)");

int evenBelow(int value) { return (value / 2) * 2; }

// Writes the decimal digits of value, zero-padded to minDigits, into the end of
// buffer and returns where they start.
char16_t* formatDigits(char16_t* end, quint64 value, int minDigits)
{
    char16_t* position = end;
    do {
        *--position = char16_t(u'0' + value % 10);
        value /= 10;
        --minDigits;
    } while (value != 0 || minDigits > 0);
    return position;
}

} // namespace

// Builds the lines into a buffer and hands whole lines to the sink in chunks.
class TResultSetToTextRenderEngine::LineWriter
{
public:
    explicit LineWriter(const Sink& sink) : m_sink(sink) { m_buffer.reserve(chunkSize + 4096); }

    // text cut or padded to width, then one blank. A cut never splits a
    // surrogate pair: the pair is dropped and a blank keeps the width.
    void cell(QStringView text, int width)
    {
        const qsizetype length = text.size();
        if (length <= width) {
            m_buffer.append(text);
            m_buffer.append(QString(width - length + 1, QLatin1Char(' ')));
            return;
        }
        qsizetype cut = width;
        if (cut > 0 && text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
            --cut;
        m_buffer.append(text.left(cut));
        m_buffer.append(QString(width - cut + 1, QLatin1Char(' ')));
    }

    void integerCell(qint64 value, int width)
    {
        char16_t digits[24];
        char16_t* end = digits + 24;
        const quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
        char16_t* start = formatDigits(end, magnitude, 1);
        if (value < 0)
            *--start = u'-';
        cell(QStringView(start, end), width);
    }

    void fixedPointCell(qint64 scaled, int decimals, QChar decimalPoint, int width)
    {
        char16_t digits[32];
        char16_t* end = digits + 32;
        const quint64 magnitude = scaled < 0 ? quint64(0) - quint64(scaled) : quint64(scaled);
        quint64 divisor = 1;
        for (int i = 0; i < decimals; ++i)
            divisor *= 10;
        char16_t* start = formatDigits(end, magnitude % divisor, decimals);
        *--start = decimalPoint.unicode();
        start = formatDigits(start, magnitude / divisor, 1);
        if (scaled < 0)
            *--start = u'-';
        cell(QStringView(start, end), width);
    }

    void dateTimeCell(const QDateTime& value, QChar timeSeparator, int width)
    {
        const QDate date = value.date();
        const QTime time = value.time();
        char16_t text[32];
        char16_t* end = text + 32;
        char16_t* start = formatDigits(end, quint64(time.msec()), 3);
        *--start = u'.';
        start = formatDigits(start, quint64(time.second()), 2);
        *--start = timeSeparator.unicode();
        start = formatDigits(start, quint64(time.minute()), 2);
        *--start = timeSeparator.unicode();
        start = formatDigits(start, quint64(time.hour()), 2);
        *--start = u' ';
        start = formatDigits(start, quint64(date.day()), 2);
        *--start = u'-';
        start = formatDigits(start, quint64(date.month()), 2);
        *--start = u'-';
        const int year = date.year();
        start = formatDigits(start, quint64(std::abs(year)), 4);
        if (year < 0)
            *--start = u'-';
        cell(QStringView(start, end), width);
    }

    void endLine()
    {
        m_buffer.append(QLatin1String("\r\n"));
        if (m_buffer.size() >= chunkSize)
            flush();
    }

    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        m_sink(QStringView(m_buffer));
        m_buffer.clear();
    }

private:
    const Sink& m_sink;
    QString m_buffer;
};

TResultSetToTextRenderEngine::TResultSetToTextRenderEngine(DisplayLimits limits) : m_limits(limits) {}

int TResultSetToTextRenderEngine::columnWidth(const dal::FieldDef& field, DisplayLimits limits)
{
    using dal::DataType;
    int width = 0;
    switch (field.dataType) {
    case DataType::String:
    case DataType::WideString:
        // A text column whose values were all empty has size 0; it stays in the
        // text as wide as its name rather than vanishing.
        width = std::max(field.size, 1);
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
    width = std::max(width, int(field.name.size()));
    return std::max(width, 4);
}

void TResultSetToTextRenderEngine::computeWidths(const dal::TVirtualTable& table)
{
    m_widths.clear();
    m_widths.reserve(std::size_t(table.fieldCount()));
    for (int field = 0; field < table.fieldCount(); ++field)
        m_widths.push_back(columnWidth(table.fieldDef(field), m_limits));
}

void TResultSetToTextRenderEngine::render(const dal::TVirtualTable& table, const Sink& sink)
{
    m_decimalPoint = resultsets::LocaleFormats::decimalPoint();
    m_timeSeparator = resultsets::LocaleFormats::timeSeparator();
    computeWidths(table);
    LineWriter writer(sink);
    writeHeader(table, writer);
    const int rows = table.isOpen() ? table.recordCount() : 0;
    for (int row = 0; row < rows; ++row)
        writeRow(table, row, writer);
    writer.flush();
}

QString TResultSetToTextRenderEngine::renderToString(const dal::TVirtualTable& table)
{
    QString text;
    render(table, [&text](QStringView chunk) { text.append(chunk); });
    return text;
}

void TResultSetToTextRenderEngine::writeHeader(const dal::TVirtualTable& table, LineWriter& writer) const
{
    for (int field = 0; field < table.fieldCount(); ++field) {
        const int width = m_widths[std::size_t(field)];
        if (width > 0)
            writer.cell(table.fieldDef(field).name, width);
    }
    writer.endLine();
    for (int field = 0; field < table.fieldCount(); ++field) {
        const int width = m_widths[std::size_t(field)];
        if (width > 0)
            writer.cell(QString(width, QLatin1Char('-')), width);
    }
    writer.endLine();
}

void TResultSetToTextRenderEngine::writeRow(const dal::TVirtualTable& table, int row, LineWriter& writer) const
{
    for (int field = 0; field < table.fieldCount(); ++field) {
        if (m_widths[std::size_t(field)] > 0)
            writeValue(table, row, field, writer);
    }
    writer.endLine();
}

void TResultSetToTextRenderEngine::writeValue(const dal::TVirtualTable& table, int row, int field,
                                              LineWriter& writer) const
{
    using dal::DataType;
    const int width = m_widths[std::size_t(field)];
    if (table.isNull(row, field)) {
        writer.cell(nullText, width);
        return;
    }
    const dal::FieldDef& definition = table.fieldDef(field);
    switch (definition.dataType) {
    case DataType::SmallInt:
    case DataType::Integer:
    case DataType::Word:
    case DataType::LargeInt:
        writer.integerCell(table.asInteger(row, field), width);
        return;
    case DataType::String:
    case DataType::WideString:
        writer.cell(table.asString(row, field), width);
        return;
    case DataType::Float:
        writer.cell(dal::ValueText::floatText(table.asFloat(row, field), definition.precision), width);
        return;
    case DataType::FmtBcd:
        writer.cell(table.displayText(row, field), width);
        return;
    case DataType::Boolean:
        writer.cell(table.asBoolean(row, field) ? u"1" : u"0", width);
        return;
    case DataType::Currency: {
        const double value = table.asFloat(row, field);
        if (std::fabs(value) < 9.0e14)
            writer.fixedPointCell(std::llround(value * 10000.0), 4, m_decimalPoint, width);
        else
            writer.cell(QString::number(value, 'f', 4).replace(QLatin1Char('.'), m_decimalPoint), width);
        return;
    }
    case DataType::DateTime:
        writer.dateTimeCell(table.asDateTime(row, field), m_timeSeparator, width);
        return;
    case DataType::Guid:
        writer.cell(QStringView(table.displayText(row, field)).mid(1), width);
        return;
    case DataType::Bytes:
    case DataType::VarBytes:
        if (definition.size < m_limits.maxBinary && table.dataSize(row, field) < m_limits.maxBinary)
            writer.cell(dal::ValueText::hexText(table.asBytes(row, field)), width);
        else
            writer.cell(binaryPlaceholder, width);
        return;
    case DataType::Memo:
    case DataType::WideMemo:
        if (table.memoLength(row, field) < m_limits.maxText)
            writer.cell(table.memoText(row, field), width);
        else
            writer.cell(memoPlaceholder, width);
        return;
    case DataType::Variant: {
        const QVariant value = table.value(row, field);
        if (value.metaType().id() == QMetaType::QDateTime)
            writer.dateTimeCell(value.toDateTime(), m_timeSeparator, width);
        else if (value.metaType().id() == QMetaType::QByteArray)
            writer.cell(binaryPlaceholder, width);
        else
            writer.cell(value.toString(), width);
        return;
    }
    case DataType::Blob:
    default:
        writer.cell(binaryPlaceholder, width);
        return;
    }
}
