#pragma once

#include "dialect/CommandText.h"
#include "sqlite/IdentityTrigger.h"
#include "sqlite/RowVersions.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_context;
struct sqlite3_value;

namespace dal {

// The identity columns of one connection's database.
//
// An IDENTITY(seed, increment) column is stored as a plain column without NOT
// NULL (the catalogue still reports it as NOT NULL), with one row per column in
// the table __tessaly_identity (table_name, column_name, seed, increment,
// next_value) and the table's IdentityTrigger, which draws the values after each
// insert. Both are plain SQL and hidden from the catalogue: nothing in the
// stored schema needs a function of this layer, and any SQLite tool inserting
// into the table draws the same values. Files of an earlier form keep a column
// DEFAULT calling tessaly_next_identity('table', 'column'), which stays
// registered and draws from the same rows.
//
// SQLite's own INTEGER PRIMARY KEY (rowid) columns count as identity columns
// with seed 1 and increment 1. @@IDENTITY (tessaly_identity()) gives the last
// identity value inserted on the connection: the value drawn for the last row
// inserted, or the rowid of a row inserted into a table with an INTEGER
// PRIMARY KEY; null after an insert into a table without identity.
class IdentityColumns
{
public:
    struct Identity
    {
        QString column;
        qint64 seed = 1;
        qint64 increment = 1;
        qint64 next = 1;
    };

    explicit IdentityColumns(sqlite3* db);
    ~IdentityColumns();
    IdentityColumns(const IdentityColumns&) = delete;
    IdentityColumns& operator=(const IdentityColumns&) = delete;

    // Registers the two SQL functions and the update hook on the connection.
    void install();

    // Before a writing statement: takes note of a changed schema, for the
    // identity columns and the rowversion columns, and of values other
    // connections inserted into identity columns.
    void beforeWrite();
    // The rowversion columns, told of every row written through the update hook.
    RowVersions& rowVersions() { return m_rowVersions; }

    // Before a CREATE TABLE with identity columns runs: makes sure the identity
    // table exists and notes which of the tables exist already.
    void prepareCreate(const std::vector<IdentityDefinition>& definitions);
    // After it ran without error: records the columns of tables that are new
    // and writes their triggers.
    void finishCreate(const std::vector<IdentityDefinition>& definitions);
    // Records (or replaces) the identity of one column, drawing next from next.
    void record(const IdentityDefinition& definition, qint64 next);
    // Makes the table's identity trigger again from the identity rows of its
    // columns (none when it has no such column). DalError for a table without rowid.
    void writeTrigger(const QString& table);
    // Gives the rows whose recorded IDENTITY column is NULL drawn values, in
    // rowid order, as a column added to a table with rows needs. After
    // writeTrigger(), which refuses a table without rowid.
    void numberRows(const IdentityDefinition& definition);
    // After a writing statement that was not an INSERT: when the schema
    // changed, forgets the identity rows of tables that no longer exist.
    void afterWrite();

    // The identity columns of a table of the main database, in column order.
    std::vector<Identity> identitiesOf(const QString& table);
    // The INTEGER PRIMARY KEY column (rowid alias) of a main-database table;
    // empty when it has none.
    QString rowidColumn(const QString& table);
    // Whether that column of a main-database table is an identity column.
    bool isIdentity(const QString& table, const QString& column);

    // SET IDENTITY_INSERT table ON|OFF. One table of the connection at a time
    // may take explicit values for its IDENTITY columns; the table must have one.
    void setIdentityInsert(const QString& table, bool on);
    bool identityInsertIsOn(const QString& table) const
    {
        return !m_identityInsertTable.isEmpty() && m_identityInsertTable.compare(table, Qt::CaseInsensitive) == 0;
    }
    // Whether the table has IDENTITY columns of this layer (not a rowid alias),
    // as the schema stood at the last beforeWrite().
    bool hasDeclaredIdentity(const QString& table);
    // Before an INSERT into table naming columns (empty: no column list).
    // Refuses an explicit value for an IDENTITY column unless IDENTITY_INSERT
    // is on for the table. Returns the column list to insert into when the
    // statement has none: every column but the IDENTITY ones (empty when the
    // table has none, or when IDENTITY_INSERT is on for it).
    std::vector<QString> prepareInsert(const QString& table, const std::vector<QString>& columns);
    // After an INSERT into a table with IDENTITY columns: reads @@IDENTITY
    // while the inserted row is as the statement left it.
    void settleLastIdentity() { lastIdentity(); }
    // After an INSERT that gave IDENTITY columns explicit values:
    // the next value moves past the largest value the column holds (the
    // smallest, for a negative increment), so that no drawn value meets an
    // inserted one.
    void finishInsert(const QString& table);
    // Keeps the identity rows with a table or column that is renamed.
    void renameTable(const QString& table, const QString& newName);
    void renameColumn(const QString& table, const QString& column, const QString& newName);

    // The connection's @@IDENTITY, kept across a failing statement by the caller.
    QVariant lastIdentity();
    struct Snapshot
    {
        QVariant value;
        QByteArray table;
        qint64 rowid = 0;
        bool unsettled = false; // value is still to be read from the row
    };
    Snapshot snapshot() const;
    void restore(const Snapshot& snapshot);

private:
    struct TableShape
    {
        QString rowidColumn;                 // empty when the table has no rowid alias
        QList<QString> declaredColumns;      // lower-case names of IDENTITY columns
        std::vector<QString> otherColumns;   // the columns that are not IDENTITY columns, in order
        QString firstDeclaredColumn;         // the first IDENTITY column, the one @@IDENTITY reports
        QByteArray rowidName;                // with IDENTITY columns: rowidName() of the table
    };

    static void nextIdentityFunction(sqlite3_context* context, int argc, sqlite3_value** argv);
    static void lastIdentityFunction(sqlite3_context* context, int argc, sqlite3_value** argv);
    static void updateHook(void* self, int operation, const char* database, const char* table, long long rowid);

    // Draws the column's next value; DalError past the bigint range.
    qint64 draw(const QString& table, const QString& column);
    // The IDENTITY columns the table's trigger draws: those without the column
    // default of the earlier form, in column order.
    std::vector<IdentityTrigger::Column> triggerColumns(const QString& table);
    qint64 drawLast(const QString& table, const QString& column);
    const TableShape& shapeOf(const QString& table);
    // The shape as the schema stood when it was last looked at.
    const TableShape& knownShapeOf(const QString& table);
    // The value SQLite gives the next row of a table with a rowid alias.
    qint64 nextRowid(const QString& table);
    // The identity value of an inserted row: its rowid alias, or its first IDENTITY column.
    QVariant identityOfRow(const QString& table, qint64 rowid);
    // A name of the rowid that no column of the table hides; empty when the
    // table has no rowid or its columns hide every name of it.
    QByteArray rowidName(const QString& table);
    // IDENTITY columns of the table by lower-case name, with their current next value.
    QHash<QString, Identity> declaredIdentities(const QString& table);
    bool identityTableExists();
    qint64 schemaVersion();
    // The value of a one-value PRAGMA, through a statement kept prepared.
    qint64 pragmaValue(sqlite3_stmt*& statement, const char* pragma);
    // Moves each IDENTITY column's next value past the values the column holds.
    void advancePastValues(const QString& table);
    // A table renamed by SQLite's own ALTER TABLE ... RENAME (another tool's, or a script's)
    // keeps its identity trigger, named after the old name, and the identity rows of the old
    // name: its identity moves to the new name, which frees the old name for a new table.
    void adoptRenamedTables();
    // The identity trigger does not move next_value past a value another tool
    // inserted: after the database changed on another connection (and at the
    // first write of this one), every identity catches up with its column.
    void catchUpWithOtherWriters();
    // The schema version, forgetting the table shapes when it changed.
    qint64 currentSchema();

    sqlite3* m_db;
    sqlite3_stmt* m_drawStatement = nullptr;
    sqlite3_stmt* m_versionStatement = nullptr;
    // The last read of an identity value by rowid, and its SQL: a script
    // inserts into one table many times in a row.
    sqlite3_stmt* m_identityRead = nullptr;
    QByteArray m_identityReadSql;
    sqlite3_stmt* m_dataVersionStatement = nullptr;
    qint64 m_dataVersion = -1;
    QString m_identityInsertTable; // the table with IDENTITY_INSERT on; empty for none
    RowVersions m_rowVersions;
    QHash<QString, TableShape> m_shapes; // lower-case table name → shape
    QString m_lastShapeTable;            // the name shapeOf() was last asked for, as given
    // Its shape in m_shapes. Every insertion into m_shapes (which may move the
    // values) and every clearing sets it again.
    const TableShape* m_lastShape = nullptr;
    qint64 m_shapesVersion = -1;
    QList<QString> m_existingBeforeCreate;
    // @@IDENTITY state: a drawn value waiting for its row, and the last insert.
    QString m_pendingTable;
    qint64 m_pendingValue = 0;
    Snapshot m_last;
};

} // namespace dal
