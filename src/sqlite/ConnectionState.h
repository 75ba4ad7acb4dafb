#pragma once

#include "dialect/StoredValueRules.h"
#include "sqlite/IdentityColumns.h"
#include "sqlite/PreparedInserts.h"
#include "sqlite/SqliteTableSchema.h"

#include <cstdint>
#include <memory>
#include <optional>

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
    // What GETDATE() gives in the statement executing, as datetime holds it (milliseconds on
    // the grid of 1/300 second): taken at its first call, forgotten when the next statement
    // starts, so that every row and every call of one statement sees the same time.
    std::optional<std::int64_t> statementTime;
};

} // namespace dal
