#pragma once

#include "dialect/StoredValueRules.h"
#include "sqlite/IdentityColumns.h"
#include "sqlite/PreparedInserts.h"
#include "sqlite/SqliteTableSchema.h"

#include <memory>

struct sqlite3;

namespace dal {

class StopSignal;

// What one open connection carries besides its SQLite handle: the identity
// columns of the dialect, the prepared statements of recent INSERT templates
// and the rules of the columns they store into, and the stop signal of the
// command whose progress handler is installed.
// Created on open, destroyed on close (before the handle is closed).
class ConnectionState
{
public:
    sqlite3* db = nullptr;
    std::unique_ptr<IdentityColumns> identities;
    std::unique_ptr<PreparedInserts> inserts;
    std::unique_ptr<SqliteTableSchema> schema;
    std::unique_ptr<StoredValueRules> storedValues;
    // The stop signal of the command executing on the connection (its progress handler is
    // installed), or nullptr.
    StopSignal* executingStop = nullptr;
};

} // namespace dal
