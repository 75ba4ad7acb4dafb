#pragma once

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

struct sqlite3;

namespace dal {

class IdentityColumns;

// The rows of the catalogue views, read from SQLite's schema of the main
// database: user tables only (ordinary tables; never SQLite's own, shadow or
// virtual tables, nor the layer's own tables, whose names start with __tessaly_).
class CatalogueRows
{
public:
    using Row = std::vector<QVariant>;

    enum class View
    {
        Tables,
        Columns,
        Indexes,
        TableConstraints,
        KeyColumnUsage,
        ReferentialConstraints,
        CheckConstraints,
        ProviderTypes
    };

    CatalogueRows(sqlite3* db, IdentityColumns& identities);

    // The column declarations of a view, for CREATE TABLE of its virtual table.
    static const char* declaration(View view);
    // Index of the view's column with the table name its rows are about; -1
    // for PROVIDER_TYPES, whose rows are about no table.
    static int tableNameColumn(View view);
    // The view's rows, of one table when table is given.
    std::vector<Row> rows(View view, const std::optional<QString>& table);

private:
    std::vector<QString> userTables(const std::optional<QString>& table);
    void addColumns(const QString& table, std::vector<Row>& rows);
    void addIndexes(const QString& table, std::vector<Row>& rows);
    static std::vector<Row> providerTypes();

    sqlite3* m_db;
    IdentityColumns& m_identities;
};

} // namespace dal
