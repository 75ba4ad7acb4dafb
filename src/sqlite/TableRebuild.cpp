/*
 * Rebuilds one table of the main schema from an edited definition. The constructor reads the
 * stored CREATE TABLE text and stored name; the caller edits definition(), and changed() compares
 * it with the stored text. run() saves the table's index and trigger SQL and all view SQL, drops
 * the views, builds the new table under a working name, copies the shared columns, swaps the
 * tables, and replays the saved SQL.
 */
#include "sqlite/TableRebuild.h"

#include "dialect/CommandText.h"
#include "dialect/SqlQuoting.h"
#include "engine/DalError.h"
#include "sqlite/SqliteStatement.h"

namespace dal {

namespace {

constexpr const char* rebuildName = "__tessaly_rebuild";

// The name matches without regard to case; storedName receives the stored spelling, which the
// rebuild then uses in all the SQL it writes.
QByteArray storedSqlOf(sqlite3* db, const QString& table, QString& storedName)
{
    SqliteStatement find(db, "SELECT name, sql FROM main.sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    find.bind(1, table);
    if (!find.step())
        throw DalError(QStringLiteral("The specified table does not exist. [ %1 ]").arg(table));
    storedName = find.text(0);
    return find.text(1).toUtf8();
}

QByteArray joinedNames(const std::vector<QString>& names)
{
    QByteArray list;
    // Only the first name goes in without a comma, so {a, b} gives the quoted a, then ", " and the
    // quoted b; no names give an empty list.
    for (const QString& name : names)
        list += (list.isEmpty() ? "" : ", ") + SqlQuoting::name(name);
    return list;
}

// PRAGMA legacy_alter_table on for a scope: renaming the new table must not
// look into views and triggers that name the old one.
class LegacyAlterTable
{
public:
    explicit LegacyAlterTable(sqlite3* db)
        : m_db(db)
    {
        SqliteStatement::run(m_db, "PRAGMA legacy_alter_table = ON");
    }
    ~LegacyAlterTable()
    {
        // This destructor may run while an error from the rename is unwinding, and an exception
        // leaving it then would end the program, so none may escape.
        try {
            SqliteStatement::run(m_db, "PRAGMA legacy_alter_table = OFF");
        } catch (const DalError&) {
            // The pragma only sets a flag of the connection; it does not fail on an open one.
        }
    }
    LegacyAlterTable(const LegacyAlterTable&) = delete;
    LegacyAlterTable& operator=(const LegacyAlterTable&) = delete;

private:
    sqlite3* m_db;
};

} // namespace

// m_name is declared before m_storedSql, so it already exists when storedSqlOf writes the stored
// name into it; m_definition is declared after m_storedSql and so parses the text just read.
TableRebuild::TableRebuild(sqlite3* db, const QString& table)
    : m_db(db)
    , m_storedSql(storedSqlOf(db, table, m_name))
    , m_definition(m_storedSql)
{
}

bool TableRebuild::changed() const
{
    // Both sides are written under the same name "x", so only the definitions are compared, not
    // the table names.
    return TableDefinition(m_storedSql).sql("x") != m_definition.sql("x");
}

std::vector<QString> TableRebuild::storedColumns() const
{
    std::vector<QString> columns;
    // Ordered by cid, the stored columns come in their declared order.
    SqliteStatement info(m_db, "SELECT name FROM pragma_table_info(?1, 'main') ORDER BY cid");
    info.bind(1, m_name);
    while (info.step())
        columns.push_back(info.text(0));
    return columns;
}

void TableRebuild::run()
{
    std::vector<SchemaObject> dependents;
    // Indexes and triggers go with the dropped table, so their SQL is saved first; rows with NULL
    // sql, the automatic indexes, are left out. Ordering by type puts indexes before triggers.
    SqliteStatement own(m_db, "SELECT name, sql FROM main.sqlite_schema WHERE tbl_name = ?1 COLLATE NOCASE"
                              " AND type IN ('index', 'trigger') AND sql IS NOT NULL ORDER BY type, rowid");
    own.bind(1, m_name);
    while (own.step())
        dependents.push_back({own.text(0), own.text(1).toUtf8()});
    std::vector<SchemaObject> views;
    SqliteStatement allViews(m_db, "SELECT name, sql FROM main.sqlite_schema WHERE type = 'view' ORDER BY rowid");
    while (allViews.step())
        views.push_back({allViews.text(0), allViews.text(1).toUtf8()});

    for (const SchemaObject& view : views)
        SqliteStatement::run(m_db, "DROP VIEW main." + SqlQuoting::name(view.name));
    const CommandText created(m_definition.sql("main." + SqlQuoting::name(QString::fromLatin1(rebuildName))), 1);
    SqliteStatement(m_db, created.sql()).step();

    // Only stored columns that the new definition still has are copied; stored (a, b, c) with a
    // definition of (a, c, d) copies a and c, and d starts out empty or with its default.
    std::vector<QString> kept;
    for (const QString& column : storedColumns()) {
        if (m_definition.columnIndex(column) >= 0)
            kept.push_back(column);
    }
    const QByteArray columns = joinedNames(kept);
    SqliteStatement::run(m_db, "INSERT INTO main." + SqlQuoting::name(QString::fromLatin1(rebuildName)) + " ("
                                   + columns + ") SELECT " + columns + " FROM main." + SqlQuoting::name(m_name));
    SqliteStatement::run(m_db, "DROP TABLE main." + SqlQuoting::name(m_name));
    {
        const LegacyAlterTable legacy(m_db);
        SqliteStatement::run(m_db, "ALTER TABLE main." + SqlQuoting::name(QString::fromLatin1(rebuildName))
                                       + " RENAME TO " + SqlQuoting::name(m_name));
    }
    // The saved SQL names the table by its stored name, which the new table now has.
    for (const SchemaObject& dependent : dependents)
        SqliteStatement(m_db, dependent.sql).step();
    for (const SchemaObject& view : views)
        SqliteStatement(m_db, view.sql).step();
    // Reading the stored text again makes changed() compare against the rebuilt table.
    m_storedSql = storedSqlOf(m_db, m_name, m_name);
}

} // namespace dal
