/*
 * Writes the rows table of a result set as CSV, TSV, JSON, JSON Lines or SQL statements, in the
 * fields and record order of an ExportLayout, handing UTF-8 text to a sink in large chunks. write
 * runs head, records and tail in turn. Each step wraps the writer's one reusable buffer in an
 * Output and flushes it at its end. Records go through forEachRecord, which prefetches cells for
 * records out of stored order, flushes between records and, through rowDone, counts rows in
 * m_written. That count reports progress and checks for cancellation, and it also decides the JSON
 * separators and the closing bracket.
 */
#include "resultsets/ResultSetWriter.h"

#include "core/SqlName.h"
#include "resultsets/TResultSetDataLink.h"
#include "table/TVirtualTable.h"

#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <string>
#include <string_view>

namespace {

// Flush threshold of 512 KiB; because it is only checked between records, each chunk that
// writeRecords hands over ends on a record boundary.
constexpr std::size_t chunkBytes = 1 << 19;
// Progress is reported and the cancel flag is read only every 4096 rows, so a cancel stops the
// export at the next multiple.
constexpr qsizetype progressStep = 4096;
// Any decimal with at most 15 significant digits survives a round trip through a double; exact
// values with more digits are quoted in JSON.
constexpr int exactDoubleDigits = 15;
// How many records ahead of the one being written the cells, and then the texts at the places
// the cells hold, are asked into the cache: far enough for memory to answer meanwhile.
constexpr std::size_t cellsAhead = 64;
constexpr std::size_t textsAhead = 32;

// The significant digits of the decimal text from start on.
int significantDigits(const std::string& decimal, std::size_t start)
{
    // Skips the sign and the point and counts digits from the first nonzero one on, trailing zeros
    // included: "-0.00120" gives 3.
    int digits = 0;
    bool leading = true;
    for (std::size_t i = start; i < decimal.size(); ++i) {
        const char c = decimal[i];
        if (c < '0' || c > '9')
            continue;
        if (leading && c == '0')
            continue;
        leading = false;
        ++digits;
    }
    return digits;
}

// Whether the text from start on holds a character that CSV must quote.
bool needsQuotes(const std::string& text, std::size_t start, char separator)
{
    // The start offset limits the check to the value just appended to the shared buffer.
    return std::any_of(text.cbegin() + std::ptrdiff_t(start), text.cend(),
                       [separator](char c) { return c == separator || c == '"' || c == '\r' || c == '\n'; });
}

// Whether the text from start on holds a character that a JSON string must escape.
bool needsEscapes(const std::string& text, std::size_t start)
{
    return std::any_of(text.cbegin() + std::ptrdiff_t(start), text.cend(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\'; });
}

// Doubles every quote character in the text from start on.
void doubleQuotesFrom(std::string& text, std::size_t start, char quote)
{
    // After an insert, the found quote has moved one place right, so the search resumes two places
    // on: a"b becomes a""b.
    for (std::size_t at = text.find(quote, start); at != std::string::npos; at = text.find(quote, at + 2))
        text.insert(at, 1, quote);
}

// The shortest text that reads back the same double ("0.1", "1e-300").
void appendShortestFloat(double value, std::string& target)
{
    char buffer[32];
    // std::to_chars without a precision writes the shortest round-trip form, and 32 bytes hold any
    // double written that way.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    target.append(buffer, result.ptr - buffer);
}

} // namespace

// Collects the UTF-8 text of many records in the writer's buffer and hands it to the sink in
// large chunks.
class ResultSetWriter::Output
{
public:
    // Holds only references: the buffer belongs to the writer and the sink to the caller, so an
    // Output must not outlive either.
    Output(std::string& text, const Sink& sink) : m_sink(sink), m_text(text) {}

    std::string& text() { return m_text; }
    void append(std::string_view text) { m_text.append(text); }
    void append(char c) { m_text.push_back(c); }
    void append(const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        m_text.append(utf8.constData(), std::size_t(utf8.size()));
    }
    // Hands the text over once enough has gathered; call between records.
    void recordDone()
    {
        if (m_text.size() >= chunkBytes)
            flush();
    }
    void flush()
    {
        if (m_text.empty())
            return;
        // The sink receives a view into the buffer that is valid only during the call.
        m_sink(QByteArrayView(m_text.data(), qsizetype(m_text.size())));
        // Keeps the capacity from chunk to chunk.
        m_text.clear();
    }

private:
    const Sink& m_sink;
    std::string& m_text;
};

ExportLayout ExportLayout::natural(const TResultSetDataLink& store)
{
    // All fields in table order and all records in stored order.
    ExportLayout layout;
    for (int field = 0; field < store.rowsTable().fieldCount(); ++field)
        layout.fields.push_back(field);
    layout.records = allRecords(store);
    return layout;
}

std::vector<int> ExportLayout::allRecords(const TResultSetDataLink& store)
{
    // A table that is not open exports no records; otherwise the records are numbered 0 to
    // recordCount - 1.
    std::vector<int> records(std::size_t(store.rowsTable().isOpen() ? store.rowsTable().recordCount() : 0));
    std::iota(records.begin(), records.end(), 0);
    return records;
}

ResultSetWriter::ResultSetWriter(const TResultSetDataLink& store, ExportLayout layout)
    : m_store(store), m_layout(std::move(layout))
{
    // The extra room leaves space for the record that crosses the flush threshold.
    m_text.reserve(chunkBytes + 4096);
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
    // The order matters: writeTail reads m_written, which only writeRecords advances.
    writeHead(format, sink);
    writeRecords(format, m_layout.records, sink);
    writeTail(format, sink);
}

void ResultSetWriter::writeHead(ExportFormat format, const Sink& sink)
{
    Output out(m_text, sink);
    switch (format) {
    case ExportFormat::Csv: writeSeparatedHead(',', out); break;
    case ExportFormat::Tsv: writeSeparatedHead('\t', out); break;
    // A JSON document opens its array here; JSON Lines has no head.
    case ExportFormat::Json: out.append('['); break;
    case ExportFormat::JsonLines: break;
    case ExportFormat::Sql: writeSqlHead(out); break;
    }
    out.flush();
}

void ResultSetWriter::writeRecords(ExportFormat format, const std::vector<int>& records, const Sink& sink)
{
    Output out(m_text, sink);
    switch (format) {
    case ExportFormat::Csv: writeSeparatedRecords(',', records, out); break;
    case ExportFormat::Tsv: writeSeparatedRecords('\t', records, out); break;
    case ExportFormat::Json: writeJsonRecords(false, records, out); break;
    case ExportFormat::JsonLines: writeJsonRecords(true, records, out); break;
    case ExportFormat::Sql: writeSqlRecords(records, out); break;
    }
    out.flush();
}

void ResultSetWriter::writeTail(ExportFormat format, const Sink& sink)
{
    if (format != ExportFormat::Json)
        return;
    Output out(m_text, sink);
    // With no rows written the output is "[]" followed by a line break; otherwise the last record,
    // which was written without a separator, is closed on a new line.
    out.append(std::string_view(m_written == 0 ? "]\n" : "\n]\n"));
    out.flush();
}

// Calls writeRecord(record) for each of records in turn, while the cells of the records a
// little further on are fetched: records in a sorted order lie anywhere in memory. Records
// that follow each other as stored need no hints; the processor sees that pattern itself.
template <typename WriteRecord>
void ResultSetWriter::forEachRecord(const std::vector<int>& records, Output& out, WriteRecord writeRecord)
{
    const dal::TVirtualTable& rows = m_store.rowsTable();
    // True when the record `ahead` places on is not the one a straight run would put there; for
    // records 10, 11, 12 and so on in stored order, records[i + 64] equals records[i] + 64, so no
    // hint is given.
    const auto outOfTurn = [&records](std::size_t index, std::size_t ahead) {
        return index + ahead < records.size() && records[index + ahead] != records[index] + int(ahead);
    };
    for (std::size_t index = 0; index < records.size(); ++index) {
        if (outOfTurn(index, cellsAhead))
            rows.prefetchCells(records[index + cellsAhead]);
        if (outOfTurn(index, textsAhead))
            rows.prefetchTexts(records[index + textsAhead]);
        // rowDone runs after the flush check and may throw ExportCancelled, which ends the loop at
        // that record.
        writeRecord(records[index]);
        out.recordDone();
        rowDone();
    }
}

void ResultSetWriter::rowDone()
{
    // m_written counts every row written across calls and is the number passed to the progress
    // callback.
    if (++m_written % progressStep != 0)
        return;
    // Cancellation is optional; without a flag the export always runs to the end.
    if (m_cancelled && m_cancelled->load())
        throw ExportCancelled();
    if (m_progress)
        m_progress(m_written);
}

QString ResultSetWriter::columnName(int field) const
{
    const dal::TVirtualTable& definitions = m_store.columnDefinitions();
    // Fields beyond the column definitions take their name from the rows table.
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
    // Order matters: a non-memo blob becomes image whatever its listed type; after that, timestamp
    // maps to binary (8) and the types with no usable name map to ntext.
    if (definition.isBlobField() && !definition.isMemoField())
        return QStringLiteral("image");
    if (type == QLatin1String("timestamp"))
        return QStringLiteral("binary (8)");
    if (type.isEmpty() || type == QLatin1String("(unknown)") || type == QLatin1String("xml")
        || type == QLatin1String("sql_variant"))
        return QStringLiteral("ntext");
    return type;
}

void ResultSetWriter::writeSeparatedHead(char separator, Output& out) const
{
    // The UTF-8 byte order mark, written only when m_byteOrderMark is set.
    if (m_byteOrderMark)
        out.append(std::string_view("\xEF\xBB\xBF"));
    bool first = true;
    for (int field : m_layout.fields) {
        // std::exchange returns the old value, so every column but the first gets a separator in
        // front.
        if (!std::exchange(first, false))
            out.append(separator);
        const std::size_t start = out.text().size();
        out.append(columnName(field));
        quoteFrom(start, separator, out);
    }
    out.append(std::string_view("\r\n"));
}

void ResultSetWriter::writeSeparatedRecords(char separator, const std::vector<int>& records, Output& out)
{
    // Only text can hold the separator, a quote or a line break.
    std::vector<bool> holdsText;
    for (int field : m_layout.fields) {
        const dal::FieldDef& definition = m_store.rowsTable().fieldDef(field);
        // Computed once per column; other columns pass '\0' to appendCsvValue and skip the quoting
        // scan for every value.
        holdsText.push_back((definition.isStringField() && !definition.isGuidField()) || definition.isMemoField()
                            || definition.isVariantField());
    }
    forEachRecord(records, out, [&](int record) {
        for (std::size_t column = 0; column < m_layout.fields.size(); ++column) {
            if (column > 0)
                out.append(separator);
            appendCsvValue(record, m_layout.fields[column], holdsText[column] ? separator : '\0', out);
        }
        out.append(std::string_view("\r\n"));
    });
}

// Puts the text appended from start in double quotes, with its quotes doubled, when it
// holds the separator, a quote or a line break.
void ResultSetWriter::quoteFrom(std::size_t start, char separator, Output& out)
{
    std::string& text = out.text();
    // With separator ',', the text a,"b becomes "a,""b": quotes are doubled first, then the whole
    // value is enclosed.
    if (!needsQuotes(text, start, separator))
        return;
    doubleQuotesFrom(text, start, '"');
    text.insert(start, 1, '"');
    text.push_back('"');
}

// Escapes the text appended from start as the inside of a JSON string.
void ResultSetWriter::escapeFrom(std::size_t start, Output& out)
{
    std::string& text = out.text();
    if (!needsEscapes(text, start))
        return;
    // The raw value is copied out and the buffer cut back to start, so the escaped form is rebuilt
    // in place.
    const std::string value = text.substr(start);
    text.resize(start);
    for (const char c : value) {
        switch (c) {
        case '"': text.append("\\\""); break;
        case '\\': text.append("\\\\"); break;
        case '\n': text.append("\\n"); break;
        case '\r': text.append("\\r"); break;
        case '\t': text.append("\\t"); break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                constexpr char hexDigits[] = "0123456789abcdef";
                text.append("\\u00");
                text.push_back(hexDigits[c >> 4]);
                text.push_back(hexDigits[c & 0xF]);
            } else {
                text.push_back(c);
            }
        }
    }
}

// Appends the value's text as the other formats start from: floats in the shortest text that
// reads back the same double, everything else (memos whole) in its display form.
void ResultSetWriter::appendValueText(int record, int field, Output& out) const
{
    const dal::TVirtualTable& rows = m_store.rowsTable();
    const dal::FieldDef& definition = rows.fieldDef(field);
    // Currency is left out so that it keeps its exact display form; only true floats use the
    // shortest round-trip text.
    if (definition.isFloatField() && !definition.isCurrencyField())
        appendShortestFloat(rows.asFloat(record, field), out.text());
    else
        rows.appendDisplayUtf8(record, field, out.text());
}

// A separator of '\0' says that the value needs no quotes.
void ResultSetWriter::appendCsvValue(int record, int field, char separator, Output& out) const
{
    // A null value leaves the field empty between its separators.
    if (m_store.rowsTable().isNull(record, field))
        return;
    const std::size_t start = out.text().size();
    appendValueText(record, field, out);
    if (separator != '\0')
        quoteFrom(start, separator, out);
}

void ResultSetWriter::appendJsonString(const QString& text, Output& out)
{
    out.append('"');
    // start falls after the opening quote, so only the text itself is escaped.
    const std::size_t start = out.text().size();
    out.append(text);
    escapeFrom(start, out);
    out.append('"');
}

void ResultSetWriter::writeJsonRecords(bool lines, const std::vector<int>& records, Output& out)
{
    // Each column's key with what goes before it: "{" before the first, ", " before the others.
    std::vector<std::string> keys;
    // No flush is called on the key Outputs, so this sink never runs; it only satisfies Output's
    // constructor.
    const Sink keysStayHere = [](QByteArrayView) {};
    for (int field : m_layout.fields) {
        std::string keyText;
        Output key(keyText, keysStayHere);
        // For fields id and name the keys are `{"id": ` and `, "name": `, which turns each record
        // into a plain concatenation.
        key.append(keys.empty() ? std::string_view("{") : std::string_view(", "));
        appendJsonString(columnName(field), key);
        key.append(std::string_view(": "));
        keys.push_back(key.text());
    }
    std::vector<JsonForm> forms;
    for (int field : m_layout.fields)
        forms.push_back(jsonFormOf(m_store.rowsTable().fieldDef(field)));
    forEachRecord(records, out, [&](int record) {
        if (!lines)
            out.append(std::string_view(m_written == 0 ? "\n" : ",\n"));
        // With no fields there is no key to carry the opening brace, and each record becomes {}.
        if (keys.empty())
            out.append('{');
        for (std::size_t column = 0; column < m_layout.fields.size(); ++column) {
            out.append(keys[column]);
            appendJsonValue(record, m_layout.fields[column], forms[column], out);
        }
        out.append('}');
        if (lines)
            out.append('\n');
    });
}

// How a column's values are written in JSON.
enum class ResultSetWriter::JsonForm : char { Boolean, Integer, Float, Exact, Text, PlainString };

ResultSetWriter::JsonForm ResultSetWriter::jsonFormOf(const dal::FieldDef& definition)
{
    // Order matters: booleans are tested before integers, and floats that are currency fall
    // through to Exact.
    if (definition.isBooleanField())
        return JsonForm::Boolean;
    if (definition.isIntegerField() || definition.isLargeIntField())
        return JsonForm::Integer;
    if (definition.isFloatField() && !definition.isCurrencyField())
        return JsonForm::Float;
    if (definition.isCurrencyField() || definition.isFmtBcdField())
        return JsonForm::Exact;
    if ((definition.isStringField() && !definition.isGuidField()) || definition.isMemoField() || definition.isVariantField())
        return JsonForm::Text;
    // Date-times, GUIDs and hexadecimal digits hold nothing to escape.
    return JsonForm::PlainString;
}

void ResultSetWriter::appendJsonValue(int record, int field, JsonForm form, Output& out) const
{
    const dal::TVirtualTable& rows = m_store.rowsTable();
    // Nulls become JSON null in every form.
    if (rows.isNull(record, field)) {
        out.append(std::string_view("null"));
        return;
    }
    std::string& text = out.text();
    const std::size_t start = text.size();
    switch (form) {
    case JsonForm::Boolean:
        out.append(std::string_view(rows.asBoolean(record, field) ? "true" : "false"));
        break;
    case JsonForm::Integer:
        rows.appendDisplayUtf8(record, field, text);
        break;
    case JsonForm::Float: {
        const double value = rows.asFloat(record, field);
        if (std::isfinite(value))
            appendShortestFloat(value, text);
        else
            out.append(std::string_view(value > 0 ? "\"Infinity\"" : "\"-Infinity\""));
        break;
    }
    case JsonForm::Exact:
        rows.appendDisplayUtf8(record, field, text);
        // For example, "12.50" has 4 significant digits and stays a number, while
        // "1234567890.1234567" has 17 and is quoted, so readers that parse numbers as doubles keep
        // every digit.
        if (significantDigits(text, start) > exactDoubleDigits) {
            text.insert(start, 1, '"');
            text.push_back('"');
        }
        break;
    case JsonForm::Text:
        out.append('"');
        rows.appendDisplayUtf8(record, field, text);
        // start + 1 skips the opening quote appended just before.
        escapeFrom(start + 1, out);
        out.append('"');
        break;
    case JsonForm::PlainString:
        out.append('"');
        rows.appendDisplayUtf8(record, field, text);
        out.append('"');
        break;
    }
}

void ResultSetWriter::writeSqlHead(Output& out) const
{
    QStringList definitions;
    // Each column is declared nullable, with its quoted name and the type chosen by sqlTypeName.
    for (int field : m_layout.fields)
        definitions << QStringLiteral("    %1 %2 NULL").arg(quotedSqlName(columnName(field)), sqlTypeName(field));
    out.append(QStringLiteral("CREATE TABLE %1 (\r\n%2\r\n);\r\n")
                   .arg(quotedSqlName(m_tableName), definitions.join(QStringLiteral(",\r\n"))));
}

void ResultSetWriter::writeSqlRecords(const std::vector<int>& records, Output& out)
{
    QStringList names;
    for (int field : m_layout.fields)
        names << quotedSqlName(columnName(field));
    // The INSERT prefix, which is the same for every row, is built and converted to UTF-8 once.
    const QByteArray insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (")
                                  .arg(quotedSqlName(m_tableName), names.join(QStringLiteral(", ")))
                                  .toUtf8();
    forEachRecord(records, out, [&](int record) {
        out.append(std::string_view(insert.constData(), std::size_t(insert.size())));
        bool first = true;
        for (int field : m_layout.fields) {
            if (!std::exchange(first, false))
                out.append(std::string_view(", "));
            appendSqlValue(record, field, out);
        }
        out.append(std::string_view(");\r\n"));
    });
}

void ResultSetWriter::appendSqlValue(int record, int field, Output& out) const
{
    const dal::TVirtualTable& rows = m_store.rowsTable();
    if (rows.isNull(record, field)) {
        out.append(std::string_view("NULL"));
        return;
    }
    const dal::FieldDef& definition = rows.fieldDef(field);
    std::string& text = out.text();
    if (definition.isBooleanField()) {
        // Booleans are written as 1 or 0.
        out.append(rows.asBoolean(record, field) ? '1' : '0');
    } else if (definition.isFloatField() && !definition.isCurrencyField()) {
        const double value = rows.asFloat(record, field);
        if (std::isfinite(value))
            appendShortestFloat(value, text);
        else
            out.append(std::string_view(value > 0 ? "9e999" : "-9e999"));
    } else if (definition.isIntegerField() || definition.isLargeIntField() || definition.isCurrencyField()
               || definition.isFmtBcdField()) {
        rows.appendDisplayUtf8(record, field, text);
    } else if (definition.isBinaryField() || (definition.isBlobField() && !definition.isMemoField())) {
        out.append(std::string_view("X'"));
        const std::size_t digits = text.size();
        rows.appendDisplayUtf8(record, field, text);
        // The first two characters of the display text are erased, so only what follows them sits
        // inside X'...'.
        text.erase(digits, 2);
        out.append('\'');
    } else {
        out.append(std::string_view("N'"));
        const std::size_t start = text.size();
        rows.appendDisplayUtf8(record, field, text);
        if (definition.isGuidField()) {
            // For GUIDs the last character is dropped before the first, so start still points at
            // the right place; then the single quotes in the value are doubled, turning O'Neil
            // into N'O''Neil'.
            text.pop_back();
            text.erase(start, 1);
        }
        doubleQuotesFrom(text, start, '\'');
        out.append('\'');
    }
}
