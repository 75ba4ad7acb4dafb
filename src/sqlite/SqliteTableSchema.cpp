/*
 * Reads the column names and declared types of tables in the main schema.
 */
#include "sqlite/SqliteTableSchema.h"

#include "sqlite/SqliteStatement.h"

#include <sqlite3.h>

namespace dal {

std::vector<TableSchema::Column> SqliteTableSchema::columnsOf(const QString& table)
{
    // Bound as a parameter, the name needs no quoting; an unknown table yields no rows and so an
    // empty vector.
    SqliteStatement info(m_db, "SELECT name, type FROM pragma_table_info(?1, 'main') ORDER BY cid");
    info.bind(1, table);
    std::vector<Column> columns;
    while (info.step())
        columns.push_back({info.text(0), info.text(1)});
    return columns;
}

QString SqliteTableSchema::declaredType(const QString& table, const QString& column)
{
    const char* declared = nullptr;
    const QByteArray tableName = table.toUtf8();
    const QByteArray columnName = column.toUtf8();
    if (sqlite3_table_column_metadata(m_db, "main", tableName.constData(), columnName.constData(), &declared, nullptr,
                                      nullptr, nullptr, nullptr)
        != SQLITE_OK)
        return {};
    // A null QString means there is no such table or column; an empty one means the column was
    // declared without a type.
    return declared ? QString::fromUtf8(declared) : QString(QLatin1String(""));
}

} // namespace dal
