/*
 * Keeps one query result as two tables: m_rows holds the values, and m_definitions holds one
 * record per column with its table, name, type text, base column, type code, Unicode flag, size,
 * precision, scale and index in m_rows. store copies all rows in one pass and reports arrivals
 * through Arrival; takeDefinitions followed by streamRows copies in chunks instead and empties
 * each chunk after it is handled. While m_arriving is set, readLock hands out m_readMutex, so
 * readers and the rewrites of the definitions see consistent tables. finishDefinitions fills in
 * the type texts and clears m_arriving. After a failed copy, keepOrDropAfterFailure keeps a
 * cancelled copy's rows, marked incomplete, and drops everything for any other failure.
 */
#include "resultsets/TResultSetDataLink.h"

#include "engine/Command.h"
#include "engine/EngineError.h"
#include "resultsets/CellTextRules.h"
#include "table/ResultSetCopier.h"

TResultSetDataLink::TResultSetDataLink()
    : m_highlightPositions(highlightPositionCount, {-1, -1})
{
    createDefinitionFields();
    // The definitions table stays open for the object's whole life and is only emptied between
    // results; m_rows is what opens and closes with each result.
    m_definitions.open();
}

TResultSetDataLink::~TResultSetDataLink()
{
    m_definitions.close();
    m_rows.close();
    // Detaches the grid search so it keeps no reference to the closed tables.
    m_gridSearch.setDataSet(nullptr, nullptr);
}

void TResultSetDataLink::createDefinitionFields()
{
    m_definitions.addField(QStringLiteral("Table"), dal::DataType::WideString, 256);
    m_definitions.addField(QStringLiteral("Column"), dal::DataType::WideString, 256);
    m_definitions.addField(QStringLiteral("Type"), dal::DataType::String, 128);
    m_definitions.addField(QStringLiteral("Base column"), dal::DataType::WideString, 256);
    m_definitions.addField(QStringLiteral("FieldType"), dal::DataType::Integer);
    m_definitions.addField(QStringLiteral("IsWideString"), dal::DataType::Boolean);
    m_definitions.addField(QStringLiteral("Size"), dal::DataType::Integer);
    m_definitions.addField(QStringLiteral("Precision"), dal::DataType::Integer);
    m_definitions.addField(QStringLiteral("Scale"), dal::DataType::Integer);
    m_definitions.addField(QStringLiteral("MemtableIndex"), dal::DataType::Integer);
    // Hides the definition fields from fldFieldType to fldMemtableIndex, which hold numbers and
    // flags rather than text.
    for (int field = fldFieldType; field <= fldMemtableIndex; ++field)
        m_definitions.setFieldVisible(field, false);
}

// --- storing ---

void TResultSetDataLink::store(dal::Command& query, const RowsArrived& rowsArrived)
{
    // Resets first, so a result without columns leaves no definitions and neither flag from the
    // previous result.
    m_definitions.emptyTable();
    m_incomplete.store(false, std::memory_order_release);
    m_arriving.store(false, std::memory_order_release);
    if (query.fieldCount() == 0) {
        m_rows.close();
        m_gridSearch.setDataSet(nullptr, nullptr);
        return;
    }
    // Set before the copy, so readLock locks as soon as rows can arrive.
    m_arriving.store(true, std::memory_order_release);
    try {
        copyRows(query, rowsArrived);
    } catch (...) {
        // Decides what survives the failure, then the original exception is rethrown so the caller
        // still sees it.
        keepOrDropAfterFailure(std::current_exception());
        throw;
    }
}

void TResultSetDataLink::takeDefinitions(dal::Command& query)
{
    clear();
    if (query.fieldCount() == 0)
        return;
    m_rows.takeFieldDefinitions(query.fieldDefs());
    storeFieldDefinitions(query);
    // Must follow storeFieldDefinitions, because it reads the Unicode flag from the definitions
    // just stored.
    markUtf16Memos(query);
}

void TResultSetDataLink::streamRows(dal::Command& query, const std::function<void()>& chunkRead)
{
    try {
        // With no rows table or an inactive query nothing is copied, but the definitions below are
        // still rebuilt and finished.
        if (m_rows.isOpen() && query.isActive()) {
            dal::ResultSetCopier copier(query, m_rows);
            // Each pass copies at most chunkRows rows; once chunkRead has handled them they are
            // emptied, so one chunk is held at a time, and the loop ends when copySome copies
            // none.
            while (copier.copySome(dal::ResultSetCopier::chunkRows) > 0) {
                chunkRead();
                copier.emptyTable();
            }
            copier.finish();
        }
        // Rebuilt from the rows table's fields, which the copy may have resized, then given their
        // type texts.
        m_definitions.emptyTable();
        storeFieldDefinitions(query);
        finishDefinitions();
    } catch (...) {
        // Any failure here leaves an empty store; unlike store, rows that had arrived are not
        // kept.
        clear();
        throw;
    }
}

// The definitions go in before the first rows, from the query's fields; once the rows are
// in, they are taken again from the rows table, whose fields then carry the sizes of
// columns sized by their values and the kind of a column whose values did not fit its type.
void TResultSetDataLink::copyRows(dal::Command& query, const RowsArrived& rowsArrived)
{
    m_rows.takeFieldDefinitions(query.fieldDefs());
    storeFieldDefinitions(query);
    markUtf16Memos(query);
    // The copier reports arrived rows through this object, which forwards them to rowsArrived when
    // one was given.
    Arrival arrival(*this, rowsArrived);
    if (query.isActive())
        dal::ResultSetCopier(query, m_rows, &arrival).copyRows();
    // The rewrite holds m_readMutex, so a reader under readLock never sees the definitions half
    // emptied.
    arrival.exclusively([this, &query] {
        m_definitions.emptyTable();
        storeFieldDefinitions(query);
    });
}

// A cancel keeps the rows that arrived, with the definitions taken before the first of
// them (the query has dropped its fields by now) and the sizes the copy gave their fields
// (a text sized by its values the longest that arrived); any other failure while reading
// leaves nothing: a result set that could not be read to its end is not kept in part.
void TResultSetDataLink::keepOrDropAfterFailure(const std::exception_ptr& failure)
{
    bool cancelled = false;
    try {
        // Rethrown only to inspect its type; every exception is caught here, and store rethrows
        // the original afterwards.
        std::rethrow_exception(failure);
    } catch (const dal::EngineError& error) {
        // Only an engine error in the interrupted state counts as a cancel.
        cancelled = error.state() == dal::EngineError::interruptedState;
    } catch (...) {
    }
    // Held for both branches, so a reader under readLock sees either the state before or the final
    // one.
    const std::lock_guard lock(m_readMutex);
    if (cancelled && m_rows.isOpen()) {
        for (int row = 0; row < m_definitions.recordCount(); ++row) {
            // MemtableIndex links each definition to its rows field, so the size comes from the
            // field the copy grew.
            const int field = int(m_definitions.asInteger(row, fldMemtableIndex));
            m_definitions.setValue(row, fldSize, m_rows.fieldDef(field).size);
        }
        m_incomplete.store(true, std::memory_order_release);
        return;
    }
    m_definitions.emptyTable();
    m_rows.close();
    m_gridSearch.setDataSet(nullptr, nullptr);
    m_arriving.store(false, std::memory_order_release);
}

void TResultSetDataLink::Arrival::rowsArrived(int rows)
{
    if (m_rowsArrived)
        m_rowsArrived(rows);
}

void TResultSetDataLink::Arrival::exclusively(const std::function<void()>& change)
{
    const std::lock_guard lock(m_store.m_readMutex);
    change();
}

std::unique_lock<std::recursive_mutex> TResultSetDataLink::readLock() const
{
    if (!isArriving())
        return {};
    return std::unique_lock(m_readMutex);
}

// Definitions are taken from the rows table's fields once the rows are in: they
// are the query's fields, with the sizes of columns sized by their values and
// the kind of a column whose values did not fit its declared type.
void TResultSetDataLink::storeFieldDefinitions(dal::Command& query)
{
    int stored = 0;
    // Bounded by both field counts, so definitions are made only for fields that the rows table
    // and the query both have.
    for (int field = 0; field < m_rows.fieldCount() && field < query.fieldCount(); ++field) {
        const dal::FieldDef& definition = m_rows.fieldDef(field);
        const dal::ColumnDescription& description = query.columnDescription(field);
        // classify gets the rows table's field, whose size and kind the copy may have changed, and
        // only the precision from the query's description.
        const Classification classification = classify(definition, description.precision);
        m_definitions.appendRecord({description.baseTable, description.columnName, QString(),
                                    description.baseColumn, int(classification.fieldType), description.isUnicode,
                                    definition.size, classification.precision, description.scale, stored});
        ++stored;
    }
}

void TResultSetDataLink::markUtf16Memos(dal::Command& query)
{
    for (int field = 0; field < m_rows.fieldCount() && field < m_definitions.recordCount(); ++field) {
        // Here the definition row and the rows field share one index; only a memo that came from a
        // blob query field and is flagged wide gets tag 1.
        if (m_rows.fieldDef(field).isMemoField() && query.fieldDef(field).isBlobField()
            && m_definitions.asBoolean(field, fldIsWideString))
            m_rows.setFieldTag(field, 1);
    }
}

TResultSetDataLink::Classification TResultSetDataLink::classify(const dal::FieldDef& field, int descriptionPrecision)
{
    using Type = SqlFieldType;
    Classification result;
    // This block sets the precision, and for currency and float fields a type from it: currency of
    // precision 15 gives Money and any other precision SmallMoney; float of precision 7 gives Real
    // and any other precision Float. The chain below then sets the type from the field's kind and
    // leaves the earlier type where no branch matches.
    if (field.isFmtBcdField()) {
        result.precision = descriptionPrecision;
    } else if (field.isCurrencyField()) {
        result.precision = field.precision;
        result.fieldType = field.precision == 15 ? Type::Money : Type::SmallMoney;
    } else if (field.isFloatField()) {
        result.precision = field.precision;
        result.fieldType = field.precision == 7 ? Type::Real : Type::Float;
    }

    if (field.isGuidField())
        result.fieldType = Type::UniqueIdentifier;
    else if (field.isWideStringField())
        result.fieldType = field.fixedLength ? Type::NChar : Type::NVarChar;
    else if (field.isStringField())
        result.fieldType = field.fixedLength ? Type::Char : Type::VarChar;
    else if (field.isVarBinaryField())
        result.fieldType = Type::VarBinary;
    else if (field.isFixedBinaryField()) {
        // An 8-byte fixed binary keeps the type the first block gave it, Unknown unless a branch
        // there matched; every other size becomes Binary.
        if (field.size != 8)
            result.fieldType = Type::Binary;
    } else if (field.isDateTimeField())
        result.fieldType = Type::DateTime;
    else if (field.isLargeIntField())
        result.fieldType = Type::BigInt;
    else if (field.isWordField())
        result.fieldType = Type::TinyInt;
    else if (field.isSmallIntField())
        result.fieldType = Type::SmallInt;
    else if (field.isIntegerField() || field.isAutoIncField())
        result.fieldType = Type::Integer;
    else if (field.isBooleanField())
        result.fieldType = Type::Bit;
    else if (field.isFmtBcdField())
        result.fieldType = Type::Decimal;
    else if (field.isMemoField())
        result.fieldType = Type::NText;
    else if (field.isVariantField())
        result.fieldType = Type::SqlVariant;
    return result;
}

QString TResultSetDataLink::typeName(int fieldType, int size, int precision, int scale)
{
    using Type = SqlFieldType;
    // With size 10, sized("char (%1)") gives "char (10)".
    auto sized = [size](const char* format) { return QString::fromLatin1(format).arg(size); };
    switch (Type(fieldType)) {
    case Type::Binary: return sized("binary (%1)");
    // A varbinary of size 0 reads as max, while varchar and nvarchar read as max when their size
    // is negative.
    case Type::VarBinary: return size == 0 ? QStringLiteral("varbinary (max)") : sized("varbinary (%1)");
    case Type::Text: return QStringLiteral("text");
    case Type::NText: return QStringLiteral("ntext");
    case Type::Image: return QStringLiteral("image");
    case Type::Xml: return QStringLiteral("xml");
    case Type::UniqueIdentifier: return QStringLiteral("uniqueidentifier");
    case Type::Timestamp: return QStringLiteral("timestamp");
    case Type::SqlVariant: return QStringLiteral("sql_variant");
    case Type::BigInt: return QStringLiteral("bigint");
    case Type::Integer: return QStringLiteral("integer");
    case Type::SmallInt: return QStringLiteral("smallint");
    case Type::TinyInt: return QStringLiteral("tinyint");
    case Type::Bit: return QStringLiteral("bit");
    case Type::Decimal:
    case Type::Numeric: return QStringLiteral("decimal (%1, %2)").arg(precision).arg(scale);
    case Type::Money: return QStringLiteral("money");
    case Type::SmallMoney: return QStringLiteral("smallmoney");
    case Type::Float: return QStringLiteral("float");
    case Type::Real: return QStringLiteral("real");
    case Type::DateTime: return QStringLiteral("datetime");
    case Type::SmallDateTime: return QStringLiteral("smalldatetime");
    case Type::Char: return sized("char (%1)");
    case Type::VarChar: return size < 0 ? QStringLiteral("varchar (max)") : sized("varchar (%1)");
    case Type::NChar: return sized("nchar (%1)");
    case Type::NVarChar: return size < 0 ? QStringLiteral("nvarchar (max)") : sized("nvarchar (%1)");
    case Type::Unknown: break;
    }
    // Unknown, and any number outside the enum, gives "(unknown)".
    return QStringLiteral("(unknown)");
}

void TResultSetDataLink::finishDefinitions()
{
    {
        // The type texts are written under the read mutex, and m_arriving is cleared only after it
        // is released, so readers keep locking until every text is in.
        const std::lock_guard lock(m_readMutex);
        for (int row = 0; row < m_definitions.recordCount(); ++row) {
            const QString name = typeName(int(m_definitions.asInteger(row, fldFieldType)),
                                          int(m_definitions.asInteger(row, fldSize)),
                                          int(m_definitions.asInteger(row, fldPrecision)),
                                          int(m_definitions.asInteger(row, fldScale)));
            m_definitions.setValue(row, fldType, name);
        }
    }
    m_arriving.store(false, std::memory_order_release);
}

void TResultSetDataLink::clear()
{
    // Leaves the object as if no result had been stored: both flags cleared, no definitions, no
    // rows table, the search detached.
    m_incomplete.store(false, std::memory_order_release);
    m_arriving.store(false, std::memory_order_release);
    m_definitions.emptyTable();
    m_rows.close();
    m_gridSearch.setDataSet(nullptr, nullptr);
}

void TResultSetDataLink::setDisplayLimits(DisplayLimits limits)
{
    // Kept for cellText and passed on to the renderer, so both use the same limits.
    m_limits = limits;
    m_renderer.setDisplayLimits(limits);
}

QString TResultSetDataLink::cellText(int row, int field) const
{
    const auto lock = readLock();
    // A busy store, a field out of range, a closed table or a row past those that have arrived
    // reads as an empty text rather than failing.
    if (m_busy || field < 0 || field >= m_rows.fieldCount() || !m_rows.isOpen() || row >= m_rows.recordCount())
        return {};
    return CellTextRules::text(m_rows, row, field, m_limits, GridKind::ResultRows);
}

bool TResultSetDataLink::isNullCell(int row, int field) const
{
    const auto lock = readLock();
    // Same guards as cellText; any such cell answers not null.
    if (m_busy || field < 0 || field >= m_rows.fieldCount() || !m_rows.isOpen() || row >= m_rows.recordCount())
        return false;
    return m_rows.isNull(row, field);
}
