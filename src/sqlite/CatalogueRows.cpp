/*
 * Produces, in memory, the rows of INFORMATION_SCHEMA-style catalogue views from SQLite's schema
 * of the main database. declaration gives each view's columns for its virtual table, and every row
 * built here must hold its values in exactly that order; tableNameColumn tells which of them names
 * the table. rows walks the tables userTables picks and passes each to addColumns, addIndexes or a
 * ConstraintRows for the constraint views, while PROVIDER_TYPES comes from a fixed list. The
 * sqlite3 handle and the IdentityColumns, held by pointer and reference, must outlive the object.
 */
#include "sqlite/CatalogueRows.h"

#include "dialect/StoredFunctions.h"
#include "engine/FieldKinds.h"
#include "sqlite/ConstraintRows.h"
#include "sqlite/IdentityColumns.h"
#include "sqlite/SqliteStatement.h"

namespace dal {

namespace {

// TABLE_NAME is third in the Tables, Columns and Indexes views, after the catalogue and schema
// columns.
constexpr int tableNameIndex = 2;

// Starts a row with a null catalogue and schema and the table name; callers append the rest in
// declaration order.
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
    case View::TableConstraints:
        return "CONSTRAINT_CATALOG nvarchar(128), CONSTRAINT_SCHEMA nvarchar(128), CONSTRAINT_NAME nvarchar(128),"
               " TABLE_CATALOG nvarchar(128), TABLE_SCHEMA nvarchar(128), TABLE_NAME nvarchar(128),"
               " CONSTRAINT_TYPE nvarchar(128), IS_DEFERRABLE nvarchar(3), INITIALLY_DEFERRED nvarchar(3)";
    case View::KeyColumnUsage:
        return "CONSTRAINT_CATALOG nvarchar(128), CONSTRAINT_SCHEMA nvarchar(128), CONSTRAINT_NAME nvarchar(128),"
               " TABLE_CATALOG nvarchar(128), TABLE_SCHEMA nvarchar(128), TABLE_NAME nvarchar(128),"
               " COLUMN_NAME nvarchar(128), ORDINAL_POSITION int";
    case View::ReferentialConstraints:
        return "CONSTRAINT_CATALOG nvarchar(128), CONSTRAINT_SCHEMA nvarchar(128), CONSTRAINT_NAME nvarchar(128),"
               " CONSTRAINT_TABLE_NAME nvarchar(128), UNIQUE_CONSTRAINT_CATALOG nvarchar(128),"
               " UNIQUE_CONSTRAINT_SCHEMA nvarchar(128), UNIQUE_CONSTRAINT_NAME nvarchar(128),"
               " UNIQUE_CONSTRAINT_TABLE_NAME nvarchar(128), MATCH_OPTION nvarchar(7), UPDATE_RULE nvarchar(11),"
               " DELETE_RULE nvarchar(11), DESCRIPTION nvarchar(255)";
    case View::CheckConstraints:
        return "CONSTRAINT_CATALOG nvarchar(128), CONSTRAINT_SCHEMA nvarchar(128), CONSTRAINT_NAME nvarchar(128),"
               " CONSTRAINT_TABLE_NAME nvarchar(128), CHECK_CLAUSE ntext";
    case View::ProviderTypes:
        return "TYPE_NAME nvarchar(128), DATA_TYPE smallint, COLUMN_SIZE int, LITERAL_PREFIX nvarchar(128),"
               " LITERAL_SUFFIX nvarchar(128), IS_NULLABLE bit, CASE_SENSITIVE bit, UNSIGNED_ATTRIBUTE bit,"
               " FIXED_PREC_SCALE bit, AUTO_UNIQUE_VALUE bit, IS_LONG bit, MINIMUM_SCALE smallint, MAXIMUM_SCALE smallint";
    }
    // Reached only for a value outside the enum.
    return "";
}

int CatalogueRows::tableNameColumn(View view)
{
    switch (view) {
    // Index 5 is TABLE_NAME, after the three constraint columns, TABLE_CATALOG and TABLE_SCHEMA;
    // index 3 below is CONSTRAINT_TABLE_NAME.
    case View::TableConstraints:
    case View::KeyColumnUsage:
        return 5;
    case View::ReferentialConstraints:
    case View::CheckConstraints:
        return 3;
    case View::ProviderTypes:
        return -1;
    default:
        return tableNameIndex;
    }
}

std::vector<CatalogueRows::Row> CatalogueRows::providerTypes()
{
    struct Type
    {
        const char* name;
        int dataType;
        qint64 size;
        const char* prefix;
        const char* suffix;
        bool fixedScale;
        bool isLong;
        bool unsignedType;
    };
    // The types of the engine with their OLE DB type numbers.
    static constexpr Type types[] = {
        {"bigint", 20, 19, nullptr, nullptr, true, false, false},
        {"binary", 128, 8000, "0x", nullptr, false, false, false},
        {"bit", 11, 1, nullptr, nullptr, true, false, false},
        {"datetime", 135, 23, "'", "'", false, false, false},
        {"float", 5, 15, nullptr, nullptr, false, false, false},
        {"image", 128, 1073741823, "0x", nullptr, false, true, false},
        {"int", 3, 10, nullptr, nullptr, true, false, false},
        {"money", 6, 19, "$", nullptr, true, false, false},
        {"nchar", 130, 4000, "N'", "'", false, false, false},
        {"ntext", 130, 536870911, "N'", "'", false, true, false},
        {"numeric", 131, 38, nullptr, nullptr, true, false, false},
        {"nvarchar", 130, 4000, "N'", "'", false, false, false},
        {"real", 4, 7, nullptr, nullptr, false, false, false},
        {"rowversion", 128, 8, "0x", nullptr, false, false, false},
        {"smallint", 2, 5, nullptr, nullptr, true, false, false},
        {"tinyint", 17, 3, nullptr, nullptr, true, false, true},
        {"uniqueidentifier", 72, 16, "'", "'", false, false, false},
        {"varbinary", 128, 8000, "0x", nullptr, false, false, false},
    };
    // Null prefix or suffix pointers become SQL NULL rather than empty text.
    const auto textOrNull = [](const char* text) { return text ? QVariant(QString::fromLatin1(text)) : QVariant(); };
    std::vector<Row> rows;
    for (const Type& type : types) {
        // 130 is the number the list gives nchar, ntext and nvarchar, and 131 that of numeric;
        // only those three are marked case-sensitive, and only numeric gets a scale range, 0 to
        // 38.
        const bool isText = type.dataType == 130;
        const bool numeric = type.dataType == 131;
        // Values follow the declaration: every type is nullable and none auto-unique; e.g. tinyint
        // has UNSIGNED_ATTRIBUTE 1 and FIXED_PREC_SCALE 1, image has IS_LONG 1.
        rows.push_back({QString::fromLatin1(type.name), type.dataType, type.size, textOrNull(type.prefix),
                        textOrNull(type.suffix), 1, isText ? 1 : 0, type.unsignedType ? 1 : 0, type.fixedScale ? 1 : 0,
                        0, type.isLong ? 1 : 0, numeric ? QVariant(0) : QVariant(), numeric ? QVariant(38) : QVariant()});
    }
    return rows;
}

std::vector<CatalogueRows::Row> CatalogueRows::rows(View view, const std::optional<QString>& table)
{
    // Served before the table loop, which would otherwise give one copy per table, or none in a
    // database without tables.
    if (view == View::ProviderTypes)
        return providerTypes();
    std::vector<Row> result;
    // One ConstraintRows serves the whole call, shared by every table.
    ConstraintRows constraints(m_db);
    // A given name that matches no user table gives an empty result.
    for (const QString& name : userTables(table)) {
        switch (view) {
        case View::Tables: {
            Row row = tableStart(name);
            // TABLE_TYPE is always TABLE since only ordinary tables are listed; DESCRIPTION stays
            // null.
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
        case View::TableConstraints:
            constraints.addTableConstraints(name, result);
            break;
        case View::KeyColumnUsage:
            constraints.addKeyColumnUsage(name, result);
            break;
        case View::ReferentialConstraints:
            constraints.addReferentialConstraints(name, result);
            break;
        case View::CheckConstraints:
            constraints.addCheckConstraints(name, result);
            break;
        case View::ProviderTypes:
            break;
        }
    }
    return result;
}

std::vector<QString> CatalogueRows::userTables(const std::optional<QString>& table)
{
    std::vector<QString> names;
    // A NULL ?1 lists every user table; the LIKE patterns escape their underscores, since a bare _
    // would match any character, and drop names starting with sqlite_ or __tessaly_.
    SqliteStatement tables(m_db, QByteArray("SELECT name FROM pragma_table_list WHERE schema = 'main' AND type = 'table'"
                                            " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name NOT LIKE '\\_\\_tessaly\\_%' ESCAPE '\\'"
                                            " AND (?1 IS NULL OR name = ?1 COLLATE NOCASE)"));
    tables.bind(1, table ? QVariant(*table) : QVariant());
    // Names come back in the order SQLite lists them; no ORDER BY is applied.
    while (tables.step())
        names.push_back(tables.text(0));
    return names;
}

void CatalogueRows::addColumns(const QString& table, std::vector<Row>& rows)
{
    // Identity settings come from IdentityColumns and are matched to columns by name without
    // regard to case.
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
        // An identity column reports no default and is never nullable, whatever SQLite's stored
        // default and NOT NULL say.
        const bool hasDefault = !isIdentity && !columns.isNull(4);
        const bool notNull = columns.integer(3) != 0 || isIdentity;
        Row row = tableStart(table);
        row.push_back(name);
        // cid counts from 0, ORDINAL_POSITION from 1.
        row.push_back(columns.integer(0) + 1);
        row.push_back(hasDefault ? 1 : 0);
        // The stored default text goes through StoredFunctions::written before it is shown.
        row.push_back(hasDefault ? QVariant(StoredFunctions::written(columns.text(4))) : QVariant());
        row.push_back(notNull ? QStringLiteral("NO") : QStringLiteral("YES"));
        row.push_back(type.dataType.isEmpty() ? QVariant() : QVariant(type.dataType));
        row.push_back(type.maximumLength);
        // CHARACTER_OCTET_LENGTH is two bytes per character: a maximum length of 100 gives 200,
        // and no length gives null.
        row.push_back(type.maximumLength.isValid() ? QVariant(type.maximumLength.toLongLong() * 2) : QVariant());
        row.push_back(type.numericPrecision);
        row.push_back(type.numericScale);
        // COLLATION_NAME stays null; the three identity values follow, null for ordinary columns.
        row.push_back(QVariant());
        row.push_back(isIdentity ? QVariant(identity->next) : QVariant());
        row.push_back(isIdentity ? QVariant(identity->seed) : QVariant());
        row.push_back(isIdentity ? QVariant(identity->increment) : QVariant());
        rows.push_back(std::move(row));
    }
}

void CatalogueRows::addIndexes(const QString& table, std::vector<Row>& rows)
{
    // Appends one INDEXES row per key column: CLUSTERED 0, TYPE 1, COLLATION 2 for a descending
    // column and 1 otherwise, NULLS 1.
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
    ConstraintRows constraints(m_db);
    // When IdentityColumns names a rowid column, a one-column primary key is reported for it
    // before SQLite's indexes, its name asked for with PK_ plus the table name and origin pk.
    const QString rowidColumn = m_identities.rowidColumn(table);
    if (!rowidColumn.isEmpty())
        addKey(constraints.indexName(table, QStringLiteral("PK_") + table, QStringLiteral("pk"), {rowidColumn}), true, true, 1, rowidColumn, false);
    // Sorting by name keeps the index order the same from call to call.
    SqliteStatement indexes(m_db, "SELECT name, \"unique\", origin FROM pragma_index_list(?1, 'main') ORDER BY name");
    indexes.bind(1, table);
    while (indexes.step()) {
        const QString index = indexes.text(0);
        const bool unique = indexes.integer(1) != 0;
        const QString origin = indexes.text(2);
        std::vector<std::pair<QString, bool>> keys;
        // key = 1 keeps only the index's key columns, leaving out the auxiliary ones xinfo adds;
        // seqno gives the key order.
        SqliteStatement keyColumns(m_db, "SELECT name, \"desc\" FROM pragma_index_xinfo(?1, 'main') WHERE key = 1"
                                         " ORDER BY seqno");
        keyColumns.bind(1, index);
        while (keyColumns.step())
            keys.emplace_back(keyColumns.text(0), keyColumns.integer(1) != 0);
        std::vector<QString> names;
        for (const auto& key : keys)
            names.push_back(key.first);
        // ConstraintRows picks the name shown for the index from its SQLite name, origin and key
        // columns.
        const QString shown = constraints.indexName(table, index, origin, names);
        for (std::size_t i = 0; i < keys.size(); ++i)
            addKey(shown, origin == QLatin1String("pk"), unique, int(i) + 1, keys[i].first, keys[i].second);
    }
}

} // namespace dal
