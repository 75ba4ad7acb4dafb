/*
 * Copies the rows of an active Command into a TVirtualTable, one TableColumn per field. The
 * constructor picks a Reader per field from its definition; copyRows then pulls raw rows until the
 * end, appending each value in its field's kind and, when a value does not fit, turning the field
 * into text through widen and copying the value again. Row counts reach readers through publish
 * with release ordering, and changes to field definitions run through exclusively, which hands
 * them to the CopyObserver when there is one. finish writes the longest lengths seen as field
 * sizes.
 */
#include "table/ResultSetCopier.h"

#include "engine/Command.h"
#include "engine/FieldValues.h"
#include "engine/SqlDateTime.h"
#include "engine/ValueText.h"
#include "table/CopyObserver.h"
#include "table/TVirtualTable.h"
#include "table/TableColumn.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace dal {

namespace {

// UTF-16 code units of UTF-8 text: one per character, two for those beyond U+FFFF.
int utf16Length(const char* text, int length)
{
    // Continuation bytes of the form 10xxxxxx count nothing and four-byte lead bytes count two:
    // the byte 'a' followed by one four-byte sequence gives 3.
    int units = 0;
    for (int i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

bool fitsInt32(qint64 value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

bool isUpperHexGuid(const char* text)
{
    // text must have 36 readable bytes; only upper-case hex passes, so other forms go through
    // FieldValues::guid.
    for (int i = 0; i < 36; ++i) {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

int twoDigits(const char* text)
{
    const int high = text[0] - '0';
    const int low = text[1] - '0';
    // Returns -1 when either byte is not a digit, which every caller treats as malformed.
    return (high < 0 || high > 9 || low < 0 || low > 9) ? -1 : high * 10 + low;
}

// Milliseconds into the day of the "hh:mm:ss.zzz" part of a canonical date-time text; -1 when malformed.
std::int64_t timeOfDay(const char* text)
{
    const int hour = twoDigits(text);
    const int minute = twoDigits(text + 3);
    const int second = twoDigits(text + 6);
    const int tenths = twoDigits(text + 9);
    const int last = text[11] - '0';
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || tenths < 0 || last < 0
        || last > 9 || text[2] != ':' || text[5] != ':' || text[8] != '.')
        return -1;
    // Example: "12:34:56.789" gives ((12*60+34)*60+56)*1000 + 78*10 + 9 = 45296789.
    return ((hour * 60 + minute) * 60 + second) * std::int64_t(1000) + tenths * 10 + last;
}

} // namespace

// Counting starts from the rows the table already holds, so published counts include them.
ResultSetCopier::ResultSetCopier(Command& query, TVirtualTable& table, CopyObserver* observer)
    : m_query(query)
    , m_table(table)
    , m_observer(observer)
    , m_copied(table.recordCount())
{
    m_sincePublished.start();
    for (std::size_t field = 0; field < table.m_fields.size(); ++field) {
        FieldDef& definition = table.m_fields[field];
        // A longest of 0 tracks lengths for a field sized by its values; -1 leaves the field's
        // size alone.
        m_targets.push_back({readerFor(definition), table.m_columns[field].get(), &definition,
                             definition.sizedByValues ? 0 : -1});
    }
    // One raw value slot per field, reused for every row.
    m_row.resize(m_targets.size());
}

void ResultSetCopier::copyAll(Command& query, TVirtualTable& table)
{
    table.takeFieldDefinitions(query.fieldDefs());
    if (query.isActive()) {
        // Without an observer, a failed copy empties the table before rethrowing; the observed
        // variant below keeps the rows already handed out.
        try {
            ResultSetCopier(query, table).copyRows();
        } catch (...) {
            table.emptyTable();
            throw;
        }
    }
}

void ResultSetCopier::copyAll(Command& query, TVirtualTable& table, CopyObserver& observer)
{
    table.takeFieldDefinitions(query.fieldDefs());
    if (query.isActive())
        ResultSetCopier(query, table, &observer).copyRows();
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
    try {
        // Each call copies until eof, then one more call returns 0 and ends the loop.
        while (copySome(std::numeric_limits<int>::max()) > 0) {
        }
    } catch (...) {
        // On failure the rows copied so far are still published and the field sizes still set
        // before the exception goes on.
        publish();
        finish();
        throw;
    }
    finish();
}

int ResultSetCopier::copySome(int limit)
{
    const int fields = int(m_targets.size());
    int copied = 0;
    while (copied < limit && !m_query.eof()) {
        // Fills m_row with the current row's values before the cursor moves on.
        m_query.rawRow(m_row);
        for (int field = 0; field < fields; ++field)
            copyValue(m_targets[std::size_t(field)], field);
        ++m_copied;
        ++copied;
        m_query.next();
        publishIfDue();
    }
    // Publishes whatever remainder did not reach a publishing boundary.
    publish();
    return copied;
}

void ResultSetCopier::finish()
{
    exclusively([this] {
        for (const Target& target : m_targets) {
            // Fields that are not tracked (longest -1) keep their size; a tracked field never gets
            // size 0.
            if (target.longest >= 0)
                target.definition->size = std::max(1, target.longest);
        }
    });
}

void ResultSetCopier::emptyTable()
{
    m_table.emptyTable();
    m_copied = 0;
}

void ResultSetCopier::publishIfDue()
{
    // Counts are handed out only at multiples of rowsPerNullWord, and then at each chunkRows
    // boundary or once publishIntervalMs has passed since the last publish.
    if (m_copied % int(TableColumn::rowsPerNullWord) != 0)
        return;
    if (m_copied % chunkRows == 0 || m_sincePublished.hasExpired(publishIntervalMs))
        publish();
}

void ResultSetCopier::publish()
{
    // Nothing new since the last publish, so there is no store and no observer call.
    if (m_copied == m_table.recordCount())
        return;
    // Release ordering makes the appended values visible to a reader that loads the count with
    // acquire ordering.
    m_table.m_rowCount.store(m_copied, std::memory_order_release);
    m_sincePublished.restart();
    if (m_observer)
        m_observer->rowsArrived(m_copied);
}

void ResultSetCopier::exclusively(const std::function<void()>& change)
{
    // Without an observer there is no reader to keep out, so the change runs directly.
    if (m_observer)
        m_observer->exclusively(change);
    else
        change();
}

// One engine call per value: the connection is used by this thread alone, so
// the value needs no lock.
void ResultSetCopier::copyValue(Target& target, int field)
{
    const Value& value = m_row[std::size_t(field)];
    if (value.kind == Value::Kind::Null) {
        target.column->appendNull();
        return;
    }
    if (tryCopyTyped(target, value, field))
        return;
    // After widen the reader is WidenedText, which accepts every value, so the repeated call ends
    // there.
    widen(target, field);
    copyValue(target, field);
}

// Appends the value in the field's kind; false when the kind cannot hold it.
bool ResultSetCopier::tryCopyTyped(Target& target, const Value& value, int field)
{
    TableColumn& column = *target.column;
    switch (target.reader) {
    case Reader::Integer: {
        qint64 number = 0;
        if (value.kind == Value::Kind::Integer) {
            number = value.integer;
        } else if (value.kind == Value::Kind::Real) {
            // A real is taken only when finite, whole and inside qint64's range: 3.0 becomes 3,
            // while 3.5 returns false and so widens the field to text.
            if (!std::isfinite(value.real) || std::trunc(value.real) != value.real || std::fabs(value.real) >= 9.2e18)
                return false;
            number = qint64(value.real);
        } else {
            return false;
        }
        // A value outside 32 bits, say 3000000000, turns an Integer, SmallInt or Word field into
        // LargeInt, under exclusively because readers use the definition.
        if (!fitsInt32(number) && target.definition->dataType != DataType::LargeInt
            && (target.definition->dataType == DataType::Integer || target.definition->dataType == DataType::SmallInt
                || target.definition->dataType == DataType::Word))
            exclusively([&target] { target.definition->dataType = DataType::LargeInt; });
        column.appendInteger(number);
        return true;
    }
    case Reader::Boolean:
        if (!value.isNumber())
            return false;
        // Any non-zero number is stored as 1.
        column.appendInteger(value.number() != 0 ? 1 : 0);
        return true;
    case Reader::Real:
        if (!value.isNumber())
            return false;
        column.appendReal(value.number());
        return true;
    case Reader::DateTime:
        return copyDateTime(target, value);
    case Reader::Decimal: {
        const auto digits = FieldValues::decimalText(value);
        // When no decimal text can be made for this value, the field is widened.
        if (!digits)
            return false;
        column.appendBytes(digits->constData(), std::size_t(digits->size()));
        return true;
    }
    case Reader::Guid: {
        // Canonical upper-case GUID text is stored as it is; other forms are converted by
        // FieldValues::guid into 36 bytes.
        if (value.kind == Value::Kind::Text && value.size == 36 && isUpperHexGuid(value.data)) {
            column.appendBytes(value.data, 36);
            return true;
        }
        const auto guid = FieldValues::guid(value);
        if (!guid)
            return false;
        column.appendBytes(guid->constData(), 36);
        return true;
    }
    case Reader::Bytes: {
        // Numbers are stored as the engine's text for the field; longest here counts bytes, not
        // UTF-16 units.
        const QByteArray numberText = value.isNumber() ? m_query.engineText(field) : QByteArray();
        const char* data = value.isNumber() ? numberText.constData() : value.data;
        const int length = value.isNumber() ? int(numberText.size()) : value.size;
        column.appendBytes(data, std::size_t(length));
        if (target.longest >= 0 && length > target.longest)
            target.longest = length;
        return true;
    }
    case Reader::WidenedText:
        if (value.kind == Value::Kind::Bytes) {
            // Once the field is widened, binary values are stored as their hex text.
            const QByteArray hex = ValueText::hexText(QByteArray(value.data, value.size)).toLatin1();
            appendText(target, hex.constData(), int(hex.size()));
            return true;
        }
        [[fallthrough]];
    case Reader::Text:
        if (value.isNumber()) {
            const QByteArray text = m_query.engineText(field);
            appendText(target, text.constData(), int(text.size()));
        } else {
            appendText(target, value.data, value.size);
        }
        return true;
    }
    return false;
}

bool ResultSetCopier::copyDateTime(Target& target, const Value& value)
{
    if (value.kind == Value::Kind::Text && value.size == 23) {
        const char* text = value.data;
        // When the first ten bytes match the day of the last canonical value, only the time part
        // is parsed and added to the cached start of that day.
        if (target.cachedDay >= 0 && std::memcmp(text, target.cachedDate.data(), 10) == 0 && text[10] == ' ') {
            const std::int64_t time = timeOfDay(text + 11);
            if (time >= 0) {
                target.column->appendInteger(target.cachedDay + time);
                return true;
            }
        }
        const auto msecs = SqlDateTime::parse(text, 23);
        if (!msecs)
            return false;
        // Only a canonical text keys the cache: its first ten bytes are then the day.
        const std::int64_t time = timeOfDay(text + 11);
        if (time >= 0 && text[10] == ' ') {
            std::memcpy(target.cachedDate.data(), text, 10);
            // The start of the day is the parsed total less the time of day.
            target.cachedDay = *msecs - time;
        }
        target.column->appendInteger(*msecs);
        return true;
    }
    // Other kinds and text lengths go through FieldValues::dateTime.
    const auto msecs = FieldValues::dateTime(value);
    if (!msecs)
        return false;
    target.column->appendInteger(*msecs);
    return true;
}

void ResultSetCopier::appendText(Target& target, const char* text, int length)
{
    target.column->appendBytes(text, std::size_t(length));
    // The UTF-16 count is never above the byte count, so the scan runs only when the byte length
    // already exceeds longest.
    if (target.longest >= 0 && length > target.longest) {
        const int units = utf16Length(text, length);
        if (units > target.longest)
            target.longest = units;
    }
}

void ResultSetCopier::widen(Target& target, int field)
{
    // The column storage changes to text while no reader reads it.
    exclusively([this, field] { m_table.widenToText(field); });
    target.reader = Reader::WidenedText;
    // Tracking restarts from the field's size after widening, so finish never sets a size below
    // it.
    target.longest = target.definition->size;
}

} // namespace dal
