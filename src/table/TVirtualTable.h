#pragma once

#include "engine/FieldDef.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace dal {

class TableColumn;

// One key of a sort: a field and its direction.
struct SortKey
{
    int field = 0;
    bool descending = false;
    bool caseInsensitive = false; // text fields only
};

// An in-memory data set: field definitions and rows, column-oriented and typed
// (integers, floats and date-times in arrays, text and bytes in arenas, a null
// bitmap per field). Rows are addressed by their 0-based index `row`; the
// design's 1-based record number n is row n - 1. Every access by row is O(1).
//
// Storage per field data type: integer kinds and Boolean as integers, Float and
// Currency as doubles, DateTime as milliseconds, String/WideString/Guid/Memo/
// FmtBcd as UTF-8 text, Bytes/VarBytes/Blob as bytes.
//
// A memo field's tag is free for the owner (the result store sets 1 to mark
// UTF-16 text); the table keeps memo values as text whatever the tag, and
// memoText()/memoLength() read them. A copy (ResultSetCopier) already holds every memo value
// completely, Unicode or not, so no second pass over the query is needed (nor
// possible: queries read forward only). setValue() of a QByteArray on a memo
// field whose tag is 1 takes the bytes as UTF-16 text (a single zero code unit
// is the empty text).
//
// Access outside the rows or fields raises DalError.
//
// Not thread-safe: one thread at a time, with one exception: while
// ResultSetCopier::copyAll() with a CopyObserver runs, another thread may read the rows below
// recordCount() as the observer's contract says.
class TVirtualTable
{
public:
    TVirtualTable();
    ~TVirtualTable();
    TVirtualTable(const TVirtualTable&) = delete;
    TVirtualTable& operator=(const TVirtualTable&) = delete;

    // --- field definitions (only while the table has no rows) ---
    // Adds a field and returns its index. Raises DalError when rows exist or
    // the name is taken.
    int addField(const QString& name, DataType type, int size = 0);
    int addField(const FieldDef& definition);
    // Removes every field definition and every row ("drop field definitions").
    void clearFields();
    int fieldCount() const { return int(m_fields.size()); }
    const FieldDef& fieldDef(int field) const;
    // Index of the field with that name (case-insensitive), -1 when none.
    int fieldIndex(const QString& name) const;
    // Sets the field's tag (see the class comment).
    void setFieldTag(int field, int tag);
    void setFieldVisible(int field, bool visible);
    void setFieldDisplayLabel(int field, const QString& label);

    // --- state ---
    // Opening only marks the table open; a table is open after a copy (ResultSetCopier).
    void open();
    // Closes the table and releases its rows; field definitions stay.
    void close();
    bool isOpen() const { return m_open; }

    // --- rows ---
    int recordCount() const { return m_rowCount.load(std::memory_order_acquire); }
    // Removes every row; field definitions stay, the open state too.
    void emptyTable();
    // Appends a row whose values are all null; returns its index.
    int append();
    // Appends a row with the given values in field order (missing ones null).
    int appendRecord(const QVariantList& values);
    // Sets one value; an invalid QVariant sets null. The value is converted to
    // the field's data type (text to numbers etc.); DalError when it cannot be.
    void setValue(int row, int field, const QVariant& value);
    void setNull(int row, int field);

    // Takes the field definitions (a result set's) and opens the table without rows, for
    // a ResultSetCopier that then copies the rows.
    void takeFieldDefinitions(const std::vector<FieldDef>& fields);

    // Sorts the rows by the keys, stable; nulls sort first ascending. Text
    // compares by code points, or ignoring case when the key says so.
    void sort(const std::vector<SortKey>& keys);
    // Sorts by field names separated by ";" (the design's index field names),
    // each ascending.
    void sortByFieldNames(const QString& fieldNames);

    // --- values (row 0 .. recordCount()-1) ---
    bool isNull(int row, int field) const;
    // The value in the field's kind, as Command::value() gives it.
    QVariant value(int row, int field) const;
    // Integer kinds and Boolean; numbers of other kinds converted; 0 for null.
    qint64 asInteger(int row, int field) const;
    // Float, Currency, integers, FmtBcd as double; 0 for null.
    double asFloat(int row, int field) const;
    bool asBoolean(int row, int field) const;
    // The value as text: the text of string and memo fields, the default text
    // form (ValueText) for every other kind; empty for null.
    QString asString(int row, int field) const;
    // DateTime fields; an invalid QDateTime for null.
    QDateTime asDateTime(int row, int field) const;
    // Binary and blob bytes; UTF-8 bytes for text fields.
    QByteArray asBytes(int row, int field) const;
    // The value's size in bytes as stored (UTF-8 for text, 8 for numbers).
    int dataSize(int row, int field) const;
    // Memo text; also works on string fields.
    QString memoText(int row, int field) const;
    // Length of a text value in UTF-16 code units, without building the text.
    int memoLength(int row, int field) const;
    // The default text form (ValueText); empty for null.
    QString displayText(int row, int field) const;
    // Appends the default text form to target without building a temporary
    // text for text fields (for renderers that write millions of cells).
    void appendDisplayText(int row, int field, QString& target) const;
    // The same, in UTF-8 (for writers of files).
    void appendDisplayUtf8(int row, int field, std::string& target) const;

    // Hints for a reader that visits rows out of their stored order (an export in a sorted
    // order): it names a row some rows before it reads it, so that the waits for memory of
    // several rows overlap. prefetchCells() asks for the row's null bits, numbers and places
    // of texts; prefetchTexts(), a few rows later, for the texts at those places. The row
    // must exist; the values do not change.
    void prefetchCells(int row) const;
    void prefetchTexts(int row) const;

    // Bytes held by the rows (arrays, arenas, bitmaps), for memory checks.
    std::size_t memoryUsage() const;

private:
    void requireNoRows() const;
    void requireCell(int row, int field) const;
    template <typename Target>
    void appendDisplay(int row, int field, Target& target) const;
    template <typename Target>
    void appendStoredText(std::size_t row, int field, Target& target) const;
    void setTextValue(int row, int field, const QVariant& value);
    // Turns a field into a WideString field holding the default text of its values.
    void widenToText(int field);

    friend class ResultSetCopier;

    std::vector<FieldDef> m_fields;
    std::vector<std::unique_ptr<TableColumn>> m_columns;
    // Rows handed out: written by the copying thread with release ordering.
    std::atomic<int> m_rowCount{0};
    bool m_open = false;
};

} // namespace dal
