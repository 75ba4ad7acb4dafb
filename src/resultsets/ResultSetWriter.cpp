#include "resultsets/ResultSetWriter.h"

#include "core/SqlName.h"
#include "dal/TVirtualTable.h"
#include "resultsets/TResultSetDataLink.h"

#include <QFileInfo>
#include <QStringEncoder>

#include <charconv>
#include <cmath>

namespace {

constexpr qsizetype chunkCharacters = 1 << 18;
constexpr qsizetype progressStep = 4096;
constexpr int exactDoubleDigits = 15;
// The field tag of a memo the store holds in UTF-16.
constexpr int utf16Memo = 1;

// The significant digits of the decimal text from start on.
int significantDigits(const QString& decimal, qsizetype start)
{
    int digits = 0;
    bool leading = true;
    for (const QChar c : QStringView(decimal).mid(start)) {
        if (!c.isDigit())
            continue;
        if (leading && c == QLatin1Char('0'))
            continue;
        leading = false;
        ++digits;
    }
    return digits;
}

// Whether the text from start on holds a character that CSV must quote.
bool needsQuotes(const QString& text, qsizetype start, char separator)
{
    for (qsizetype i = start; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == separator || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

// Whether the text from start on holds a character that a JSON string must escape.
bool needsEscapes(const QString& text, qsizetype start)
{
    for (qsizetype i = start; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x20 || c == '"' || c == '\\')
            return true;
    }
    return false;
}

// The shortest text that reads back the same double ("0.1", "1e-300").
void appendShortestFloat(double value, QString& target)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    target += QLatin1StringView(buffer, result.ptr - buffer);
}

} // namespace

// Collects the text of many records and hands it to the sink as UTF-8 in large chunks, so
// that values are appended in place instead of being converted one by one.
class ResultSetWriter::Output
{
public:
    explicit Output(const Sink& sink) : m_sink(sink), m_encoder(QStringConverter::Utf8)
    {
        m_text.reserve(chunkCharacters + 4096);
    }

    QString& text() { return m_text; }
    void append(QLatin1StringView text) { m_text += text; }
    void append(QChar c) { m_text += c; }
    void append(const QString& text) { m_text += text; }
    // Hands the text over once enough has gathered; call between records.
    void recordDone()
    {
        if (m_text.size() >= chunkCharacters)
            flush();
    }
    void flush()
    {
        if (m_text.isEmpty())
            return;
        // Both buffers keep their capacity from chunk to chunk.
        const qsizetype needed = m_encoder.requiredSpace(m_text.size());
        if (m_bytes.size() < needed)
            m_bytes.resize(needed);
        char* end = m_encoder.appendToBuffer(m_bytes.data(), m_text);
        m_sink(QByteArrayView(m_bytes.constData(), end - m_bytes.constData()));
        m_text.truncate(0);
    }

private:
    const Sink& m_sink;
    QString m_text;
    QStringEncoder m_encoder;
    QByteArray m_bytes;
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
        out.append(QChar(0xFEFF));
    bool first = true;
    for (int field : m_layout.fields) {
        if (!std::exchange(first, false))
            out.append(QLatin1Char(separator));
        const qsizetype start = out.text().size();
        out.append(columnName(field));
        quoteFrom(start, separator, out);
    }
    out.append(QLatin1StringView("\r\n"));
    qsizetype done = 0;
    for (int record : m_layout.records) {
        first = true;
        for (int field : m_layout.fields) {
            if (!std::exchange(first, false))
                out.append(QLatin1Char(separator));
            appendCsvValue(record, field, separator, out);
        }
        out.append(QLatin1StringView("\r\n"));
        out.recordDone();
        rowDone(++done);
    }
}

// Puts the text appended from start in double quotes, with its quotes doubled, when it
// holds the separator, a quote or a line break.
void ResultSetWriter::quoteFrom(qsizetype start, char separator, Output& out)
{
    QString& text = out.text();
    if (!needsQuotes(text, start, separator))
        return;
    QString value = text.mid(start);
    text.truncate(start);
    text += QLatin1Char('"') + value.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Escapes the text appended from start as the inside of a JSON string.
void ResultSetWriter::escapeFrom(qsizetype start, Output& out)
{
    QString& text = out.text();
    if (!needsEscapes(text, start))
        return;
    const QString value = text.mid(start);
    text.truncate(start);
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '"': text += QLatin1StringView("\\\""); break;
        case '\\': text += QLatin1StringView("\\\\"); break;
        case '\n': text += QLatin1StringView("\\n"); break;
        case '\r': text += QLatin1StringView("\\r"); break;
        case '\t': text += QLatin1StringView("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                text += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                text += c;
        }
    }
}

// Appends the value's text as the other formats start from: memos whole, floats in the
// shortest text that reads back the same double, everything else in its display form.
void ResultSetWriter::appendValueText(int record, int field, Output& out) const
{
    const dal::TVirtualTable& rows = m_store.rowsTable();
    const dal::FieldDef& definition = rows.fieldDef(field);
    if (definition.isMemoField() && definition.tag == utf16Memo)
        out.append(m_store.memoText(record, field));
    else if (definition.isFloatField() && !definition.isCurrencyField())
        appendShortestFloat(rows.asFloat(record, field), out.text());
    else
        rows.appendDisplayText(record, field, out.text());
}

void ResultSetWriter::appendCsvValue(int record, int field, char separator, Output& out) const
{
    if (m_store.rowsTable().isNull(record, field))
        return;
    const qsizetype start = out.text().size();
    appendValueText(record, field, out);
    quoteFrom(start, separator, out);
}

void ResultSetWriter::appendJsonString(const QString& text, Output& out)
{
    out.append(QLatin1Char('"'));
    const qsizetype start = out.text().size();
    out.append(text);
    escapeFrom(start, out);
    out.append(QLatin1Char('"'));
}

void ResultSetWriter::writeJson(bool lines, Output& out) const
{
    std::vector<QString> keys;
    const Sink keysStayHere = [](QByteArrayView) {};
    for (int field : m_layout.fields) {
        Output key(keysStayHere);
        appendJsonString(columnName(field), key);
        keys.push_back(key.text() + QLatin1StringView(": "));
    }
    if (!lines)
        out.append(QLatin1Char('['));
    qsizetype done = 0;
    for (int record : m_layout.records) {
        if (!lines)
            out.append(QLatin1StringView(done == 0 ? "\n" : ",\n"));
        out.append(QLatin1Char('{'));
        for (std::size_t column = 0; column < m_layout.fields.size(); ++column) {
            if (column > 0)
                out.append(QLatin1StringView(", "));
            out.append(keys[column]);
            appendJsonValue(record, m_layout.fields[column], out);
        }
        out.append(QLatin1Char('}'));
        if (lines)
            out.append(QLatin1Char('\n'));
        out.recordDone();
        rowDone(++done);
    }
    if (!lines)
        out.append(QLatin1StringView(done == 0 ? "]\n" : "\n]\n"));
}

void ResultSetWriter::appendJsonValue(int record, int field, Output& out) const
{
    const dal::TVirtualTable& rows = m_store.rowsTable();
    if (rows.isNull(record, field)) {
        out.append(QLatin1StringView("null"));
        return;
    }
    const dal::FieldDef& definition = rows.fieldDef(field);
    if (definition.isBooleanField()) {
        out.append(QLatin1StringView(rows.asBoolean(record, field) ? "true" : "false"));
    } else if (definition.isIntegerField() || definition.isLargeIntField()) {
        rows.appendDisplayText(record, field, out.text());
    } else if (definition.isFloatField() && !definition.isCurrencyField()) {
        const double value = rows.asFloat(record, field);
        if (std::isfinite(value))
            appendShortestFloat(value, out.text());
        else
            out.append(QLatin1StringView(value > 0 ? "\"Infinity\"" : "\"-Infinity\""));
    } else if (definition.isCurrencyField() || definition.isFmtBcdField()) {
        QString& text = out.text();
        const qsizetype start = text.size();
        rows.appendDisplayText(record, field, text);
        if (significantDigits(text, start) > exactDoubleDigits) {
            text.insert(start, QLatin1Char('"'));
            text += QLatin1Char('"');
        }
    } else {
        out.append(QLatin1Char('"'));
        const qsizetype start = out.text().size();
        appendValueText(record, field, out);
        escapeFrom(start, out);
        out.append(QLatin1Char('"'));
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
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (").arg(quotedSqlName(m_tableName), names.join(QStringLiteral(", ")));
    qsizetype done = 0;
    for (int record : m_layout.records) {
        out.append(insert);
        bool first = true;
        for (int field : m_layout.fields) {
            if (!std::exchange(first, false))
                out.append(QLatin1StringView(", "));
            appendSqlValue(record, field, out);
        }
        out.append(QLatin1StringView(");\r\n"));
        out.recordDone();
        rowDone(++done);
    }
}

void ResultSetWriter::appendSqlValue(int record, int field, Output& out) const
{
    const dal::TVirtualTable& rows = m_store.rowsTable();
    if (rows.isNull(record, field)) {
        out.append(QLatin1StringView("NULL"));
        return;
    }
    const dal::FieldDef& definition = rows.fieldDef(field);
    if (definition.isBooleanField()) {
        out.append(QLatin1Char(rows.asBoolean(record, field) ? '1' : '0'));
    } else if (definition.isFloatField() && !definition.isCurrencyField()) {
        const double value = rows.asFloat(record, field);
        if (std::isfinite(value))
            appendShortestFloat(value, out.text());
        else
            out.append(QLatin1StringView(value > 0 ? "9e999" : "-9e999"));
    } else if (definition.isIntegerField() || definition.isLargeIntField() || definition.isCurrencyField()
               || definition.isFmtBcdField()) {
        rows.appendDisplayText(record, field, out.text());
    } else if (definition.isBinaryField() || (definition.isBlobField() && !definition.isMemoField())) {
        out.append(QStringLiteral("X'") + rows.displayText(record, field).mid(2) + QLatin1Char('\''));
    } else {
        QString text = definition.isMemoField() ? m_store.memoText(record, field) : rows.displayText(record, field);
        if (definition.isGuidField())
            text = text.mid(1, text.size() - 2);
        out.append(QStringLiteral("N'") + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''));
    }
}
