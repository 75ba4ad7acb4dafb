#pragma once

struct sqlite3;

namespace dal {

class IdentityColumns;

// The catalogue views INFORMATION_SCHEMA.TABLES, .COLUMNS, .INDEXES,
// .TABLE_CONSTRAINTS, .KEY_COLUMN_USAGE, .REFERENTIAL_CONSTRAINTS (ConstraintRows)
// and .PROVIDER_TYPES:
// read-only virtual tables in an in-memory database attached to the
// connection under the name INFORMATION_SCHEMA, answering from the main
// database's schema each time they are read (CatalogueRows). A filter
// TABLE_NAME = 'x' is handed to the view, so reading one table's properties
// does not read the whole schema.
class InformationSchema
{
public:
    // Attaches the views to an open connection. identities must outlive it.
    static void install(sqlite3* db, IdentityColumns& identities);
};

} // namespace dal
