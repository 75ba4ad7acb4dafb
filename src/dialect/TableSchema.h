#pragma once

#include <QString>

#include <vector>

namespace dal {

// What the dialect's translation asks of the database it translates for: the declared
// types of the columns of the main schema's tables. The engine answers; the dialect never
// calls the engine otherwise.
class TableSchema
{
public:
    struct Column
    {
        QString name;
        QString declared; // the declared type; empty when there is none
    };

    virtual ~TableSchema() = default;
    // The table's columns in their order; empty when there is no such table.
    virtual std::vector<Column> columnsOf(const QString& table) = 0;
    // The declared type of the table's column (names in any case): empty when it declares
    // none, null when there is no such column.
    virtual QString declaredType(const QString& table, const QString& column) = 0;
};

} // namespace dal
