/*
 * Serves the catalogue views as SQLite virtual tables of one module. Each table picks its view
 * from the name it was created under and declares that view's columns. bestIndex hands a
 * TABLE_NAME equality to the view, and filter builds every row of a scan at once through
 * CatalogueRows. The cursor then walks that vector. Rows are read afresh at each filter call, so a
 * scan sees the schema as it stands then.
 */
#include "sqlite/InformationSchema.h"

#include "engine/DalError.h"
#include "sqlite/CatalogueRows.h"
#include "sqlite/SqliteStatement.h"

#include <sqlite3.h>

#include <memory>

namespace dal {

namespace {

using View = CatalogueRows::View;

// The connection and identity columns CatalogueRows reads from; one per install(), shared by every
// table of the module as its aux pointer.
struct ModuleContext
{
    sqlite3* db;
    IdentityColumns* identities;
};

// SQLite hands the module pointers to base, and the casts back to CatalogueTable rely on base
// being the first member.
struct CatalogueTable
{
    sqlite3_vtab base{};
    ModuleContext* context = nullptr;
    View view = View::Tables;
};

// rows holds the whole result of the last filter call; position indexes the current row and also
// serves as its rowid.
struct CatalogueCursor
{
    sqlite3_vtab_cursor base{};
    std::vector<CatalogueRows::Row> rows;
    std::size_t position = 0;
};

// Compares without regard to case, so a table created as information_schema.tables finds its view
// too.
std::optional<View> viewNamed(const char* name)
{
    if (qstricmp(name, "TABLES") == 0)
        return View::Tables;
    if (qstricmp(name, "COLUMNS") == 0)
        return View::Columns;
    if (qstricmp(name, "INDEXES") == 0)
        return View::Indexes;
    if (qstricmp(name, "TABLE_CONSTRAINTS") == 0)
        return View::TableConstraints;
    if (qstricmp(name, "KEY_COLUMN_USAGE") == 0)
        return View::KeyColumnUsage;
    if (qstricmp(name, "REFERENTIAL_CONSTRAINTS") == 0)
        return View::ReferentialConstraints;
    if (qstricmp(name, "CHECK_CONSTRAINTS") == 0)
        return View::CheckConstraints;
    if (qstricmp(name, "PROVIDER_TYPES") == 0)
        return View::ProviderTypes;
    return std::nullopt;
}

// argv[2] is the name of the virtual table being created or connected, so
// INFORMATION_SCHEMA.COLUMNS gets View::Columns; any other name fails the CREATE VIRTUAL TABLE.
// SQLite ignores the name x in the declaration and takes only its columns.
int connect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** table, char** error)
{
    const std::optional<View> view = argc > 2 ? viewNamed(argv[2]) : std::nullopt;
    if (!view) {
        *error = sqlite3_mprintf("unknown catalogue view");
        return SQLITE_ERROR;
    }
    const QByteArray declaration = QByteArray("CREATE TABLE x(") + CatalogueRows::declaration(*view) + ")";
    const int rc = sqlite3_declare_vtab(db, declaration.constData());
    if (rc != SQLITE_OK)
        return rc;
    auto* created = new CatalogueTable;
    created->context = static_cast<ModuleContext*>(aux);
    created->view = *view;
    *table = &created->base;
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab* table)
{
    delete reinterpret_cast<CatalogueTable*>(table);
    return SQLITE_OK;
}

int bestIndex(sqlite3_vtab* table, sqlite3_index_info* info)
{
    // A view without a table-name column has a negative index, so the loop does not run and each
    // scan reads the whole view. Otherwise the first usable equality is passed as filter's first
    // argument, idxNum 1 marks it, and the lower cost makes SQLite prefer it.
    const int tableName = CatalogueRows::tableNameColumn(reinterpret_cast<CatalogueTable*>(table)->view);
    info->idxNum = 0;
    info->estimatedCost = 1000;
    for (int i = 0; tableName >= 0 && i < info->nConstraint; ++i) {
        const auto& constraint = info->aConstraint[i];
        if (constraint.usable && constraint.iColumn == tableName && constraint.op == SQLITE_INDEX_CONSTRAINT_EQ) {
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 1; // the view compares table names without regard to case
            info->idxNum = 1;
            info->estimatedCost = 10;
            break;
        }
    }
    return SQLITE_OK;
}

int openCursor(sqlite3_vtab*, sqlite3_vtab_cursor** cursor)
{
    *cursor = &(new CatalogueCursor)->base;
    return SQLITE_OK;
}

int closeCursor(sqlite3_vtab_cursor* cursor)
{
    delete reinterpret_cast<CatalogueCursor*>(cursor);
    return SQLITE_OK;
}

int filter(sqlite3_vtab_cursor* cursor, int indexNumber, const char*, int argc, sqlite3_value** argv)
{
    auto* catalogueCursor = reinterpret_cast<CatalogueCursor*>(cursor);
    auto* table = reinterpret_cast<CatalogueTable*>(cursor->pVtab);
    std::optional<QString> tableName;
    if (indexNumber == 1 && argc > 0) {
        // TABLE_NAME = NULL matches nothing in SQL, so the scan is empty without reading the
        // schema.
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            catalogueCursor->rows.clear();
            catalogueCursor->position = 0;
            return SQLITE_OK;
        }
        tableName = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    }
    try {
        CatalogueRows rows(table->context->db, *table->context->identities);
        catalogueCursor->rows = rows.rows(table->view, tableName);
        catalogueCursor->position = 0;
        return SQLITE_OK;
    } catch (const DalError& error) {
        sqlite3_free(table->base.zErrMsg);
        table->base.zErrMsg = sqlite3_mprintf("%s", error.what());
        return SQLITE_ERROR;
    }
}

int next(sqlite3_vtab_cursor* cursor)
{
    ++reinterpret_cast<CatalogueCursor*>(cursor)->position;
    return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor* cursor)
{
    const auto* catalogueCursor = reinterpret_cast<CatalogueCursor*>(cursor);
    return catalogueCursor->position >= catalogueCursor->rows.size();
}

int column(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int index)
{
    const auto* catalogueCursor = reinterpret_cast<CatalogueCursor*>(cursor);
    const QVariant& value = catalogueCursor->rows[catalogueCursor->position][std::size_t(index)];
    // An invalid QVariant reads as NULL. A QString becomes UTF-8 text that SQLite copies, since
    // utf8 is gone at return. Any other value becomes a 64-bit integer through toLongLong.
    if (!value.isValid()) {
        sqlite3_result_null(context);
    } else if (value.typeId() == QMetaType::QString) {
        const QByteArray utf8 = value.toString().toUtf8();
        sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_result_int64(context, value.toLongLong());
    }
    return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* id)
{
    *id = sqlite3_int64(reinterpret_cast<CatalogueCursor*>(cursor)->position);
    return SQLITE_OK;
}

// connect and disconnect each serve two slots, as the tables keep nothing to create or drop; the
// null xUpdate leaves them read-only.
const sqlite3_module catalogueModule = {
    0,            // iVersion
    &connect,     // xCreate
    &connect,     // xConnect
    &bestIndex,   // xBestIndex
    &disconnect,  // xDisconnect
    &disconnect,  // xDestroy
    &openCursor,  // xOpen
    &closeCursor, // xClose
    &filter,      // xFilter
    &next,        // xNext
    &eof,         // xEof
    &column,      // xColumn
    &rowid,       // xRowid
    nullptr,      // xUpdate
    nullptr,      // xBegin
    nullptr,      // xSync
    nullptr,      // xCommit
    nullptr,      // xRollback
    nullptr,      // xFindFunction
    nullptr,      // xRename
    nullptr,      // xSavepoint
    nullptr,      // xRelease
    nullptr,      // xRollbackTo
    nullptr,      // xShadowName
    nullptr,      // xIntegrity
};

void destroyContext(void* context)
{
    delete static_cast<ModuleContext*>(context);
}

} // namespace

void InformationSchema::install(sqlite3* db, IdentityColumns& identities)
{
    // SQLite owns the context from here and frees it through destroyContext.
    auto* context = new ModuleContext{db, &identities};
    if (sqlite3_create_module_v2(db, "tessaly_catalogue", &catalogueModule, context, &destroyContext) != SQLITE_OK)
        throw DalError(QString::fromUtf8(sqlite3_errmsg(db)));
    // The views live in an attached in-memory database, so nothing is written to the main file;
    // each CREATE VIRTUAL TABLE reaches connect under its own name.
    SqliteStatement::run(db, "ATTACH DATABASE ':memory:' AS INFORMATION_SCHEMA KEY '';"
                             "CREATE VIRTUAL TABLE INFORMATION_SCHEMA.TABLES USING tessaly_catalogue;"
                             "CREATE VIRTUAL TABLE INFORMATION_SCHEMA.COLUMNS USING tessaly_catalogue;"
                             "CREATE VIRTUAL TABLE INFORMATION_SCHEMA.INDEXES USING tessaly_catalogue;"
                             "CREATE VIRTUAL TABLE INFORMATION_SCHEMA.TABLE_CONSTRAINTS USING tessaly_catalogue;"
                             "CREATE VIRTUAL TABLE INFORMATION_SCHEMA.KEY_COLUMN_USAGE USING tessaly_catalogue;"
                             "CREATE VIRTUAL TABLE INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS USING tessaly_catalogue;"
                             "CREATE VIRTUAL TABLE INFORMATION_SCHEMA.CHECK_CONSTRAINTS USING tessaly_catalogue;"
                             "CREATE VIRTUAL TABLE INFORMATION_SCHEMA.PROVIDER_TYPES USING tessaly_catalogue;");
}

} // namespace dal
