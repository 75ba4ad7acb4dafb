/*
 * Carries out the dialect statements that SQLite has no statement for, choosing the procedure by
 * the statement's form. DROP INDEX and SET IDENTITY_INSERT run in the caller's transaction. A
 * rename or an ALTER TABLE runs inside a RebuildTransaction, which turns foreign keys off, then
 * has its foreign keys checked before it commits. Most ALTER TABLE forms edit the TableDefinition
 * of a TableRebuild and then call its run(). IDENTITY changes are recorded in IdentityColumns,
 * which also writes the table's trigger. Any failure throws DalError, and the transaction's
 * destructor then rolls back.
 */
#include "sqlite/CompactProcedures.h"

#include "dialect/CommandText.h"
#include "dialect/SqlQuoting.h"
#include "engine/DalError.h"
#include "sqlite/IdentityColumns.h"
#include "sqlite/SqliteStatement.h"
#include "sqlite/SqliteTableSchema.h"
#include "sqlite/TableRebuild.h"

#include <sqlite3.h>

namespace dal {

namespace {

using Form = CompactStatement::Form;

// A transaction with foreign keys off for its scope: rolled back unless
// commit() was reached; foreign keys are restored to what they were.
class RebuildTransaction
{
public:
    explicit RebuildTransaction(sqlite3* db)
        : m_db(db)
    {
        SqliteStatement keys(db, "PRAGMA foreign_keys");
        m_foreignKeys = keys.step() && keys.integer(0) != 0;
        SqliteStatement::run(db, "PRAGMA foreign_keys = OFF");
        // A constructor that throws never reaches the destructor, so the foreign-key setting is
        // restored here before rethrowing.
        try {
            SqliteStatement::run(db, "BEGIN");
        } catch (const DalError&) {
            restoreForeignKeys();
            throw;
        }
    }
    ~RebuildTransaction()
    {
        // sqlite3_get_autocommit is nonzero when no transaction is open, so ROLLBACK is issued
        // only while the transaction is still in progress.
        if (!m_committed && !sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        restoreForeignKeys();
    }
    RebuildTransaction(const RebuildTransaction&) = delete;
    RebuildTransaction& operator=(const RebuildTransaction&) = delete;

    void commit()
    {
        // m_committed is set only after COMMIT succeeds. A failing COMMIT therefore leaves it
        // false, and the destructor rolls back.
        SqliteStatement::run(m_db, "COMMIT");
        m_committed = true;
    }

private:
    // noexcept with its result ignored, because it runs in the destructor and in a catch handler.
    void restoreForeignKeys() noexcept
    {
        if (m_foreignKeys)
            sqlite3_exec(m_db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    }

    sqlite3* m_db;
    bool m_foreignKeys = false;
    bool m_committed = false;
};

} // namespace

CompactProcedures::CompactProcedures(sqlite3* db, IdentityColumns& identities)
    : m_db(db)
    , m_identities(identities)
{
}

// These two forms never rebuild a table. Every other form goes through a RebuildTransaction in
// run().
bool CompactProcedures::needsOwnTransaction(const CompactStatement& statement)
{
    return statement.form != Form::DropIndex && statement.form != Form::SetIdentityInsert;
}

QString CompactProcedures::describe(const CompactStatement& statement)
{
    switch (statement.form) {
    case Form::DropIndex: return QStringLiteral("DROP INDEX");
    case Form::SetIdentityInsert: return QStringLiteral("SET IDENTITY_INSERT");
    case Form::AddConstraint: return QStringLiteral("ALTER TABLE ... ADD CONSTRAINT");
    case Form::DropConstraint: return QStringLiteral("ALTER TABLE ... DROP CONSTRAINT");
    case Form::AlterColumnType: return QStringLiteral("ALTER TABLE ... ALTER COLUMN");
    case Form::AlterColumnIdentity: return QStringLiteral("ALTER TABLE ... ALTER COLUMN ... IDENTITY");
    case Form::AddColumn: return QStringLiteral("ALTER TABLE ... ADD");
    case Form::SetDefault: return QStringLiteral("ALTER TABLE ... ALTER COLUMN ... SET DEFAULT");
    case Form::DropDefault: return QStringLiteral("ALTER TABLE ... ALTER COLUMN ... DROP DEFAULT");
    case Form::Rename: return QStringLiteral("sp_rename");
    // Forms not listed get this generic text, which alterTable puts in front of " is not
    // supported."
    default: return QStringLiteral("The statement");
    }
}

void CompactProcedures::run(const CompactStatement& statement)
{
    switch (statement.form) {
    case Form::DropIndex:
        dropIndex(statement);
        return;
    case Form::SetIdentityInsert:
        m_identities.setIdentityInsert(statement.table, statement.on);
        return;
    // Each rebuilding branch does its work, checks foreign keys, then commits. A throw at any of
    // these steps leaves the transaction uncommitted, so the destructor rolls it back and restores
    // the foreign-key setting.
    case Form::Rename: {
        RebuildTransaction transaction(m_db);
        rename(statement);
        checkForeignKeys();
        transaction.commit();
        return;
    }
    default: {
        RebuildTransaction transaction(m_db);
        alterTable(statement);
        checkForeignKeys();
        transaction.commit();
        return;
    }
    }
}

QString CompactProcedures::storedIndexName(const QString& index, const QString& table)
{
    // Both names match case-insensitively. "sql IS NOT NULL" excludes the automatic indexes that
    // SQLite makes for PRIMARY KEY and UNIQUE constraints. The name as stored is returned so that
    // the DROP uses its exact spelling.
    SqliteStatement find(m_db, "SELECT name FROM main.sqlite_schema WHERE type = 'index' AND name = ?1 COLLATE NOCASE"
                               " AND tbl_name = ?2 COLLATE NOCASE AND sql IS NOT NULL");
    find.bind(1, index);
    find.bind(2, table);
    return find.step() ? find.text(0) : QString();
}

void CompactProcedures::dropIndex(const CompactStatement& statement)
{
    const QString index = storedIndexName(statement.name, statement.table);
    if (index.isEmpty())
        throw DalError(QStringLiteral("The specified index does not exist. [ %1.%2 ]").arg(statement.table, statement.name));
    SqliteStatement::run(m_db, "DROP INDEX main." + SqlQuoting::name(index));
}

void CompactProcedures::alterTable(const CompactStatement& statement)
{
    // These three forms have procedures of their own. The remaining forms share one TableRebuild
    // and differ only in how they edit the definition.
    if (statement.form == Form::DropConstraint) {
        dropConstraint(statement);
        return;
    }
    if (statement.form == Form::AlterColumnIdentity) {
        alterColumnIdentity(statement);
        return;
    }
    if (statement.form == Form::AddColumn) {
        addColumn(statement);
        return;
    }
    TableRebuild rebuild(m_db, statement.table);
    TableDefinition& definition = rebuild.definition();
    switch (statement.form) {
    case Form::AddConstraint:
        definition.addConstraint(statement.name, statement.clause);
        break;
    case Form::AlterColumnType:
        // The identity lookup uses rebuild.name() rather than the table name as written in the
        // statement.
        if (m_identities.isIdentity(rebuild.name(), statement.name))
            throw DalError(QStringLiteral("The type of an identity column cannot be changed. [ Column name = %1 ]").arg(statement.name));
        definition.setColumnType(statement.name, statement.clause);
        break;
    case Form::SetDefault:
    case Form::DropDefault:
        if (m_identities.isIdentity(rebuild.name(), statement.name))
            throw DalError(QStringLiteral("An identity column cannot have a default. [ Column name = %1 ]").arg(statement.name));
        // DROP DEFAULT passes an empty clause to setColumnDefault.
        definition.setColumnDefault(statement.name, statement.form == Form::SetDefault ? statement.clause : QByteArray());
        break;
    default:
        throw DalError(describe(statement) + QStringLiteral(" is not supported."));
    }
    rebuild.run();
}

void CompactProcedures::addColumn(const CompactStatement& statement)
{
    TableRebuild rebuild(m_db, statement.table);
    SqliteTableSchema schema(m_db);
    // The clause is wrapped in a one-column CREATE TABLE on the table's name, so CommandText and
    // TableDefinition parse it exactly as a column definition. CommandText also reports any
    // IDENTITY the clause declares.
    const CommandText column("CREATE TABLE " + SqlQuoting::name(rebuild.name()) + " (" + statement.clause + ")", 1, &schema);
    const TableDefinition parsed(column.sql());
    // A clause that parses to two columns, or to a table constraint, is rejected.
    if (parsed.items().size() != 1 || parsed.items().front().isConstraint)
        throw DalError(describe(statement) + QStringLiteral(" adds one column at a time."));
    rebuild.definition().addColumn(parsed.items().front().text);
    rebuild.run();
    // Identities are recorded only after the rebuild has run. Each one starts with its seed as the
    // next value, then gets its table's trigger written and numberRows called.
    for (const IdentityDefinition& identity : column.identities()) {
        m_identities.record(identity, identity.seed);
        m_identities.writeTrigger(identity.table);
        m_identities.numberRows(identity);
    }
}

void CompactProcedures::alterColumnIdentity(const CompactStatement& statement)
{
    TableRebuild rebuild(m_db, statement.table);
    const QString table = rebuild.name();
    // Names compare case-insensitively, and an empty rowidColumn means the table has no such
    // column.
    if (!m_identities.rowidColumn(table).isEmpty()
        && m_identities.rowidColumn(table).compare(statement.name, Qt::CaseInsensitive) == 0)
        throw DalError(describe(statement) + QStringLiteral(" is not supported for an INTEGER PRIMARY KEY column."));
    const int index = rebuild.definition().columnIndex(statement.name);
    if (index < 0)
        throw DalError(QStringLiteral("The column name is not valid. [ Column name = %1 ]").arg(statement.name));
    const QString column = rebuild.definition().items()[std::size_t(index)].name;
    IdentityDefinition identity{0, table, column, statement.seed, statement.increment};
    // A column that is already an identity only has its seed and increment recorded again, with
    // the seed as the next value; the table is not rebuilt.
    if (m_identities.isIdentity(table, column)) {
        m_identities.record(identity, statement.seed);
        return;
    }
    // The rebuild runs only when dropping NOT NULL actually changed the definition.
    rebuild.definition().dropNotNull(column);
    if (rebuild.changed())
        rebuild.run();
    // The next value continues past the values already held. With seed 1, increment 1 and a
    // maximum of 40, next = max(1, 41) = 41. With seed 0, increment -1 and a minimum of -5, next =
    // min(0, -6) = -6. In an empty or all-NULL column, next stays the seed.
    const QByteArray extreme = statement.increment > 0 ? "max" : "min";
    SqliteStatement last(m_db, "SELECT " + extreme + "(" + SqlQuoting::name(column) + ") FROM main."
                                   + SqlQuoting::name(table));
    qint64 next = statement.seed;
    if (last.step() && !last.isNull(0)) {
        const qint64 following = last.integer(0) + statement.increment;
        next = statement.increment > 0 ? std::max(next, following) : std::min(next, following);
    }
    m_identities.record(identity, next);
    m_identities.writeTrigger(table);
}

void CompactProcedures::dropConstraint(const CompactStatement& statement)
{
    // An index made by CREATE INDEX with this name is simply dropped. Otherwise the constraint is
    // removed from the definition, with PK_<table> passed as the name an unnamed primary key goes
    // by.
    const QString index = storedIndexName(statement.name, statement.table);
    if (!index.isEmpty()) {
        SqliteStatement::run(m_db, "DROP INDEX main." + SqlQuoting::name(index));
        return;
    }
    TableRebuild rebuild(m_db, statement.table);
    if (!rebuild.definition().dropConstraint(statement.name, QStringLiteral("PK_") + rebuild.name()))
        throw DalError(QStringLiteral("The constraint does not exist. [ %1 ]").arg(statement.name));
    rebuild.run();
}

void CompactProcedures::rename(const CompactStatement& statement)
{
    // Here statement.renamed is the old column name and statement.name the new one. The first
    // TableRebuild only supplies the stored table name. The second is opened after RENAME COLUMN,
    // so it reads the renamed definition when rewriting identity defaults that mention the old
    // name.
    if (statement.renamesColumn) {
        TableRebuild current(m_db, statement.table);
        SqliteStatement::run(m_db, "ALTER TABLE main." + SqlQuoting::name(current.name()) + " RENAME COLUMN "
                                       + SqlQuoting::name(statement.renamed) + " TO "
                                       + SqlQuoting::name(statement.name));
        m_identities.renameColumn(current.name(), statement.renamed, statement.name);
        TableRebuild rebuild(m_db, current.name());
        rebuild.definition().renameInIdentityDefaults(current.name(), statement.renamed, current.name(), statement.name);
        if (rebuild.changed())
            rebuild.run();
        return;
    }
    // The comparison is exact, so renaming to the same stored name does nothing, while a change of
    // letter case alone still runs.
    const QString table = TableRebuild(m_db, statement.table).name();
    if (table == statement.name)
        return;
    SqliteStatement::run(m_db, "ALTER TABLE main." + SqlQuoting::name(table) + " RENAME TO "
                                   + SqlQuoting::name(statement.name));
    m_identities.renameTable(table, statement.name);
    TableRebuild rebuild(m_db, statement.name);
    rebuild.definition().renameInIdentityDefaults(table, QString(), statement.name, QString());
    if (rebuild.changed())
        rebuild.run();
}

void CompactProcedures::checkForeignKeys()
{
    // foreign_key_check returns one row per violating row, with the table name first. Only the
    // first violation is reported.
    SqliteStatement check(m_db, "PRAGMA main.foreign_key_check");
    if (check.step())
        throw DalError(QStringLiteral("A foreign key value has no matching primary key value. [ Table = %1 ]").arg(check.text(0)));
}

} // namespace dal
