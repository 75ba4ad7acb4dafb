/*
 * Emulates IDENTITY columns on a SQLite connection. A table in main holds each identity column's
 * seed, increment and next value; columns draw from it through triggers built by IdentityTrigger
 * or, in an earlier form, a tessaly_next_identity column default, while an INTEGER PRIMARY KEY
 * rowid alias counts as an identity SQLite fills itself. install() registers the two SQL functions
 * and the update hook, and the hook remembers the last insert so tessaly_identity() can answer,
 * from a value just drawn for that table or by reading the row later. Table shapes are cached by
 * lower-case name and dropped whenever the schema version moves. finishCreate relies on the list
 * prepareCreate collects, and finishInsert, afterWrite and the cached shapes rely on state left by
 * the calls before them.
 */
#include "sqlite/IdentityColumns.h"

#include "dialect/SqlQuoting.h"
#include "engine/DalError.h"
#include "sqlite/IdentityTrigger.h"
#include "sqlite/SqliteStatement.h"

#include <QScopeGuard>

#include <sqlite3.h>

#include <cstring>

namespace dal {

namespace {

// Names compare without case through NOCASE, and the table and column pair is the key, so INSERT
// OR REPLACE in record() overwrites a column's earlier row, its next value included.
QByteArray identityTableDefinition()
{
    return QByteArray("CREATE TABLE IF NOT EXISTS main.") + IdentityTrigger::identityTable
        + "(table_name TEXT NOT NULL COLLATE NOCASE, column_name TEXT NOT NULL COLLATE NOCASE,"
          " seed INTEGER NOT NULL, increment INTEGER NOT NULL, next_value INTEGER NOT NULL,"
          " PRIMARY KEY (table_name, column_name))";
}

// The condition on a column c of pragma_table_info (its table bound to ?1) under
// which an identity row of the column counts: the column draws from it, through
// the table's trigger or the column default of the earlier form. A table dropped
// and made again without IDENTITY by another tool leaves a row that does not count.
QByteArray drawnColumnCondition()
{
    // The backslash escapes make the underscores in the function name literal instead of LIKE's
    // one-character wildcard.
    return QByteArray("(EXISTS (SELECT 1 FROM main.sqlite_schema WHERE type = 'trigger' AND tbl_name = ?1 COLLATE NOCASE"
                      " AND name LIKE '")
        + IdentityTrigger::namePattern + "' ESCAPE '\\') OR c.dflt_value LIKE 'tessaly\\_next\\_identity(%' ESCAPE '\\')";
}

} // namespace

IdentityColumns::IdentityColumns(sqlite3* db)
    : m_db(db)
    , m_rowVersions(db)
{
}

// Finalizing a null statement does nothing in SQLite, so statements never prepared need no check;
// the hook is removed so SQLite stops calling into this object.
IdentityColumns::~IdentityColumns()
{
    sqlite3_finalize(m_drawStatement);
    sqlite3_finalize(m_versionStatement);
    sqlite3_finalize(m_identityRead);
    sqlite3_finalize(m_dataVersionStatement);
    sqlite3_update_hook(m_db, nullptr, nullptr);
}

// Both functions and the hook get this object as user data and the static callbacks cast it back,
// so it must outlive their use on the connection.
void IdentityColumns::install()
{
    sqlite3_create_function_v2(m_db, "tessaly_next_identity", 2, SQLITE_UTF8, this, &nextIdentityFunction, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(m_db, "tessaly_identity", 0, SQLITE_UTF8, this, &lastIdentityFunction, nullptr,
                               nullptr, nullptr);
    sqlite3_update_hook(m_db, &updateHook, this);
}

// Run before CREATE TABLE: notes in lower case which defined tables already exist, because a table
// that existed was not made by the statement and its identity rows must not be reset to the seed.
void IdentityColumns::prepareCreate(const std::vector<IdentityDefinition>& definitions)
{
    SqliteStatement::run(m_db, identityTableDefinition());
    m_existingBeforeCreate.clear();
    for (const IdentityDefinition& definition : definitions) {
        // The name comparison ignores case, as SQLite table names do, so a definition spelled in
        // another case still finds the existing table.
        SqliteStatement exists(m_db, "SELECT 1 FROM main.sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
        exists.bind(1, definition.table);
        if (exists.step())
            m_existingBeforeCreate.append(definition.table.toLower());
    }
}

// Records each new table's identity columns with their seed as next value, then rewrites each such
// table's triggers once, however many identity columns it has.
void IdentityColumns::finishCreate(const std::vector<IdentityDefinition>& definitions)
{
    QList<QString> created;
    for (const IdentityDefinition& definition : definitions) {
        if (m_existingBeforeCreate.contains(definition.table.toLower()))
            continue;
        record(definition, definition.seed);
        if (!created.contains(definition.table.toLower()))
            created.append(definition.table.toLower());
    }
    // Cleared here so a later finishCreate without its own prepareCreate treats every table as
    // new.
    m_existingBeforeCreate.clear();
    for (const QString& table : created)
        writeTrigger(table);
}

// Drops every trigger of the table whose name fits the identity trigger pattern, then makes fresh
// ones from the identity rows still drawn by trigger; a table with no such column is left with no
// identity triggers.
void IdentityColumns::writeTrigger(const QString& table)
{
    // Names are gathered before any DROP, so the schema is not changed while the query over
    // sqlite_schema is still stepping.
    std::vector<QString> stale;
    SqliteStatement existing(m_db, QByteArray("SELECT name FROM main.sqlite_schema WHERE type = 'trigger'"
                                              " AND tbl_name = ?1 COLLATE NOCASE AND name LIKE '")
                                       + IdentityTrigger::namePattern + "' ESCAPE '\\'");
    existing.bind(1, table);
    while (existing.step())
        stale.push_back(existing.text(0));
    for (const QString& name : stale)
        SqliteStatement::run(m_db, "DROP TRIGGER main." + SqlQuoting::name(name));
    const std::vector<IdentityTrigger::Column> columns = triggerColumns(table);
    if (columns.empty())
        return;
    SqliteStatement stored(m_db, "SELECT name FROM main.sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    stored.bind(1, table);
    // The name as stored in the schema is used, so the triggers carry its case rather than the
    // caller's; a table not found keeps the given name.
    const QString storedName = stored.step() ? stored.text(0) : table;
    const QByteArray rowid = rowidName(storedName);
    // Empty when the table is WITHOUT ROWID or its columns take all of rowid, _rowid_ and oid; the
    // create then fails with an error.
    if (rowid.isEmpty())
        throw DalError(QStringLiteral("An IDENTITY column needs a table with a rowid that no column hides."
                                      " [ Table name = %1 ]").arg(storedName));
    for (const QByteArray& statement : IdentityTrigger(storedName, columns, rowid).createStatements())
        SqliteStatement::run(m_db, statement);
}

// Lists, in column order, each recorded identity column still in the table that does not use the
// default form; the flag says whether its declared type is INT or INTEGER in any case.
std::vector<IdentityTrigger::Column> IdentityColumns::triggerColumns(const QString& table)
{
    std::vector<IdentityTrigger::Column> columns;
    if (!identityTableExists())
        return columns;
    // coalesce is needed because NOT LIKE on a null default gives null and would drop the column;
    // i.table_name compares without case through its NOCASE collation.
    SqliteStatement drawn(m_db, QByteArray("SELECT c.name, lower(c.type) IN ('int', 'integer') FROM main.") + IdentityTrigger::identityTable
                                    + " i JOIN pragma_table_info(?1, 'main') c ON c.name = i.column_name COLLATE NOCASE"
                                      " WHERE i.table_name = ?1 AND coalesce(c.dflt_value, '')"
                                      " NOT LIKE 'tessaly\\_next\\_identity(%' ESCAPE '\\' ORDER BY c.cid");
    drawn.bind(1, table);
    while (drawn.step())
        columns.push_back({drawn.text(0), drawn.integer(1) != 0});
    return columns;
}

// Picks the first of rowid, _rowid_ and oid that no column is named, since such a column hides the
// real rowid; e.g. a table with a column named rowid gives _rowid_.
QByteArray IdentityColumns::rowidName(const QString& table)
{
    SqliteStatement kind(m_db, "SELECT wr FROM pragma_table_list WHERE schema = 'main' AND name = ?1 COLLATE NOCASE");
    kind.bind(1, table);
    // A WITHOUT ROWID table (wr = 1) has no rowid, so no name is given.
    if (kind.step() && kind.integer(0) != 0)
        return {};
    for (const char* name : {"rowid", "_rowid_", "oid"}) {
        SqliteStatement hidden(m_db, "SELECT 1 FROM pragma_table_info(?1, 'main') WHERE name = ?2 COLLATE NOCASE");
        hidden.bind(1, table);
        hidden.bind(2, QString::fromLatin1(name));
        if (!hidden.step())
            return name;
    }
    return {};
}

// Gives each row whose column is null the value seed + increment × (n − 1), n counting those rows
// in rowid order, then records the next value. E.g. seed 10, increment 5 and three null rows get
// 10, 15 and 20, and next_value becomes 10 + 5 × 3 = 25.
void IdentityColumns::numberRows(const IdentityDefinition& definition)
{
    const QByteArray table = SqlQuoting::name(definition.table);
    const QByteArray column = SqlQuoting::name(definition.column);
    const QByteArray rowid = rowidName(definition.table);
    SqliteStatement number(m_db, "UPDATE main." + table + " SET " + column + " = ?1 + ?2 * (numbered.n - 1) FROM (SELECT "
                                     + rowid + " AS r, row_number() OVER (ORDER BY " + rowid + ") AS n FROM main." + table
                                     + " WHERE " + column + " IS NULL) AS numbered WHERE " + table + "." + rowid
                                     + " = numbered.r");
    number.bind(1, definition.seed);
    number.bind(2, definition.increment);
    number.step();
    record(definition, definition.seed + definition.increment * sqlite3_changes64(m_db));
}

// m_shapesVersion is the version seen when the shapes were last checked, so a different version
// means the write changed the schema; only then are identity rows of tables no longer present,
// e.g. after DROP TABLE, deleted.
void IdentityColumns::afterWrite()
{
    if (schemaVersion() == m_shapesVersion || !identityTableExists())
        return;
    SqliteStatement::run(m_db, QByteArray("DELETE FROM main.") + IdentityTrigger::identityTable
                                   + " WHERE table_name NOT IN (SELECT name FROM main.sqlite_schema WHERE type = 'table')");
}

// Makes the identity table if needed, then writes the column's row, replacing any row for the same
// table and column.
void IdentityColumns::record(const IdentityDefinition& definition, qint64 next)
{
    SqliteStatement::run(m_db, identityTableDefinition());
    SqliteStatement insert(m_db, QByteArray("INSERT OR REPLACE INTO main.") + IdentityTrigger::identityTable + " VALUES (?1, ?2, ?3, ?4, ?5)");
    insert.bind(1, definition.table);
    insert.bind(2, definition.column);
    insert.bind(3, definition.seed);
    insert.bind(4, definition.increment);
    insert.bind(5, next);
    insert.step();
}

// Lists the table's identity columns in column order: a rowid alias reports seed 1, increment 1
// and the next value from nextRowid; a declared column reports its recorded row with the name in
// the table's own case.
std::vector<IdentityColumns::Identity> IdentityColumns::identitiesOf(const QString& table)
{
    std::vector<Identity> result;
    const QString aliasColumn = rowidColumn(table);
    const QHash<QString, Identity> declared = declaredIdentities(table);
    SqliteStatement columns(m_db, "SELECT name FROM pragma_table_info(?1, 'main') ORDER BY cid");
    columns.bind(1, table);
    while (columns.step()) {
        const QString column = columns.text(0);
        if (!aliasColumn.isEmpty() && column.compare(aliasColumn, Qt::CaseInsensitive) == 0) {
            result.push_back({column, 1, 1, nextRowid(table)});
            continue;
        }
        const auto found = declared.constFind(column.toLower());
        if (found != declared.constEnd()) {
            Identity identity = found.value();
            identity.column = column;
            result.push_back(identity);
        }
    }
    return result;
}

// Keyed by lower-case column name so lookups ignore case.
QHash<QString, IdentityColumns::Identity> IdentityColumns::declaredIdentities(const QString& table)
{
    QHash<QString, Identity> result;
    if (!identityTableExists())
        return result;
    // A row counts only while its column still draws from it: a table dropped
    // and made again without IDENTITY leaves a stale row behind.
    SqliteStatement declared(m_db, QByteArray("SELECT i.column_name, i.seed, i.increment, i.next_value FROM main.")
                                       + IdentityTrigger::identityTable + " i JOIN pragma_table_info(?1, 'main') c"
                                         " ON c.name = i.column_name COLLATE NOCASE WHERE i.table_name = ?1 AND "
                                       + drawnColumnCondition());
    declared.bind(1, table);
    while (declared.step())
        result.insert(declared.text(0).toLower(), {declared.text(0), declared.integer(1), declared.integer(2), declared.integer(3)});
    return result;
}

// One past the largest rowid, or past the sqlite_sequence value when AUTOINCREMENT has gone
// higher; e.g. rows 1 to 5 with 7 once used give 8, and an empty table with no sequence gives 1.
qint64 IdentityColumns::nextRowid(const QString& table)
{
    SqliteStatement maximum(m_db, "SELECT max(rowid) FROM main." + SqlQuoting::name(table));
    maximum.step();
    qint64 last = maximum.isNull(0) ? 0 : maximum.integer(0);
    // sqlite_sequence exists only once some table uses AUTOINCREMENT, so it is looked up before it
    // is queried.
    SqliteStatement sequenceTable(m_db, "SELECT 1 FROM main.sqlite_schema WHERE name = 'sqlite_sequence'");
    if (sequenceTable.step()) {
        // AUTOINCREMENT never reuses a value, not even that of a deleted last row.
        SqliteStatement sequence(m_db, "SELECT seq FROM main.sqlite_sequence WHERE name = ?1");
        sequence.bind(1, table);
        if (sequence.step())
            last = std::max(last, sequence.integer(0));
    }
    return last + 1;
}

// True for the rowid alias or a declared identity column, both compared without case, using the
// shape checked against the current schema.
bool IdentityColumns::isIdentity(const QString& table, const QString& column)
{
    const TableShape& shape = shapeOf(table);
    return (!shape.rowidColumn.isEmpty() && column.compare(shape.rowidColumn, Qt::CaseInsensitive) == 0)
        || shape.declaredColumns.contains(column.toLower());
}

// Refreshes the shape cache, lets identity triggers that still carry a table's old name move its
// identity rows to the new name, prepares row versions with the resulting schema version, then
// advances next values past rows other connections wrote.
void IdentityColumns::beforeWrite()
{
    const qint64 known = m_shapesVersion;
    qint64 version = currentSchema();
    if (version != known) {
        adoptRenamedTables();
        // Adopting a rename rewrites triggers, which moves the schema version again, so it is read
        // once more before row versions are prepared.
        version = currentSchema();
    }
    m_rowVersions.prepare(version);
    catchUpWithOtherWriters();
}

// ALTER TABLE RENAME moves a trigger's tbl_name but not its name, so a name suffix that differs
// from tbl_name marks a renamed table, whose identity rows and triggers then follow the new name.
void IdentityColumns::adoptRenamedTables()
{
    if (!identityTableExists())
        return;
    const QString prefix = IdentityTrigger::nameOf(QString());
    std::vector<std::pair<QString, QString>> renamed;
    // Trigger names ending in ' (not null)' are left out, so that suffix is never taken as part of
    // a table name.
    SqliteStatement triggers(m_db, QByteArray("SELECT substr(name, ?1), tbl_name FROM main.sqlite_schema WHERE type = 'trigger'"
                                              " AND name LIKE '") + IdentityTrigger::namePattern
                                       + "' ESCAPE '\\' AND name NOT LIKE '% (not null)'");
    // SQLite's substr counts from 1, so prefix length + 1 is the first character after the prefix;
    // e.g. a 5-character prefix gives substr(name, 6).
    triggers.bind(1, prefix.size() + 1);
    while (triggers.step()) {
        if (triggers.text(0).compare(triggers.text(1), Qt::CaseInsensitive) != 0)
            renamed.emplace_back(triggers.text(0), triggers.text(1));
    }
    // Pairs are collected first because renameTable drops and makes triggers, which must not
    // happen while the query still steps over sqlite_schema.
    for (const auto& [table, newName] : renamed)
        renameTable(table, newName);
}

qint64 IdentityColumns::currentSchema()
{
    const qint64 version = schemaVersion();
    if (version != m_shapesVersion) {
        m_shapes.clear();
        m_lastShape = nullptr;
        m_shapesVersion = version;
    }
    return version;
}

// The shape as of the current schema; knownShapeOf skips that version check and answers from the
// cache as last checked.
const IdentityColumns::TableShape& IdentityColumns::shapeOf(const QString& table)
{
    currentSchema();
    return knownShapeOf(table);
}

// Looks a shape up by exact name in a one-entry shortcut, then by lower-case name in the cache,
// else builds it: rowid alias, declared columns, other columns in order, the first declared column
// and the rowid name.
const IdentityColumns::TableShape& IdentityColumns::knownShapeOf(const QString& table)
{
    if (m_lastShape && table == m_lastShapeTable)
        return *m_lastShape;
    const QString key = table.toLower();
    auto found = m_shapes.find(key);
    if (found != m_shapes.end()) {
        m_lastShapeTable = table;
        m_lastShape = &found.value();
        return found.value();
    }
    TableShape shape;
    shape.rowidColumn = rowidColumn(table);
    shape.declaredColumns = declaredIdentities(table).keys();
    // Columns and the rowid name are only used for tables with declared identities, so other
    // tables skip those queries.
    if (!shape.declaredColumns.isEmpty()) {
        SqliteStatement columns(m_db, "SELECT name FROM pragma_table_info(?1, 'main') ORDER BY cid");
        columns.bind(1, table);
        while (columns.step()) {
            if (!shape.declaredColumns.contains(columns.text(0).toLower()))
                shape.otherColumns.push_back(columns.text(0));
            else if (shape.firstDeclaredColumn.isEmpty())
                shape.firstDeclaredColumn = columns.text(0);
        }
        shape.rowidName = rowidName(table);
    }
    m_lastShapeTable = table;
    // The shortcut is taken from the insert's result, pointing at the entry just stored.
    m_lastShape = &m_shapes.insert(key, shape).value();
    return *m_lastShape;
}

// Names the column that aliases the rowid: an ordinary rowid table with exactly one key column of
// declared type INTEGER in any case and no key index. E.g. id INTEGER PRIMARY KEY gives id; INT
// PRIMARY KEY or a two-column key gives nothing.
QString IdentityColumns::rowidColumn(const QString& table)
{
    SqliteStatement kind(m_db, "SELECT type, wr FROM pragma_table_list WHERE schema = 'main' AND name = ?1 COLLATE NOCASE");
    kind.bind(1, table);
    // Views, virtual tables and WITHOUT ROWID tables have no rowid alias.
    if (!kind.step() || kind.text(0) != QLatin1String("table") || kind.integer(1) != 0)
        return {};
    SqliteStatement keys(m_db, "SELECT name, type FROM pragma_table_info(?1, 'main') WHERE pk > 0");
    keys.bind(1, table);
    if (!keys.step())
        return {};
    const QString column = keys.text(0);
    const bool integerType = keys.text(1).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
    if (keys.step() || !integerType)
        return {};
    // "INTEGER PRIMARY KEY DESC" is no rowid alias: such a key has an index of its own.
    SqliteStatement keyIndex(m_db, "SELECT 1 FROM pragma_index_list(?1, 'main') WHERE origin = 'pk'");
    keyIndex.bind(1, table);
    return keyIndex.step() ? QString() : column;
}

bool IdentityColumns::identityTableExists()
{
    SqliteStatement exists(m_db, QByteArray("SELECT 1 FROM main.sqlite_schema WHERE type = 'table' AND name = '")
                                     + IdentityTrigger::identityTable + "'");
    return exists.step();
}

qint64 IdentityColumns::schemaVersion()
{
    return pragmaValue(m_versionStatement, "PRAGMA main.schema_version");
}

qint64 IdentityColumns::pragmaValue(sqlite3_stmt*& statement, const char* pragma)
{
    if (!statement && sqlite3_prepare_v3(m_db, pragma, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        throw DalError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    const qint64 value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_reset(statement);
    return value;
}

// At most one table holds IDENTITY_INSERT; turning it off for another table does nothing. Turning
// it on needs a declared identity or a rowid alias and fails while another table holds it; the
// same table again is accepted.
void IdentityColumns::setIdentityInsert(const QString& table, bool on)
{
    if (!on) {
        if (m_identityInsertTable.compare(table, Qt::CaseInsensitive) == 0)
            m_identityInsertTable.clear();
        return;
    }
    if (shapeOf(table).declaredColumns.isEmpty() && rowidColumn(table).isEmpty())
        throw DalError(QStringLiteral("Table %1 does not have the identity property. Cannot perform SET operation.").arg(table));
    if (!m_identityInsertTable.isEmpty() && m_identityInsertTable.compare(table, Qt::CaseInsensitive) != 0)
        throw DalError(QStringLiteral("IDENTITY_INSERT is already ON for table %1. Cannot perform SET operation for table %2.")
                           .arg(m_identityInsertTable, table));
    m_identityInsertTable = table;
}

// Skips the schema-version check and answers from the cache as last checked.
bool IdentityColumns::hasDeclaredIdentity(const QString& table)
{
    return !knownShapeOf(table).declaredColumns.isEmpty();
}

// Columns to name in an insert that lists none: the non-identity columns, so declared identity
// columns are left out; e.g. (id, name, qty) with id declared gives name and qty. Empty means
// insert as given.
std::vector<QString> IdentityColumns::prepareInsert(const QString& table, const std::vector<QString>& columns)
{
    const TableShape& shape = shapeOf(table);
    if (shape.declaredColumns.isEmpty())
        return {};
    const bool explicitAllowed = m_identityInsertTable.compare(table, Qt::CaseInsensitive) == 0;
    if (explicitAllowed)
        return {};
    // Without IDENTITY_INSERT for this table, naming any declared identity column is refused, in
    // any case.
    for (const QString& column : columns) {
        if (shape.declaredColumns.contains(column.toLower()))
            throw DalError(QStringLiteral("The column cannot be modified. [ Column name = %1 ]").arg(column));
    }
    return columns.empty() ? shape.otherColumns : std::vector<QString>();
}

// Only inserts made while this table holds IDENTITY_INSERT can carry explicit identity values, so
// only then are next values moved past them.
void IdentityColumns::finishInsert(const QString& table)
{
    if (m_identityInsertTable.compare(table, Qt::CaseInsensitive) == 0)
        advancePastValues(table);
}

// For each declared column, next_value becomes max(column) + increment, or min for a negative
// increment, when that lies beyond it. E.g. increment 1, next 4 and an explicit 10 give next 11;
// an explicit 2 leaves next at 4.
void IdentityColumns::advancePastValues(const QString& table)
{
    for (const Identity& identity : declaredIdentities(table)) {
        const bool upwards = identity.increment >= 0;
        const QByteArray beyond = QByteArray("(SELECT ") + (upwards ? "max(" : "min(")
            + SqlQuoting::name(identity.column) + ") FROM main." + SqlQuoting::name(table) + ") + increment";
        // A used-up next value (a real number past the bigint range) stays as it is.
        const QByteArray behind = " WHERE table_name = ?1 AND column_name = ?2 AND typeof(next_value) = 'integer' AND "
            + beyond + (upwards ? " > " : " < ") + "next_value";
        // Checking first means no UPDATE runs when next_value is already beyond; an empty table
        // gives a null max, so the comparison fails and the column is skipped.
        SqliteStatement check(m_db, QByteArray("SELECT 1 FROM main.") + IdentityTrigger::identityTable + behind);
        check.bind(1, table);
        check.bind(2, identity.column);
        if (!check.step())
            continue;
        SqliteStatement advance(m_db, QByteArray("UPDATE main.") + IdentityTrigger::identityTable + " SET next_value = " + beyond + behind);
        advance.bind(1, table);
        advance.bind(2, identity.column);
        advance.step();
    }
}

void IdentityColumns::catchUpWithOtherWriters()
{
    const qint64 version = pragmaValue(m_dataVersionStatement, "PRAGMA main.data_version");
    if (version == m_dataVersion)
        return;
    m_dataVersion = version;
    if (!identityTableExists())
        return;
    std::vector<QString> tables;
    SqliteStatement recorded(m_db, QByteArray("SELECT DISTINCT table_name FROM main.") + IdentityTrigger::identityTable);
    while (recorded.step())
        tables.push_back(recorded.text(0));
    for (const QString& table : tables)
        advancePastValues(table);
}

// Moves the table's identity rows, and any IDENTITY_INSERT hold, to the new name, then rewrites
// its triggers under that name.
void IdentityColumns::renameTable(const QString& table, const QString& newName)
{
    if (!identityTableExists())
        return;
    SqliteStatement rename(m_db, QByteArray("UPDATE main.") + IdentityTrigger::identityTable
                                     + " SET table_name = ?2 WHERE table_name = ?1 COLLATE NOCASE");
    rename.bind(1, table);
    rename.bind(2, newName);
    rename.step();
    if (m_identityInsertTable.compare(table, Qt::CaseInsensitive) == 0)
        m_identityInsertTable = newName;
    writeTrigger(newName);
}

// Table and column match without case through the identity table's NOCASE columns; the triggers
// are rewritten so they use the new column name.
void IdentityColumns::renameColumn(const QString& table, const QString& column, const QString& newName)
{
    if (!identityTableExists())
        return;
    SqliteStatement rename(m_db, QByteArray("UPDATE main.") + IdentityTrigger::identityTable
                                     + " SET column_name = ?3 WHERE table_name = ?1 AND column_name = ?2");
    rename.bind(1, table);
    rename.bind(2, column);
    rename.bind(3, newName);
    rename.step();
    writeTrigger(table);
}

// Adds the increment to next_value and returns the value before it, in one UPDATE with RETURNING;
// e.g. next 5 and increment 2 return 5 and leave 7. When the sum would no longer be an integer, or
// no row matches, drawLast decides.
qint64 IdentityColumns::draw(const QString& table, const QString& column)
{
    if (!m_drawStatement) {
        const QByteArray sql = QByteArray("UPDATE main.") + IdentityTrigger::identityTable
            + " SET next_value = next_value + increment WHERE table_name = ?1 AND column_name = ?2"
              " AND typeof(next_value + increment) = 'integer' RETURNING next_value - increment";
        if (sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &m_drawStatement,
                               nullptr) != SQLITE_OK)
            throw DalError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
    const QByteArray tableUtf8 = table.toUtf8();
    const QByteArray columnUtf8 = column.toUtf8();
    // SQLITE_STATIC works because the UTF-8 buffers outlive the step and the bindings are cleared
    // before they go.
    sqlite3_bind_text(m_drawStatement, 1, tableUtf8.constData(), int(tableUtf8.size()), SQLITE_STATIC);
    sqlite3_bind_text(m_drawStatement, 2, columnUtf8.constData(), int(columnUtf8.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(m_drawStatement);
    const bool found = rc == SQLITE_ROW;
    const qint64 value = found ? sqlite3_column_int64(m_drawStatement, 0) : 0;
    // Reset and clear run before any throw, so the persistent statement is ready for the next
    // draw.
    sqlite3_reset(m_drawStatement);
    sqlite3_clear_bindings(m_drawStatement);
    if (!found && rc != SQLITE_DONE)
        throw DalError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    return found ? value : drawLast(table, column);
}

// The draw after which the next value would leave the bigint range: the next
// value is drawn, and the column is used up (its next value becomes a real
// number out of the range, which the draw refuses from then on).
qint64 IdentityColumns::drawLast(const QString& table, const QString& column)
{
    const QByteArray where = " WHERE table_name = ?1 AND column_name = ?2";
    SqliteStatement current(m_db, QByteArray("SELECT next_value, typeof(next_value) FROM main.") + IdentityTrigger::identityTable + where);
    current.bind(1, table);
    current.bind(2, column);
    // No row at all means the column has no recorded identity.
    if (!current.step())
        throw DalError(QStringLiteral("No identity is recorded for column %1 of table %2.").arg(column, table));
    // A real next value is what an earlier drawLast leaves, so the column is used up and the
    // overflow error is raised.
    if (current.text(1) != QLatin1String("integer"))
        throw DalError(QStringLiteral("Arithmetic overflow error converting IDENTITY to data type bigint."));
    const qint64 value = current.integer(0);
    // The sign follows the increment; draw and advancePastValues both need an integer next value,
    // so they leave a used-up column alone.
    SqliteStatement useUp(m_db, QByteArray("UPDATE main.") + IdentityTrigger::identityTable
                                    + " SET next_value = CASE WHEN increment < 0 THEN -1.8446744073709552e19"
                                      " ELSE 1.8446744073709552e19 END" + where);
    useUp.bind(1, table);
    useUp.bind(2, column);
    useUp.step();
    return value;
}

// tessaly_next_identity(table, column) draws a value and keeps it with its table, so the update
// hook can credit it to the insert that follows into that table; a DalError becomes the function's
// SQL error.
void IdentityColumns::nextIdentityFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    auto* self = static_cast<IdentityColumns*>(sqlite3_user_data(context));
    const QString table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    const QString column = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])));
    try {
        self->m_pendingValue = self->draw(table, column);
        self->m_pendingTable = table;
        sqlite3_result_int64(context, self->m_pendingValue);
    } catch (const DalError& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

// tessaly_identity() gives the last identity inserted on this connection, or NULL when there is
// none.
void IdentityColumns::lastIdentityFunction(sqlite3_context* context, int, sqlite3_value**)
{
    auto* self = static_cast<IdentityColumns*>(sqlite3_user_data(context));
    try {
        const QVariant value = self->lastIdentity();
        if (value.isValid())
            sqlite3_result_int64(context, value.toLongLong());
        else
            sqlite3_result_null(context);
    } catch (const DalError& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

// Called for each row SQLite changes: changes in main other than deletes go to row versions, and
// inserts into tables not named sqlite_ and not the identity table become the last insert.
void IdentityColumns::updateHook(void* self, int operation, const char* database, const char* table, long long rowid)
{
    auto* identities = static_cast<IdentityColumns*>(self);
    if (std::strcmp(database, "main") != 0)
        return;
    if (operation != SQLITE_DELETE)
        identities->m_rowVersions.noteChange(table, rowid);
    if (operation != SQLITE_INSERT)
        return;
    Snapshot& last = identities->m_last;
    // last.table only ever holds a user table: a row of the same table needs no more checks.
    const std::size_t length = std::strlen(table);
    if (std::size_t(last.table.size()) != length || std::memcmp(last.table.constData(), table, length) != 0) {
        if (qstrnicmp(table, "sqlite_", 7) == 0 || qstricmp(table, IdentityTrigger::identityTable) == 0)
            return;
        last.table = QByteArray(table, qsizetype(length));
    }
    last.rowid = rowid;
    // A value just drawn for the same table is that insert's identity and needs no read of the
    // row.
    if (!identities->m_pendingTable.isEmpty()
        && identities->m_pendingTable.compare(QString::fromUtf8(table), Qt::CaseInsensitive) == 0) {
        last.value = identities->m_pendingValue;
        last.unsettled = false;
        identities->m_pendingTable.clear();
        return;
    }
    if (last.value.isValid())
        last.value = QVariant();
    // Otherwise the identity is read from the row only when lastIdentity asks for it.
    last.unsettled = true;
    // A value drawn for another table is dropped so it cannot be credited to a later insert.
    if (!identities->m_pendingTable.isEmpty())
        identities->m_pendingTable.clear();
}

// Resolves an unsettled insert once by reading its row, then keeps that answer for later calls.
QVariant IdentityColumns::lastIdentity()
{
    if (m_last.unsettled) {
        m_last.unsettled = false;
        m_last.value = identityOfRow(QString::fromUtf8(m_last.table), m_last.rowid);
    }
    return m_last.value;
}

// For a rowid-alias table, the rowid itself; otherwise the row's first declared identity column.
// Null when the table has neither or no rowid name, the row is gone, or the value is null.
QVariant IdentityColumns::identityOfRow(const QString& table, qint64 rowid)
{
    const TableShape& shape = knownShapeOf(table);
    if (!shape.rowidColumn.isEmpty())
        return rowid;
    if (shape.declaredColumns.isEmpty() || shape.rowidName.isEmpty())
        return {};
    const QByteArray sql = "SELECT " + SqlQuoting::name(shape.firstDeclaredColumn) + " FROM main."
        + SqlQuoting::name(table) + " WHERE " + shape.rowidName + " = ?1";
    // The statement names the table and column, so it is prepared again only when that SQL changes
    // and kept across calls for the same table.
    if (sql != m_identityReadSql) {
        sqlite3_finalize(m_identityRead);
        m_identityRead = nullptr;
        m_identityReadSql.clear();
        if (sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &m_identityRead, nullptr)
            != SQLITE_OK)
            throw DalError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        m_identityReadSql = sql;
    }
    sqlite3_bind_int64(m_identityRead, 1, rowid);
    // The guard resets the statement on every exit, a throw included, so it is ready for the next
    // row.
    const auto reset = qScopeGuard([this] { sqlite3_reset(m_identityRead); });
    const int rc = sqlite3_step(m_identityRead);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw DalError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    return rc == SQLITE_ROW && sqlite3_column_type(m_identityRead, 0) != SQLITE_NULL
        ? QVariant(qint64(sqlite3_column_int64(m_identityRead, 0)))
        : QVariant();
}

IdentityColumns::Snapshot IdentityColumns::snapshot() const
{
    return m_last;
}

// Restoring also drops any drawn value not yet credited, so it cannot attach to an insert made
// after the restore.
void IdentityColumns::restore(const Snapshot& snapshot)
{
    m_last = snapshot;
    m_pendingTable.clear();

}

} // namespace dal
