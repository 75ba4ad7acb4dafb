#pragma once

#include "dialect/CompactStatement.h"

#include <QString>

struct sqlite3;

namespace dal {

class IdentityColumns;

// Carries out the statements of the dialect that SQLite has no statement for,
// as procedures of several engine statements:
// - DROP INDEX table.index: the index must belong to the table;
// - SET IDENTITY_INSERT table ON|OFF (IdentityColumns);
// - ALTER TABLE ... ADD|DROP CONSTRAINT, ADD of a column SQLite cannot add
//   (IDENTITY, ...), ALTER COLUMN type, IDENTITY, SET DEFAULT, DROP DEFAULT:
//   a TableRebuild;
// - sp_rename of a table or a column, keeping its IDENTITY columns drawing.
// Failures raise DalError with a message for the user.
class CompactProcedures
{
public:
    CompactProcedures(sqlite3* db, IdentityColumns& identities);

    // Whether the statement rebuilds a table: it then runs in a transaction of
    // its own with foreign keys off (which SQLite cannot switch inside one),
    // checks the foreign keys before it commits and rolls back on any failure.
    // Otherwise it runs in the caller's transaction.
    static bool needsOwnTransaction(const CompactStatement& statement);
    // The statement's name for messages, e.g. "ALTER TABLE ... DROP CONSTRAINT".
    static QString describe(const CompactStatement& statement);

    void run(const CompactStatement& statement);

private:
    // The stored name of an index made by CREATE INDEX on the table; empty when there is none.
    QString storedIndexName(const QString& index, const QString& table);
    void dropIndex(const CompactStatement& statement);
    void alterTable(const CompactStatement& statement);
    void dropConstraint(const CompactStatement& statement);
    void addColumn(const CompactStatement& statement);
    // Gives the column the identity (seed, increment): a new seed for an
    // IDENTITY column, the next value drawn from it; for another column a
    // rebuild that makes it draw, continuing past the values it holds.
    void alterColumnIdentity(const CompactStatement& statement);
    void rename(const CompactStatement& statement);
    void checkForeignKeys();

    sqlite3* m_db;
    IdentityColumns& m_identities;
};

} // namespace dal
