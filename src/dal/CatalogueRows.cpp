#include "dal/CatalogueRows.h"

#include "dal/FieldKinds.h"
#include "dal/IdentityColumns.h"
#include "dal/SqliteStatement.h"

namespace dal {

namespace {

// TABLE_NAME is the third cell of every view's row, as tableStart builds it.
constexpr int tableNameIndex = 2;

QVariant textOrNull(const SqliteStatement& statement, int column)
{
    // Keeps SQL NULL as an invalid QVariant instead of reading it as empty text.
    return statement.isNull(column) ? QVariant() : QVariant(statement.text(column));
}

CatalogueRows::Row tableStart(const QString& table)
{
    return {QVariant(), QVariant(), table};
}

} // namespace

CatalogueRows::CatalogueRows(sqlite3* db, IdentityColumns& identities)
    : m_db(db)
    , m_identities(identities)
{
}

const char* CatalogueRows::declaration(View view)
{
    switch (view) {
    case View::Tables:
        return "TABLE_CATALOG nvarchar(128), TABLE_SCHEMA nvarchar(128), TABLE_NAME nvarchar(128),"
               " TABLE_TYPE nvarchar(128), DESCRIPTION nvarchar(255)";
    case View::Columns:
        return "TABLE_CATALOG nvarchar(128), TABLE_SCHEMA nvarchar(128), TABLE_NAME nvarchar(128),"
               " COLUMN_NAME nvarchar(128), ORDINAL_POSITION int, COLUMN_HASDEFAULT bit, COLUMN_DEFAULT ntext,"
               " IS_NULLABLE nvarchar(3), DATA_TYPE nvarchar(128), CHARACTER_MAXIMUM_LENGTH int,"
               " CHARACTER_OCTET_LENGTH int, NUMERIC_PRECISION smallint, NUMERIC_SCALE smallint,"
               " COLLATION_NAME nvarchar(128), AUTOINC_NEXT bigint, AUTOINC_SEED bigint, AUTOINC_INCREMENT bigint";
    case View::Indexes:
        return "TABLE_CATALOG nvarchar(128), TABLE_SCHEMA nvarchar(128), TABLE_NAME nvarchar(128),"
               " INDEX_NAME nvarchar(128), PRIMARY_KEY bit, \"UNIQUE\" bit, CLUSTERED bit, TYPE smallint,"
               " ORDINAL_POSITION int, COLUMN_NAME nvarchar(128), COLLATION smallint, NULLS int";
    }
    return "";
}

// Gives the same answer for every view, since all three start their rows with tableStart.
int CatalogueRows::tableNameColumn(View)
{
    return tableNameIndex;
}

std::vector<CatalogueRows::Row> CatalogueRows::rows(View view, const std::optional<QString>& table)
{
    std::vector<Row> result;
    for (const QString& name : userTables(table)) {
        switch (view) {
        case View::Tables: {
            Row row = tableStart(name);
            // Every listed table is an ordinary table, so TABLE_TYPE is always TABLE and
            // DESCRIPTION stays null.
            row.push_back(QStringLiteral("TABLE"));
            row.push_back(QVariant());
            result.push_back(std::move(row));
            break;
        }
        case View::Columns:
            addColumns(name, result);
            break;
        case View::Indexes:
            addIndexes(name, result);
            break;
        }
    }
    return result;
}

std::vector<QString> CatalogueRows::userTables(const std::optional<QString>& table)
{
    std::vector<QString> names;
    // The escaped underscore makes LIKE drop only names that start with the literal sqlite_; ?1
    // bound to NULL lists every table, and otherwise it matches one name without regard to letter
    // case.
    SqliteStatement tables(m_db, QByteArray("SELECT name FROM pragma_table_list WHERE schema = 'main' AND type = 'table'"
                                            " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name <> '")
                                     + IdentityColumns::tableName + "' AND (?1 IS NULL OR name = ?1 COLLATE NOCASE)");
    tables.bind(1, table ? QVariant(*table) : QVariant());
    while (tables.step())
        names.push_back(tables.text(0));
    return names;
}

void CatalogueRows::addColumns(const QString& table, std::vector<Row>& rows)
{
    const std::vector<IdentityColumns::Identity> identities = m_identities.identitiesOf(table);
    SqliteStatement columns(m_db, "SELECT cid, name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1, 'main')"
                                  " ORDER BY cid");
    columns.bind(1, table);
    while (columns.step()) {
        const QString name = columns.text(1);
        const QString declared = columns.text(2);
        const auto identity = std::find_if(identities.begin(), identities.end(), [&](const auto& candidate) {
            return candidate.column.compare(name, Qt::CaseInsensitive) == 0;
        });
        const bool isIdentity = identity != identities.end();
        const FieldKinds::CatalogueType type = FieldKinds::catalogueType(declared);
        // An identity column reports no default and is not nullable, whatever default and NOT NULL
        // flag the schema declares for it.
        const bool hasDefault = !isIdentity && !columns.isNull(4);
        const bool notNull = columns.integer(3) != 0 || isIdentity;
        Row row = tableStart(table);
        row.push_back(name);
        // cid counts from 0 and ORDINAL_POSITION from 1, so cid 0 becomes 1.
        row.push_back(columns.integer(0) + 1);
        row.push_back(hasDefault ? 1 : 0);
        row.push_back(hasDefault ? textOrNull(columns, 4) : QVariant());
        row.push_back(notNull ? QStringLiteral("NO") : QStringLiteral("YES"));
        row.push_back(type.dataType.isEmpty() ? QVariant() : QVariant(type.dataType));
        row.push_back(type.maximumLength);
        // CHARACTER_OCTET_LENGTH is twice the maximum length: a maximum length of 100 gives 200,
        // and no maximum length gives null.
        row.push_back(type.maximumLength.isValid() ? QVariant(type.maximumLength.toLongLong() * 2) : QVariant());
        row.push_back(type.numericPrecision);
        row.push_back(type.numericScale);
        row.push_back(QVariant());
        row.push_back(isIdentity ? QVariant(identity->next) : QVariant());
        row.push_back(isIdentity ? QVariant(identity->seed) : QVariant());
        row.push_back(isIdentity ? QVariant(identity->increment) : QVariant());
        rows.push_back(std::move(row));
    }
}

void CatalogueRows::addIndexes(const QString& table, std::vector<Row>& rows)
{
    // Each key column becomes one row: CLUSTERED 0, TYPE 1 and NULLS 1 are fixed, and COLLATION is
    // 2 for a descending key and 1 otherwise.
    const auto addKey = [&](const QString& index, bool primary, bool unique, int position, const QString& column,
                            bool descending) {
        Row row = tableStart(table);
        row.push_back(index);
        row.push_back(primary ? 1 : 0);
        row.push_back(unique ? 1 : 0);
        row.push_back(0);
        row.push_back(1);
        row.push_back(position);
        row.push_back(column);
        row.push_back(descending ? 2 : 1);
        row.push_back(1);
        rows.push_back(std::move(row));
    };
    // When IdentityColumns names a rowid column, a primary key row named PK_ plus the table name
    // comes first, at position 1, before the indexes SQLite lists.
    const QString rowidColumn = m_identities.rowidColumn(table);
    if (!rowidColumn.isEmpty())
        addKey(QStringLiteral("PK_") + table, true, true, 1, rowidColumn, false);
    SqliteStatement indexes(m_db, "SELECT name, \"unique\", origin FROM pragma_index_list(?1, 'main') ORDER BY name");
    indexes.bind(1, table);
    while (indexes.step()) {
        const QString index = indexes.text(0);
        const bool unique = indexes.integer(1) != 0;
        // Origin pk marks an index that SQLite made for a PRIMARY KEY constraint; any other origin
        // counts as not primary.
        const bool primary = indexes.text(2) == QLatin1String("pk");
        // key = 1 leaves out the auxiliary columns that index_xinfo also lists, such as the rowid;
        // seqno 0 becomes position 1.
        SqliteStatement keys(m_db, "SELECT seqno, name, \"desc\" FROM pragma_index_xinfo(?1, 'main') WHERE key = 1"
                                   " ORDER BY seqno");
        keys.bind(1, index);
        while (keys.step())
            addKey(index, primary, unique, int(keys.integer(0)) + 1, keys.text(1), keys.integer(2) != 0);
    }
}

} // namespace dal
