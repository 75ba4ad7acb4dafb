/*
 * Copies the rows of a query's current result set into a TVirtualTable's columns, one field at a
 * time, with a reader chosen for each field from its FieldDef kind in the constructor. copyValue
 * reads each value's storage class from the statement and appends null directly. Any other value
 * goes to tryCopyTyped, which appends it in the field's kind. When that kind refuses the value,
 * widen turns the field into text in the table and the value is copied again, so later rows read
 * that field as text too. m_longest tracks the longest value of each field sized by values, and
 * finishSizes writes these lengths into the field definitions after the last row.
 */
#include "dal/ResultSetCopier.h"

#include "dal/FieldValues.h"
#include "dal/SqlDateTime.h"
#include "dal/TMSQuery.h"
#include "dal/TVirtualTable.h"
#include "dal/TableColumn.h"
#include "dal/ValueText.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>

namespace dal {

namespace {

// UTF-16 code units of UTF-8 text: one per character, two for those beyond U+FFFF.
int utf16Length(const char* text, int length)
{
    // Counts every byte that is not a continuation byte; a lead byte of F0 or above starts a
    // four-byte sequence, which takes a surrogate pair, so "a" followed by U+1F600 is five bytes
    // and three units.
    int units = 0;
    for (int i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

bool fitsInt32(sqlite3_int64 value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

// Reads exactly 36 bytes, so the caller checks the length first; lowercase hex fails here and is
// left to the general conversion.
bool isUpperHexGuid(const char* text)
{
    for (int i = 0; i < 36; ++i) {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

} // namespace

ResultSetCopier::ResultSetCopier(TMSQuery& query, TVirtualTable& table)
    : m_query(query)
    , m_table(table)
    , m_statement(query.statement())
{
    for (const FieldDef& field : table.m_fields) {
        m_readers.push_back(readerFor(field));
        // 0 starts tracking the longest value; -1 keeps the size the definition already has.
        m_longest.push_back(field.sizedByValues ? 0 : -1);
    }
}

ResultSetCopier::Reader ResultSetCopier::readerFor(const FieldDef& field)
{
    if (field.isBooleanField())
        return Reader::Boolean;
    if (field.isIntegerField() || field.isLargeIntField())
        return Reader::Integer;
    if (field.isFloatField())
        return Reader::Real;
    if (field.isDateTimeField())
        return Reader::DateTime;
    if (field.isFmtBcdField())
        return Reader::Decimal;
    if (field.isGuidField())
        return Reader::Guid;
    if (field.isBinaryField() || (field.isBlobField() && !field.isMemoField()))
        return Reader::Bytes;
    return Reader::Text;
}

void ResultSetCopier::copyRows()
{
    const int fields = int(m_readers.size());
    while (!m_query.eof()) {
        for (int field = 0; field < fields; ++field)
            copyValue(field);
        ++m_table.m_rowCount;
        m_query.next();
    }
    // Sizes are written only after the last row, since any row may hold a longer value.
    finishSizes();
}

void ResultSetCopier::copyValue(int field)
{
    const int type = sqlite3_column_type(m_statement, field);
    TableColumn& column = *m_table.m_columns[std::size_t(field)];
    if (type == SQLITE_NULL) {
        column.appendNull();
        return;
    }
    if (tryCopyTyped(field, type))
        return;
    // The retry cannot loop again: a widened field's reader takes the text branch, which accepts
    // every storage class.
    widen(field);
    copyValue(field);
}

// Appends the value in the field's kind; false when the kind cannot hold it.
bool ResultSetCopier::tryCopyTyped(int field, int type)
{
    TableColumn& column = *m_table.m_columns[std::size_t(field)];
    switch (m_readers[std::size_t(field)]) {
    case Reader::Integer: {
        sqlite3_int64 value = 0;
        if (type == SQLITE_INTEGER) {
            value = sqlite3_column_int64(m_statement, field);
        } else if (type == SQLITE_FLOAT) {
            const double real = sqlite3_column_double(m_statement, field);
            // A real is taken only when it is finite, whole and below 9.2e18 in magnitude, inside
            // the 64-bit range: 3.0 is stored as 3, while 3.5 returns false and widens the field.
            if (!std::isfinite(real) || std::trunc(real) != real || std::fabs(real) >= 9.2e18)
                return false;
            value = sqlite3_int64(real);
        } else {
            return false;
        }
        FieldDef& definition = m_table.m_fields[std::size_t(field)];
        // One value outside 32 bits turns the field into LargeInt, and the field keeps that type
        // for the rest of the copy.
        if (definition.dataType != DataType::LargeInt && !fitsInt32(value))
            definition.dataType = DataType::LargeInt;
        column.appendInteger(value);
        return true;
    }
    case Reader::Boolean:
        if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
            return false;
        // Any nonzero number counts as true: 0.5 and -2 both store 1.
        column.appendInteger(sqlite3_column_double(m_statement, field) != 0 ? 1 : 0);
        return true;
    case Reader::Real:
        if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
            return false;
        column.appendReal(sqlite3_column_double(m_statement, field));
        return true;
    case Reader::DateTime: {
        const auto msecs = FieldValues::dateTime(sqlite3_column_value(m_statement, field));
        // A value that FieldValues cannot read as a date-time refuses the field's kind, which
        // widens the field to text.
        if (!msecs)
            return false;
        column.appendInteger(*msecs);
        return true;
    }
    case Reader::Decimal: {
        const auto digits = FieldValues::decimalText(sqlite3_column_value(m_statement, field));
        if (!digits)
            return false;
        column.appendBytes(digits->constData(), std::size_t(digits->size()));
        return true;
    }
    case Reader::Guid: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, field));
        // Text already in the 36-byte uppercase form is copied without conversion; anything else
        // goes through FieldValues::guid, and its result is copied as 36 bytes.
        if (type == SQLITE_TEXT && sqlite3_column_bytes(m_statement, field) == 36 && isUpperHexGuid(text)) {
            column.appendBytes(text, 36);
            return true;
        }
        const auto guid = FieldValues::guid(sqlite3_column_value(m_statement, field));
        if (!guid)
            return false;
        column.appendBytes(guid->constData(), 36);
        return true;
    }
    case Reader::Bytes: {
        const void* data = type == SQLITE_BLOB ? sqlite3_column_blob(m_statement, field)
                                               : static_cast<const void*>(sqlite3_column_text(m_statement, field));
        const int length = sqlite3_column_bytes(m_statement, field);
        column.appendBytes(static_cast<const char*>(data), std::size_t(length));
        // For binary fields the longest value is counted in bytes, not in characters.
        int& longest = m_longest[std::size_t(field)];
        if (longest >= 0 && length > longest)
            longest = length;
        return true;
    }
    case Reader::Text:
    case Reader::WidenedText:
        // Only a field widened to text renders a blob as hex text; a field that was text from the
        // start copies a blob through sqlite3_column_text.
        if (type == SQLITE_BLOB && m_readers[std::size_t(field)] == Reader::WidenedText) {
            const QByteArray bytes(static_cast<const char*>(sqlite3_column_blob(m_statement, field)),
                                   sqlite3_column_bytes(m_statement, field));
            const QByteArray hex = ValueText::hexText(bytes).toLatin1();
            appendText(field, hex.constData(), int(hex.size()));
            return true;
        }
        {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, field));
            appendText(field, text, sqlite3_column_bytes(m_statement, field));
        }
        return true;
    }
    return false;
}

void ResultSetCopier::appendText(int field, const char* text, int length)
{
    m_table.m_columns[std::size_t(field)]->appendBytes(text, std::size_t(length));
    int& longest = m_longest[std::size_t(field)];
    // UTF-16 units never outnumber UTF-8 bytes, so the count is computed only when the byte length
    // passes the longest so far: "é" is two bytes but one unit.
    if (longest >= 0 && length > longest) {
        const int units = utf16Length(text, length);
        if (units > longest)
            longest = units;
    }
}

void ResultSetCopier::widen(int field)
{
    m_table.widenToText(field);
    m_readers[std::size_t(field)] = Reader::WidenedText;
    // From widening on, the field is sized by its values, starting from the size widenToText gave
    // it, so its final size is never below that.
    m_longest[std::size_t(field)] = m_table.m_fields[std::size_t(field)].size;
}

void ResultSetCopier::finishSizes()
{
    for (std::size_t field = 0; field < m_longest.size(); ++field) {
        if (m_longest[field] >= 0)
            m_table.m_fields[field].size = std::max(1, m_longest[field]);
    }
}

} // namespace dal
