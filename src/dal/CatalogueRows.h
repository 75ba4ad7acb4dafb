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
// virtual tables, nor the layer's identity table).
class CatalogueRows
{
public:
    using Row = std::vector<QVariant>;

    enum class View { Tables, Columns, Indexes };

    CatalogueRows(sqlite3* db, IdentityColumns& identities);

    // The column declarations of a view, for CREATE TABLE of its virtual table.
    static const char* declaration(View view);
    // Index of the TABLE_NAME column in the view.
    static int tableNameColumn(View view);
    // The view's rows, of one table when table is given.
    std::vector<Row> rows(View view, const std::optional<QString>& table);

private:
    std::vector<QString> userTables(const std::optional<QString>& table);
    void addColumns(const QString& table, std::vector<Row>& rows);
    void addIndexes(const QString& table, std::vector<Row>& rows);

    sqlite3* m_db;
    IdentityColumns& m_identities;
};

} // namespace dal
