#pragma once

#include "sqlite/IdentityColumns.h"

namespace dal {

class RunTransaction;
class StatementHandle;

// The bookkeeping around one statement of a run: unless the statement is kept (keep()),
// leaving the scope releases its handle, restores the identity values of before it, drops
// the row versions it left pending and undoes it in the run's transaction, in that order.
class StatementGuard
{
public:
    StatementGuard(StatementHandle& statement, IdentityColumns& identities, RunTransaction& transaction);
    ~StatementGuard();
    StatementGuard(const StatementGuard&) = delete;
    StatementGuard& operator=(const StatementGuard&) = delete;

    // The statement succeeded: nothing is undone.
    void keep() { m_kept = true; }

private:
    StatementHandle& m_statement;
    IdentityColumns& m_identities;
    RunTransaction& m_transaction;
    const IdentityColumns::Snapshot m_before;
    bool m_kept = false;
};

} // namespace dal
