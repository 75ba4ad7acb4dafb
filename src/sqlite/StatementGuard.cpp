#include "sqlite/StatementGuard.h"

#include "engine/DalError.h"
#include "sqlite/RowVersions.h"
#include "sqlite/RunTransaction.h"
#include "sqlite/StatementHandle.h"

namespace dal {

StatementGuard::StatementGuard(StatementHandle& statement, IdentityColumns& identities, RunTransaction& transaction)
    : m_statement(statement)
    , m_identities(identities)
    , m_transaction(transaction)
    , m_before(identities.snapshot())
{
}

StatementGuard::~StatementGuard()
{
    if (m_kept)
        return;
    m_statement.release();
    m_identities.restore(m_before);
    m_identities.rowVersions().discard();
    try {
        m_transaction.failStatement();
    } catch (const DalError&) {
        // The statement's own failure is what the user sees; the run's transaction ends
        // with the command either way (RunTransaction::finish).
    }
}

} // namespace dal
