#pragma once

#include "sqlite/IdentityColumns.h"
#include "sqlite/PreparedInserts.h"
#include "sqlite/StoredValueRules.h"

#include <memory>

struct sqlite3;

namespace dal {

class TMSQuery;

// What one open connection carries besides its SQLite handle: the identity
// columns of the dialect, the prepared statements of recent INSERT templates
// and the rules of the columns they store into, and the query whose progress
// handler is installed.
// Created on open, destroyed on close (before the handle is closed).
class ConnectionState
{
public:
    sqlite3* db = nullptr;
    std::unique_ptr<IdentityColumns> identities;
    std::unique_ptr<PreparedInserts> inserts;
    std::unique_ptr<StoredValueRules> storedValues;
    // The query executing on the connection (its progress handler is installed), or nullptr.
    TMSQuery* executingQuery = nullptr;
};

} // namespace dal
