#pragma once

#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class TResultSetDataLink;

namespace dal {
struct FieldDef;
}

// The file formats a result set can be written in.
enum class ExportFormat { Csv, Tsv, Json, JsonLines, Sql };

// Which columns and rows are written, in which order: fields of the rows table and records,
// as the grid shows them (arranged columns, sorted rows, filtered rows left out).
struct ExportLayout
{
    std::vector<int> fields;
    std::vector<int> records;

    // Every field and every record in the store's own order.
    static ExportLayout natural(const TResultSetDataLink& store);
    // Every record the store's rows table holds, in its order.
    static std::vector<int> allRecords(const TResultSetDataLink& store);
};

// Raised by ResultSetWriter::write when its cancel flag was set.
class ExportCancelled : public std::runtime_error
{
public:
    ExportCancelled() : std::runtime_error("The export was cancelled.") {}
};

// Writes one stored result set as UTF-8 text, in chunks, to a sink:
// - CSV (RFC 4180): a header line, "," between values, values holding the separator, a quote,
//   CR or LF in double quotes with quotes doubled, CR LF after every line; NULL is nothing.
//   TSV is the same with a tab.
// - JSON: an array of objects keyed by column name; JSON Lines: one object a line. Integers
//   and floats are numbers (floats in the shortest text that reads back the same double; an
//   infinite float is the string "Infinity" or "-Infinity"), money and exact numerics are
//   numbers while their digits fit a double exactly (15 significant digits) and strings of
//   their exact digits beyond; bit is true / false; date-times, GUIDs and text are strings;
//   binary values are strings of "0x" and hexadecimal digits; NULL is null.
// - SQL: a CREATE TABLE in the Compact dialect, then one INSERT a row, every name quoted;
//   running it recreates the rows exactly.
// The writer reads the store only; it may run on any one thread while nothing changes the store.
// Records are read in the layout's order wherever they lie: a few records ahead of the one
// being written, their cells are asked into the cache (TVirtualTable::prefetchCells), so that a
// sorted order costs little more than the stored one.
class ResultSetWriter
{
public:
    using Sink = std::function<void(QByteArrayView)>;
    // Records written so far, every few thousand records.
    using Progress = std::function<void(qsizetype records)>;

    ResultSetWriter(const TResultSetDataLink& store, ExportLayout layout);

    // The table name of SQL output; "Results" by default.
    void setTableName(const QString& name) { m_tableName = name; }
    // Starts CSV and TSV output with the UTF-8 byte order mark.
    void setByteOrderMark(bool mark) { m_byteOrderMark = mark; }
    void setCancelFlag(const std::atomic_bool* cancelled) { m_cancelled = cancelled; }
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // Throws ExportCancelled when the cancel flag is set meanwhile; what the sink got by
    // then is incomplete.
    void write(ExportFormat format, const Sink& sink);

    // A writer writes once: write(), or the same in parts for rows that arrive in chunks and
    // are dropped after each (tessaly-cli): writeHead(), writeRecords() for each chunk, then
    // writeTail(), which give the bytes of write() over all the rows. The head is made from
    // the field definitions as they stand at writeHead() (SQL's CREATE TABLE wants the final
    // ones), each chunk's values in the forms its columns have then. The layout's records are
    // write()'s only.
    void writeHead(ExportFormat format, const Sink& sink);
    void writeRecords(ExportFormat format, const std::vector<int>& records, const Sink& sink);
    void writeTail(ExportFormat format, const Sink& sink);

    // The format of a file name's extension (.csv, .tsv, .txt, .json, .jsonl, .sql).
    static std::optional<ExportFormat> formatOfFileName(const QString& fileName);
    // The format of a command-line name (csv, tsv, json, jsonl, sql).
    static std::optional<ExportFormat> formatOfName(const QString& name);

private:
    class Output;
    enum class JsonForm : char;

    static void quoteFrom(std::size_t start, char separator, Output& out);
    static void escapeFrom(std::size_t start, Output& out);
    static void appendJsonString(const QString& text, Output& out);

    void writeSeparatedHead(char separator, Output& out) const;
    void writeSeparatedRecords(char separator, const std::vector<int>& records, Output& out);
    void writeJsonRecords(bool lines, const std::vector<int>& records, Output& out);
    void writeSqlHead(Output& out) const;
    void writeSqlRecords(const std::vector<int>& records, Output& out);
    template <typename WriteRecord>
    void forEachRecord(const std::vector<int>& records, Output& out, WriteRecord writeRecord);
    void appendValueText(int record, int field, Output& out) const;
    void appendCsvValue(int record, int field, char separator, Output& out) const;
    static JsonForm jsonFormOf(const dal::FieldDef& definition);
    void appendJsonValue(int record, int field, JsonForm form, Output& out) const;
    void appendSqlValue(int record, int field, Output& out) const;
    void rowDone();
    QString columnName(int field) const;
    QString sqlTypeName(int field) const;

    const TResultSetDataLink& m_store;
    ExportLayout m_layout;
    QString m_tableName = QStringLiteral("Results");
    bool m_byteOrderMark = false;
    const std::atomic_bool* m_cancelled = nullptr;
    Progress m_progress;
    // Records written since the head: JSON's commas and the progress count them.
    qsizetype m_written = 0;
    // The text being gathered for the sink; its capacity is kept from chunk to chunk.
    std::string m_text;
};
