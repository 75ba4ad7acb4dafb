#pragma once

#include "dialect/TableDefinition.h"

#include <QString>

struct sqlite3;

namespace dal {

// Changes a table in the way SQLite documents for the ALTER TABLE forms it
// lacks: a new table is made from the changed definition, the rows of the
// columns both have are copied, the old table is dropped, the new one takes its
// name, and its indexes, triggers and the views of the database are made again.
//
// Runs inside a transaction the caller opened with foreign keys off (dropping
// the old table must not fire their actions); the caller checks the foreign
// keys before it commits and rolls back on any failure, which leaves the file
// as it was. Every name the rebuild puts into SQL is quoted.
class TableRebuild
{
public:
    // Reads the stored definition of table; DalError when there is no such table.
    TableRebuild(sqlite3* db, const QString& table);

    // The table's name as stored.
    const QString& name() const { return m_name; }
    TableDefinition& definition() { return m_definition; }
    // Whether definition() differs from what is stored.
    bool changed() const;
    void run();

private:
    struct SchemaObject
    {
        QString name;
        QByteArray sql;
    };

    std::vector<QString> storedColumns() const;

    sqlite3* m_db;
    QString m_name;
    QByteArray m_storedSql;
    TableDefinition m_definition;
};

} // namespace dal
