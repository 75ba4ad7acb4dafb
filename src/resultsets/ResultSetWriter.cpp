#include "resultsets/ResultSetWriter.h"

#include "core/SqlName.h"
#include "dal/TVirtualTable.h"
#include "resultsets/TResultSetDataLink.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace {

constexpr qsizetype chunkSize = 1 << 20;
constexpr qsizetype progressStep = 4096;
constexpr int exactDoubleDigits = 15;

int significantDigits(const QString& decimal)
{
    int digits = 0;
    bool leading = true;
    for (const QChar c : decimal) {
        if (!c.isDigit())
            continue;
        if (leading && c == QLatin1Char('0'))
            continue;
        leading = false;
        ++digits;
    }
    return digits;
}

QString shortestFloatText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// Collects UTF-8 text and hands it to the sink in large chunks.
class ResultSetWriter::Output
{
public:
    explicit Output(const Sink& sink) : m_sink(sink) { m_buffer.reserve(chunkSize + 4096); }
    ~Output() = default;

    void append(QByteArrayView bytes)
    {
        m_buffer.append(bytes);
        if (m_buffer.size() >= chunkSize)
            flush();
    }
    void append(char c) { append(QByteArrayView(&c, 1)); }
    void append(const QString& text) { append(QByteArrayView(text.toUtf8())); }
    void flush()
    {
        if (!m_buffer.isEmpty())
            m_sink(m_buffer);
        m_buffer.clear();
    }

private:
    const Sink& m_sink;
    QByteArray m_buffer;
};

ExportLayout ExportLayout::natural(const TResultSetDataLink& store)
{
    ExportLayout layout;
    for (int field = 0; field < store.rowsTable().fieldCount(); ++field)
        layout.fields.push_back(field);
    const int records = store.rowsTable().isOpen() ? store.rowsTable().recordCount() : 0;
    for (int record = 0; record < records; ++record)
        layout.records.push_back(record);
    return layout;
}

ResultSetWriter::ResultSetWriter(const TResultSetDataLink& store, ExportLayout layout)
    : m_store(store), m_layout(std::move(layout))
{
}

std::optional<ExportFormat> ResultSetWriter::formatOfName(const QString& name)
{
    const QString lower = name.toLower();
    if (lower == QLatin1String("csv"))
        return ExportFormat::Csv;
    if (lower == QLatin1String("tsv") || lower == QLatin1String("txt"))
        return ExportFormat::Tsv;
    if (lower == QLatin1String("json"))
        return ExportFormat::Json;
    if (lower == QLatin1String("jsonl"))
        return ExportFormat::JsonLines;
    if (lower == QLatin1String("sql"))
        return ExportFormat::Sql;
    return std::nullopt;
}

std::optional<ExportFormat> ResultSetWriter::formatOfFileName(const QString& fileName)
{
    return formatOfName(QFileInfo(fileName).suffix());
}

void ResultSetWriter::write(ExportFormat format, const Sink& sink)
{
    Output out(sink);
    switch (format) {
    case ExportFormat::Csv: writeSeparated(',', out); break;
    case ExportFormat::Tsv: writeSeparated('\t', out); break;
    case ExportFormat::Json: writeJson(false, out); break;
    case ExportFormat::JsonLines: writeJson(true, out); break;
    case ExportFormat::Sql: writeSql(out); break;
    }
    out.flush();
}

void ResultSetWriter::rowDone(qsizetype done) const
{
    if (done % progressStep != 0)
        return;
    if (m_cancelled && m_cancelled->load())
        throw ExportCancelled();
    if (m_progress)
        m_progress(done);
}

QString ResultSetWriter::columnName(int field) const
{
    const dal::TVirtualTable& definitions = m_store.columnDefinitions();
    if (field < definitions.recordCount())
        return definitions.asString(field, TResultSetDataLink::fldColumn);
    return m_store.rowsTable().fieldDef(field).name;
}

// The column's type as the column definitions name it, where the Compact dialect takes it as
// a column type; the types it cannot take hold their values as text or bytes.
QString ResultSetWriter::sqlTypeName(int field) const
{
    const dal::TVirtualTable& definitions = m_store.columnDefinitions();
    const QString type = field < definitions.recordCount() ? definitions.asString(field, TResultSetDataLink::fldType)
                                                           : QString();
    const dal::FieldDef& definition = m_store.rowsTable().fieldDef(field);
    if (definition.isBlobField() && !definition.isMemoField())
        return QStringLiteral("image");
    if (type == QLatin1String("timestamp"))
        return QStringLiteral("binary (8)");
    if (type.isEmpty() || type == QLatin1String("(unknown)") || type == QLatin1String("xml")
        || type == QLatin1String("sql_variant"))
        return QStringLiteral("ntext");
    return type;
}

void ResultSetWriter::writeSeparated(char separator, Output& out) const
{
    if (m_byteOrderMark)
        out.append(QByteArrayView("\xEF\xBB\xBF"));
    bool first = true;
    for (int field : m_layout.fields) {
        if (!std::exchange(first, false))
            out.append(separator);
        QString name = columnName(field);
        const bool quote = name.contains(QLatin1Char(separator)) || name.contains(QLatin1Char('"'))
                           || name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n'));
        if (quote)
            name = QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        out.append(name);
    }
    out.append(QByteArrayView("\r\n"));
    qsizetype done = 0;
    for (int record : m_layout.records) {
        first = true;
        for (int field : m_layout.fields) {
            if (!std::exchange(first, false))
                out.append(separator);
            appendCsvValue(record, field, separator, out);
        }
        out.append(QByteArrayView("\r\n"));
        rowDone(++done);
    }
}

void ResultSetWriter::appendCsvValue(int record, int field, char separator, Output& out) const
{
    const dal::TVirtualTable& rows = m_store.rowsTable();
    if (rows.isNull(record, field))
        return;
    const dal::FieldDef& definition = rows.fieldDef(field);
    QString text;
    if (definition.isMemoField())
        text = m_store.memoText(record, field);
    else if (definition.isFloatField() && !definition.isCurrencyField())
        text = shortestFloatText(rows.asFloat(record, field));
    else
        text = rows.displayText(record, field);
    const bool quote = text.contains(QLatin1Char(separator)) || text.contains(QLatin1Char('"'))
                       || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    if (!quote) {
        out.append(text);
        return;
    }
    out.append('"');
    out.append(text.replace(QLatin1Char('"'), QStringLiteral("\"\"")));
    out.append('"');
}

namespace {

// A JSON string: quotes, backslashes and control characters escaped, the rest as it is.
QByteArray jsonString(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': escaped += QLatin1String("\\\""); break;
        case '\\': escaped += QLatin1String("\\\\"); break;
        case '\n': escaped += QLatin1String("\\n"); break;
        case '\r': escaped += QLatin1String("\\r"); break;
        case '\t': escaped += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                escaped += c;
        }
    }
    escaped += QLatin1Char('"');
    return escaped.toUtf8();
}

} // namespace

void ResultSetWriter::writeJson(bool lines, Output& out) const
{
    std::vector<QByteArray> keys;
    for (int field : m_layout.fields)
        keys.push_back(jsonString(columnName(field)) + ": ");
    if (!lines)
        out.append(QByteArrayView("["));
    qsizetype done = 0;
    for (int record : m_layout.records) {
        if (!lines)
            out.append(QByteArrayView(done == 0 ? "\n" : ",\n"));
        out.append('{');
        for (std::size_t column = 0; column < m_layout.fields.size(); ++column) {
            if (column > 0)
                out.append(QByteArrayView(", "));
            out.append(QByteArrayView(keys[column]));
            appendJsonValue(record, m_layout.fields[column], out);
        }
        out.append('}');
        if (lines)
            out.append('\n');
        rowDone(++done);
    }
    if (!lines)
        out.append(QByteArrayView(done == 0 ? "]\n" : "\n]\n"));
}

void ResultSetWriter::appendJsonValue(int record, int field, Output& out) const
{
    const dal::TVirtualTable& rows = m_store.rowsTable();
    if (rows.isNull(record, field)) {
        out.append(QByteArrayView("null"));
        return;
    }
    const dal::FieldDef& definition = rows.fieldDef(field);
    if (definition.isBooleanField()) {
        out.append(QByteArrayView(rows.asBoolean(record, field) ? "true" : "false"));
    } else if (definition.isIntegerField() || definition.isLargeIntField()) {
        out.append(rows.displayText(record, field));
    } else if (definition.isFloatField() && !definition.isCurrencyField()) {
        const double value = rows.asFloat(record, field);
        if (std::isfinite(value))
            out.append(shortestFloatText(value));
        else
            out.append(QByteArrayView(value > 0 ? "\"Infinity\"" : "\"-Infinity\""));
    } else if (definition.isCurrencyField() || definition.isFmtBcdField()) {
        const QString digits = rows.displayText(record, field);
        out.append(QByteArrayView(significantDigits(digits) <= exactDoubleDigits ? digits.toUtf8() : jsonString(digits)));
    } else if (definition.isMemoField()) {
        out.append(QByteArrayView(jsonString(m_store.memoText(record, field))));
    } else {
        out.append(QByteArrayView(jsonString(rows.displayText(record, field))));
    }
}

void ResultSetWriter::writeSql(Output& out) const
{
    QStringList definitions;
    QStringList names;
    for (int field : m_layout.fields) {
        definitions << QStringLiteral("    %1 %2 NULL").arg(quotedSqlName(columnName(field)), sqlTypeName(field));
        names << quotedSqlName(columnName(field));
    }
    out.append(QStringLiteral("CREATE TABLE %1 (\r\n%2\r\n);\r\n")
                   .arg(quotedSqlName(m_tableName), definitions.join(QStringLiteral(",\r\n"))));
    const QByteArray insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (")
                                  .arg(quotedSqlName(m_tableName), names.join(QStringLiteral(", ")))
                                  .toUtf8();
    qsizetype done = 0;
    for (int record : m_layout.records) {
        out.append(QByteArrayView(insert));
        bool first = true;
        for (int field : m_layout.fields) {
            if (!std::exchange(first, false))
                out.append(QByteArrayView(", "));
            appendSqlValue(record, field, out);
        }
        out.append(QByteArrayView(");\r\n"));
        rowDone(++done);
    }
}

void ResultSetWriter::appendSqlValue(int record, int field, Output& out) const
{
    const dal::TVirtualTable& rows = m_store.rowsTable();
    if (rows.isNull(record, field)) {
        out.append(QByteArrayView("NULL"));
        return;
    }
    const dal::FieldDef& definition = rows.fieldDef(field);
    const auto quoted = [](QString text) {
        return QStringLiteral("N'") + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    };
    if (definition.isBooleanField()) {
        out.append(rows.asBoolean(record, field) ? '1' : '0');
    } else if (definition.isFloatField() && !definition.isCurrencyField()) {
        const double value = rows.asFloat(record, field);
        out.append(std::isfinite(value) ? shortestFloatText(value) : QString::fromLatin1(value > 0 ? "9e999" : "-9e999"));
    } else if (definition.isIntegerField() || definition.isLargeIntField() || definition.isCurrencyField()
               || definition.isFmtBcdField()) {
        out.append(rows.displayText(record, field));
    } else if (definition.isBinaryField() || (definition.isBlobField() && !definition.isMemoField())) {
        const QString hex = rows.displayText(record, field).mid(2);
        out.append(QStringLiteral("X'") + hex + QLatin1Char('\''));
    } else if (definition.isGuidField()) {
        QString text = rows.displayText(record, field);
        out.append(quoted(text.mid(1, text.size() - 2)));
    } else if (definition.isMemoField()) {
        out.append(quoted(m_store.memoText(record, field)));
    } else {
        out.append(quoted(rows.displayText(record, field)));
    }
}
