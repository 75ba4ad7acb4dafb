#pragma once

#include "dialect/TableSchema.h"

struct sqlite3;

namespace dal {

// The declared column types of an open SQLite connection's main schema, for the
// dialect's translation.
class SqliteTableSchema : public TableSchema
{
public:
    explicit SqliteTableSchema(sqlite3* db) : m_db(db) {}

    std::vector<Column> columnsOf(const QString& table) override;
    QString declaredType(const QString& table, const QString& column) override;

private:
    sqlite3* m_db;
};

} // namespace dal
