/*
 * Implements the in-memory table as parallel vectors: `m_fields[i]` describes `m_columns[i]`, and
 * one atomic row count bounds every column. Values written through `setValue()` are converted by
 * the column's storage kind (integer, real or bytes), and the field definition decides the exact
 * meaning (date-time, Boolean, GUID, FmtBcd, memo). Reads turn the stored form back into a
 * `QVariant`, a number or text. One template, `appendStoredText()`, builds the default text form
 * for both `QString` and UTF-8 targets, and `widenToText()` reuses it. Field definitions may
 * change only while the row count is zero, and sorting permutes every column by one shared index
 * order.
 */
#include "table/TVirtualTable.h"

#include "engine/DalError.h"
#include "engine/FieldValues.h"
#include "engine/SqlDateTime.h"
#include "engine/ValueText.h"
#include "table/TableColumn.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <numeric>

namespace dal {

namespace {

// Tag 1 on a memo field marks UTF-16 content. Only a `QByteArray` value is read that way; text
// values take the ordinary UTF-8 path in `setTextValue()`.
bool holdsUtf16Memo(const FieldDef& field, const QVariant& value)
{
    return field.isMemoField() && field.tag == 1 && value.typeId() == QMetaType::QByteArray;
}

QString utf16MemoText(const QByteArray& bytes)
{
    // Integer division drops an odd trailing byte: 5 bytes give 2 code units.
    const qsizetype units = bytes.size() / 2;
    // A lone zero code unit stands for the empty text, so the two bytes 00 00 yield an empty
    // string instead of a one-character string holding U+0000.
    if (units == 1 && bytes.at(0) == 0 && bytes.at(1) == 0)
        return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), units);
}

[[noreturn]] void cannotConvert(const QVariant& value, const FieldDef& field)
{
    throw DalError(QStringLiteral("The value '%1' cannot be stored in field %2.").arg(value.toString(), field.name));
}

// Appending the pieces of a display text to a UTF-16 or a UTF-8 target.
void appendAscii(QString& target, std::string_view text)
{
    target.append(QLatin1StringView(text.data(), qsizetype(text.size())));
}

void appendAscii(std::string& target, std::string_view text)
{
    target.append(text);
}

void appendUtf8(QString& target, std::string_view text)
{
    // An all-ASCII view is appended as Latin-1, which has the same code points, so the UTF-8
    // decoder is skipped. For example, "abc" goes through the fast path, while "é" (C3 A9) is
    // decoded.
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii)
        appendAscii(target, text);
    else
        target.append(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

void appendUtf8(std::string& target, std::string_view text)
{
    // Stored text bytes are already UTF-8, so a UTF-8 target takes them unchanged.
    appendAscii(target, text);
}

void appendText(QString& target, const QString& text)
{
    target.append(text);
}

void appendText(std::string& target, const QString& text)
{
    // A `QString` piece is encoded to UTF-8 before it is appended to a byte target.
    const QByteArray utf8 = text.toUtf8();
    target.append(utf8.constData(), std::size_t(utf8.size()));
}

int compareBytes(std::string_view a, std::string_view b)
{
    // Bytewise comparison. For UTF-8 text this gives the same order as comparing code points.
    return a.compare(b);
}

} // namespace

TVirtualTable::TVirtualTable() = default;
TVirtualTable::~TVirtualTable() = default;

int TVirtualTable::addField(const QString& name, DataType type, int size)
{
    FieldDef definition;
    definition.name = name;
    definition.dataType = type;
    definition.size = size;
    return addField(definition);
}

int TVirtualTable::addField(const FieldDef& definition)
{
    // Columns must all keep one length. A new column starts empty, so fields can be added only
    // while there are no rows.
    requireNoRows();
    // The duplicate check is case-insensitive because `fieldIndex()` is: "Name" and "NAME"
    // collide.
    if (fieldIndex(definition.name) >= 0)
        throw DalError(QStringLiteral("A field named %1 exists already.").arg(definition.name));
    m_fields.push_back(definition);
    // The storage kind is fixed when the field is added. Only `widenToText()` replaces a column's
    // contents later.
    m_columns.push_back(std::make_unique<TableColumn>(TableColumn::storageFor(definition.dataType)));
    return int(m_fields.size()) - 1;
}

void TVirtualTable::clearFields()
{
    m_fields.clear();
    m_columns.clear();
    // Without columns no row can exist, so the count is reset together with the columns.
    m_rowCount.store(0, std::memory_order_release);
}

const FieldDef& TVirtualTable::fieldDef(int field) const
{
    return m_fields.at(std::size_t(field));
}

int TVirtualTable::fieldIndex(const QString& name) const
{
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

void TVirtualTable::setFieldTag(int field, int tag) { m_fields.at(std::size_t(field)).tag = tag; }
void TVirtualTable::setFieldVisible(int field, bool visible) { m_fields.at(std::size_t(field)).visible = visible; }

void TVirtualTable::setFieldDisplayLabel(int field, const QString& label)
{
    m_fields.at(std::size_t(field)).displayLabel = label;
}

void TVirtualTable::open()
{
    m_open = true;
}

void TVirtualTable::close()
{
    emptyTable();
    m_open = false;
}

void TVirtualTable::emptyTable()
{
    // Columns are cleared before the count drops to zero.
    for (auto& column : m_columns)
        column->clear();
    m_rowCount.store(0, std::memory_order_release);
}

int TVirtualTable::append()
{
    // Every column grows first; only then does the count publish the new row with release
    // ordering. A reader that acquires the larger count therefore finds the cells already present.
    for (auto& column : m_columns)
        column->appendNull();
    const int row = recordCount();
    m_rowCount.store(row + 1, std::memory_order_release);
    return row;
}

int TVirtualTable::appendRecord(const QVariantList& values)
{
    const int row = append();
    // Values beyond `fieldCount()` are ignored, and missing ones stay null from `append()`. If a
    // conversion throws, the row remains appended with the values set before the failure.
    for (int field = 0; field < std::min(int(values.size()), fieldCount()); ++field)
        setValue(row, field, values.at(field));
    return row;
}

void TVirtualTable::setNull(int row, int field)
{
    requireCell(row, field);
    m_columns[std::size_t(field)]->setNull(std::size_t(row));
}

void TVirtualTable::setValue(int row, int field, const QVariant& value)
{
    requireCell(row, field);
    const FieldDef& definition = m_fields[std::size_t(field)];
    TableColumn& column = *m_columns[std::size_t(field)];
    // Both an invalid `QVariant` and a typed null store null, whatever the field's kind.
    if (!value.isValid() || value.isNull()) {
        column.setNull(std::size_t(row));
        return;
    }
    bool ok = true;
    switch (column.storage()) {
    case TableColumn::Storage::Integer:
        // Date-times are stored as milliseconds in integer storage. A `QDateTime` converts
        // directly; any other value is parsed from its text, and an unparsable one raises
        // `DalError`.
        if (definition.isDateTimeField()) {
            const auto msecs = value.typeId() == QMetaType::QDateTime
                ? std::optional<std::int64_t>(SqlDateTime::fromQDateTime(value.toDateTime()))
                : SqlDateTime::parse(value.toString());
            if (!msecs)
                cannotConvert(value, definition);
            column.setInteger(std::size_t(row), *msecs);
        } else if (definition.isBooleanField()) {
            // Booleans are stored as 1 or 0, using `QVariant::toBool()` semantics.
            column.setInteger(std::size_t(row), value.toBool() ? 1 : 0);
        } else {
            const qint64 number = value.toLongLong(&ok);
            if (!ok)
                cannotConvert(value, definition);
            column.setInteger(std::size_t(row), number);
        }
        return;
    case TableColumn::Storage::Real: {
        const double number = value.toDouble(&ok);
        if (!ok)
            cannotConvert(value, definition);
        column.setReal(std::size_t(row), number);
        return;
    }
    case TableColumn::Storage::Bytes:
        // Every byte-stored kind (strings, memos, GUIDs, FmtBcd, binary) is handled by
        // `setTextValue()`.
        setTextValue(row, field, value);
        return;
    }
}

void TVirtualTable::setTextValue(int row, int field, const QVariant& value)
{
    const FieldDef& definition = m_fields[std::size_t(field)];
    TableColumn& column = *m_columns[std::size_t(field)];
    QByteArray bytes;
    // A GUID is normalised by `ValueText::guidText()`, which gives an empty result for invalid
    // input. The 36 characters inside the braces are kept, and `value()` and the display text add
    // the braces back.
    if (definition.isGuidField()) {
        const QString guid = ValueText::guidText(value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                                                          : value.toString().toLatin1());
        if (guid.isEmpty())
            cannotConvert(value, definition);
        bytes = guid.mid(1, 36).toLatin1();
    } else if (definition.isFmtBcdField()) {
        // A double is written with 17 significant digits so it round-trips exactly. Text is
        // trimmed and must pass `isDecimalText()`, otherwise `DalError` is raised.
        bytes = value.typeId() == QMetaType::Double ? QByteArray::number(value.toDouble(), 'g', 17)
                                                    : value.toString().trimmed().toLatin1();
        if (!FieldValues::isDecimalText(bytes.constData(), int(bytes.size())))
            cannotConvert(value, definition);
    } else if (holdsUtf16Memo(definition, value)) {
        bytes = utf16MemoText(value.toByteArray()).toUtf8();
    } else if (value.typeId() == QMetaType::QByteArray) {
        // A byte array on a non-memo field, or on a memo without tag 1, is stored as given. Other
        // values are stored as their text in UTF-8.
        bytes = value.toByteArray();
    } else {
        bytes = value.toString().toUtf8();
    }
    column.setBytes(std::size_t(row), bytes.constData(), std::size_t(bytes.size()));
}

void TVirtualTable::takeFieldDefinitions(const std::vector<FieldDef>& fields)
{
    // Clearing first drops all rows, so `addField()`'s no-rows rule holds. A duplicate name in
    // `fields` throws partway through, leaving the earlier fields and the open state unchanged.
    clearFields();
    for (const FieldDef& field : fields)
        addField(field);
    m_open = true;
}

void TVirtualTable::widenToText(int field)
{
    const TableColumn& column = *m_columns[std::size_t(field)];
    // One text per stored row is collected; null rows keep an empty string here.
    std::vector<std::string> texts(column.size());
    // The size starts at 1, so a field whose values are all null or empty still gets size 1.
    int longest = 1;
    for (std::size_t row = 0; row < column.size(); ++row) {
        if (column.isNull(row))
            continue;
        QString text;
        // The text is built from the old column and the old definition, so the formatting still
        // matches the original kind. The column is replaced and the definition changed only after
        // every row has been read. The length counts UTF-16 units, matching WideString sizing.
        appendStoredText(row, field, text);
        longest = std::max(longest, int(text.size()));
        texts[row] = text.toStdString();
    }
    m_columns[std::size_t(field)]->replaceWithTexts(texts);
    FieldDef& definition = m_fields[std::size_t(field)];
    definition.dataType = DataType::WideString;
    definition.size = longest;
    definition.sizedByValues = true;
    definition.fixedLength = false;
    // Attributes that only make sense for the old numeric or fixed kind are reset, so the field
    // behaves as a plain variable-length text.
    definition.autoIncrement = false;
    definition.precision = 0;
    definition.scale = 0;
}

void TVirtualTable::sort(const std::vector<SortKey>& keys)
{
    const int rowCount = recordCount();
    // `order` lists original row indexes; the comparator reads cells by these indexes, and the
    // columns move only after sorting.
    std::vector<int> order(static_cast<std::size_t>(rowCount));
    std::iota(order.begin(), order.end(), 0);
    std::vector<std::vector<QString>> folded(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k) {
        // Case-insensitive text keys are case-folded once per row, instead of on every comparison.
        // A non-empty `folded[k]` marks such a key, and it is indexed by original row.
        if (keys[k].caseInsensitive && m_columns.at(std::size_t(keys[k].field))->storage() == TableColumn::Storage::Bytes) {
            folded[k].reserve(std::size_t(rowCount));
            for (int row = 0; row < rowCount; ++row)
                folded[k].push_back(memoText(row, keys[k].field).toCaseFolded());
        }
    }
    const auto compareRows = [&](int a, int b) {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const TableColumn& column = *m_columns[std::size_t(keys[k].field)];
            const bool nullA = column.isNull(std::size_t(a));
            const bool nullB = column.isNull(std::size_t(b));
            int result = 0;
            if (nullA || nullB) {
                // `nullB - nullA` puts a null before a non-null (-1 when only `a` is null). Two
                // nulls compare equal, so the next key decides. Under a descending key the
                // result's sign flips, so nulls come last.
                result = int(nullB) - int(nullA);
            } else if (!folded[k].empty()) {
                result = folded[k][std::size_t(a)].compare(folded[k][std::size_t(b)]);
            } else if (column.storage() == TableColumn::Storage::Integer) {
                // `(x > y) - (x < y)` yields -1, 0 or 1 without the overflow that subtracting two
                // large int64 values could cause.
                result = (column.integer(std::size_t(a)) > column.integer(std::size_t(b)))
                    - (column.integer(std::size_t(a)) < column.integer(std::size_t(b)));
            } else if (column.storage() == TableColumn::Storage::Real) {
                result = (column.real(std::size_t(a)) > column.real(std::size_t(b)))
                    - (column.real(std::size_t(a)) < column.real(std::size_t(b)));
            } else {
                result = compareBytes(column.bytes(std::size_t(a)), column.bytes(std::size_t(b)));
            }
            if (result != 0)
                return keys[k].descending ? result > 0 : result < 0;
        }
        return false;
    };
    // A stable sort keeps rows that are equal on every key in their stored order. The same order
    // is then applied to each column, so all columns stay aligned.
    std::stable_sort(order.begin(), order.end(), compareRows);
    for (auto& column : m_columns)
        column->permute(order);
}

void TVirtualTable::sortByFieldNames(const QString& fieldNames)
{
    std::vector<SortKey> keys;
    // Empty parts are skipped and names trimmed, so "a; ;b" gives keys a and b. An unknown name
    // throws before any row moves.
    for (const QString& name : fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int field = fieldIndex(name.trimmed());
        if (field < 0)
            throw DalError(QStringLiteral("Field %1 not found.").arg(name.trimmed()));
        // Each key is ascending and case-sensitive.
        keys.push_back({field, false, false});
    }
    sort(keys);
}

bool TVirtualTable::isNull(int row, int field) const
{
    requireCell(row, field);
    return m_columns[std::size_t(field)]->isNull(std::size_t(row));
}

QVariant TVirtualTable::value(int row, int field) const
{
    requireCell(row, field);
    const FieldDef& definition = m_fields[std::size_t(field)];
    const TableColumn& column = *m_columns[std::size_t(field)];
    const auto r = std::size_t(row);
    if (column.isNull(r))
        return {};
    switch (column.storage()) {
    case TableColumn::Storage::Integer:
        if (definition.isBooleanField())
            return QVariant(column.integer(r) != 0);
        if (definition.isDateTimeField())
            return QVariant(SqlDateTime::toQDateTime(column.integer(r)));
        return QVariant(qint64(column.integer(r)));
    case TableColumn::Storage::Real:
        return QVariant(column.real(r));
    case TableColumn::Storage::Bytes:
        break;
    }
    const std::string_view bytes = column.bytes(r);
    if (definition.isGuidField())
        return QVariant(QLatin1Char('{') + QString::fromLatin1(bytes.data(), qsizetype(bytes.size())) + QLatin1Char('}'));
    // Binary fields and non-memo blobs return raw bytes; all other byte-stored fields are decoded
    // from UTF-8.
    if (definition.isBinaryField() || (definition.isBlobField() && !definition.isMemoField()))
        return QVariant(QByteArray(bytes.data(), qsizetype(bytes.size())));
    return QVariant(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
}

qint64 TVirtualTable::asInteger(int row, int field) const
{
    requireCell(row, field);
    const TableColumn& column = *m_columns[std::size_t(field)];
    switch (column.storage()) {
    case TableColumn::Storage::Integer: return column.integer(std::size_t(row));
    // Reals are truncated toward zero: 2.9 gives 2, -2.9 gives -2.
    case TableColumn::Storage::Real: return qint64(column.real(std::size_t(row)));
    // Text goes through `QString::toLongLong()`, which yields 0 when the text is not a whole
    // number.
    case TableColumn::Storage::Bytes: return memoText(row, field).toLongLong();
    }
    return 0;
}

double TVirtualTable::asFloat(int row, int field) const
{
    requireCell(row, field);
    const TableColumn& column = *m_columns[std::size_t(field)];
    switch (column.storage()) {
    case TableColumn::Storage::Integer: return double(column.integer(std::size_t(row)));
    case TableColumn::Storage::Real: return column.real(std::size_t(row));
    case TableColumn::Storage::Bytes: return memoText(row, field).toDouble();
    }
    return 0;
}

bool TVirtualTable::asBoolean(int row, int field) const
{
    return asInteger(row, field) != 0;
}

QString TVirtualTable::asString(int row, int field) const
{
    return displayText(row, field);
}

QDateTime TVirtualTable::asDateTime(int row, int field) const
{
    const QVariant stored = value(row, field);
    // Date-time fields come back from `value()` as `QDateTime`. Any other non-null value is parsed
    // from its text, and unparsable text gives an invalid `QDateTime`.
    if (stored.typeId() == QMetaType::QDateTime)
        return stored.toDateTime();
    const auto msecs = stored.isValid() ? SqlDateTime::parse(stored.toString()) : std::nullopt;
    return msecs ? SqlDateTime::toQDateTime(*msecs) : QDateTime();
}

QByteArray TVirtualTable::asBytes(int row, int field) const
{
    requireCell(row, field);
    const TableColumn& column = *m_columns[std::size_t(field)];
    if (column.storage() != TableColumn::Storage::Bytes)
        return displayText(row, field).toUtf8();
    const std::string_view bytes = column.bytes(std::size_t(row));
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

int TVirtualTable::dataSize(int row, int field) const
{
    requireCell(row, field);
    const TableColumn& column = *m_columns[std::size_t(field)];
    if (column.isNull(std::size_t(row)))
        return 0;
    // Every number, Boolean and date-time occupies one 8-byte slot; byte-stored values report
    // their UTF-8 byte count.
    return column.storage() == TableColumn::Storage::Bytes ? int(column.bytes(std::size_t(row)).size()) : 8;
}

QString TVirtualTable::memoText(int row, int field) const
{
    requireCell(row, field);
    const TableColumn& column = *m_columns[std::size_t(field)];
    // Numeric kinds fall back to their display text, which lets memo readers work on any field.
    if (column.storage() != TableColumn::Storage::Bytes)
        return displayText(row, field);
    const std::string_view bytes = column.bytes(std::size_t(row));
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

int TVirtualTable::memoLength(int row, int field) const
{
    requireCell(row, field);
    const TableColumn& column = *m_columns[std::size_t(field)];
    if (column.storage() != TableColumn::Storage::Bytes)
        return int(displayText(row, field).size());
    int units = 0;
    for (const char c : column.bytes(std::size_t(row))) {
        const auto byte = static_cast<unsigned char>(c);
        // Each byte that does not continue a sequence (not 10xxxxxx) starts a code point.
        // Four-byte sequences (lead byte >= F0) need a surrogate pair. Example: "é" (C3 A9) counts
        // 1, and F0 9F 98 80 counts 2.
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

QString TVirtualTable::displayText(int row, int field) const
{
    QString text;
    appendDisplayText(row, field, text);
    return text;
}

void TVirtualTable::appendDisplayText(int row, int field, QString& target) const
{
    appendDisplay(row, field, target);
}

void TVirtualTable::appendDisplayUtf8(int row, int field, std::string& target) const
{
    appendDisplay(row, field, target);
}

template <typename Target>
void TVirtualTable::appendDisplay(int row, int field, Target& target) const
{
    // This is the checked entry point. `appendStoredText()` skips the range check because
    // `widenToText()` calls it for its own rows.
    requireCell(row, field);
    appendStoredText(std::size_t(row), field, target);
}

template <typename Target>
void TVirtualTable::appendStoredText(std::size_t r, int field, Target& target) const
{
    const FieldDef& definition = m_fields[std::size_t(field)];
    const TableColumn& column = *m_columns[std::size_t(field)];
    // Null appends nothing, so null displays as empty text.
    if (column.isNull(r))
        return;
    // 32 characters hold any int64 from `to_chars` (at most 20) and the date-time text.
    char buffer[32];
    switch (column.storage()) {
    case TableColumn::Storage::Integer:
        if (definition.isDateTimeField()) {
            const int length = SqlDateTime::format(column.integer(r), buffer);
            // For a whole second the last four characters of the formatted date-time are dropped,
            // so milliseconds appear only when they are not zero.
            const bool wholeSecond = column.integer(r) % 1000 == 0;
            appendAscii(target, std::string_view(buffer, std::size_t(wholeSecond ? length - 4 : length)));
        } else if (definition.isBooleanField()) {
            appendAscii(target, column.integer(r) != 0 ? "True" : "False");
        } else {
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, column.integer(r));
            appendAscii(target, std::string_view(buffer, std::size_t(result.ptr - buffer)));
        }
        return;
    case TableColumn::Storage::Real:
        if (definition.isCurrencyField()) {
            char digits[ValueText::currencyBufferSize];
            appendAscii(target, std::string_view(digits, std::size_t(ValueText::currencyChars(column.real(r), digits))));
        } else {
            // Plain floats are formatted with the field's precision; currency uses the fixed
            // currency form above.
            appendText(target, ValueText::floatText(column.real(r), definition.precision));
        }
        return;
    case TableColumn::Storage::Bytes:
        break;
    }
    const std::string_view bytes = column.bytes(r);
    if (definition.isGuidField()) {
        appendAscii(target, "{");
        appendAscii(target, bytes);
        appendAscii(target, "}");
    } else if (definition.isBinaryField() || (definition.isBlobField() && !definition.isMemoField())) {
        // Binary and non-memo blob values display as hexadecimal text, not raw bytes.
        appendText(target, ValueText::hexText(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()))));
    } else if (definition.isFmtBcdField()) {
        // FmtBcd digits are stored as text and formatted with the field's scale.
        appendText(target, ValueText::fmtBcdText(QString::fromLatin1(bytes.data(), qsizetype(bytes.size())), definition.scale));
    } else {
        appendUtf8(target, bytes);
    }
}

void TVirtualTable::prefetchCells(int row) const
{
    // There is no range check here; the caller must name an existing row, as the header requires.
    for (const auto& column : m_columns)
        column->prefetchCell(std::size_t(row));
}

void TVirtualTable::prefetchTexts(int row) const
{
    for (const auto& column : m_columns)
        column->prefetchBytes(std::size_t(row));
}

std::size_t TVirtualTable::memoryUsage() const
{
    std::size_t total = 0;
    // The total is the sum of each column's own accounting; field definitions are not counted.
    for (const auto& column : m_columns)
        total += column->memoryUsage();
    return total;
}

void TVirtualTable::requireNoRows() const
{
    if (recordCount() > 0)
        throw DalError(QStringLiteral("Field definitions cannot change while the table holds rows."));
}

void TVirtualTable::requireCell(int row, int field) const
{
    if (row < 0 || row >= recordCount() || field < 0 || field >= fieldCount())
        throw DalError(QStringLiteral("Record %1, field %2 is out of range.").arg(row + 1).arg(field));
}

} // namespace dal
