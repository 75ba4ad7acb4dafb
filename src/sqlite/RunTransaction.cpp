/*
 * Drives the run's transaction through five persistent statements, prepared once per connection.
 * The owner brackets each write with beginStatement() and then endStatement() or failStatement(),
 * and ends the run's transaction with commit() or finish(). m_own, m_dirty and m_inStatement track
 * that transaction, its finished work and a statement's savepoint, checked against SQLite's
 * autocommit state because SQLite can end the transaction itself.
 */
#include "sqlite/RunTransaction.h"

#include "engine/DalError.h"
#include "sqlite/EngineErrors.h"

#include <sqlite3.h>

namespace dal {

RunTransaction::RunTransaction(sqlite3* db)
    : m_db(db)
{
    m_begin = prepare("BEGIN");
    m_commit = prepare("COMMIT");
    m_savepoint = prepare("SAVEPOINT tessaly_statement");
    m_release = prepare("RELEASE tessaly_statement");
    m_rollbackTo = prepare("ROLLBACK TO tessaly_statement");
}

RunTransaction::~RunTransaction()
{
    for (sqlite3_stmt* statement : {m_begin, m_commit, m_savepoint, m_release, m_rollbackTo})
        sqlite3_finalize(statement);
}

sqlite3_stmt* RunTransaction::prepare(const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        // A throwing constructor gets no destructor call, so the statements prepared so far are
        // finalized here; the rest are still null.
        for (sqlite3_stmt* prepared : {m_begin, m_commit, m_savepoint, m_release, m_rollbackTo})
            sqlite3_finalize(prepared);
        throw DalError(message);
    }
    return statement;
}

void RunTransaction::step(sqlite3_stmt* statement)
{
    const int rc = sqlite3_step(statement);
    // Resets at once so the statement never stays active between uses.
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE)
        throw EngineErrors::fromConnection(m_db, 0);
}

bool RunTransaction::inUserTransaction() const
{
    return !m_own && !sqlite3_get_autocommit(m_db);
}

void RunTransaction::beginStatement(Write write)
{
    // Autocommit being back on means the transaction ended outside commit(), for instance when it
    // was rolled back after an interrupt.
    if (m_own && sqlite3_get_autocommit(m_db))
        m_own = false;
    if (inUserTransaction())
        return;
    if (write == Write::MayRunLong) {
        commit();
        return;
    }
    if (!m_own) {
        step(m_begin);
        m_own = true;
        m_dirty = false;
    }
    if (write == Write::RowsInsert) {
        step(m_savepoint);
        m_inStatement = true;
    }
}

void RunTransaction::endStatement()
{
    if (m_inStatement) {
        m_inStatement = false;
        step(m_release);
    }
    m_dirty = m_own;
    if (m_commitEach)
        commit();
}

void RunTransaction::failStatement()
{
    if (m_own && sqlite3_get_autocommit(m_db)) {
        m_own = false;
        m_dirty = false;
    }
    if (!m_inStatement)
        return;
    m_inStatement = false;
    // ROLLBACK TO keeps the savepoint open, hence the RELEASE; when the whole transaction was
    // rolled back, the savepoint went with it.
    if (!sqlite3_get_autocommit(m_db)) {
        step(m_rollbackTo);
        step(m_release);
    }
}

void RunTransaction::commit()
{
    const bool open = m_own && !sqlite3_get_autocommit(m_db);
    // The flags are cleared before the COMMIT so that a failing one leaves no stale ownership
    // behind.
    m_own = false;
    m_dirty = false;
    m_inStatement = false;
    if (!open)
        return;
    try {
        step(m_commit);
    } catch (const DalError&) {
        rollBack();
        throw;
    }
}

void RunTransaction::rollBack() noexcept
{
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void RunTransaction::finish() noexcept
{
    try {
        commit();
    } catch (const DalError&) {
        // Rolled back: the run's own failure is what the user sees.
    }
}

} // namespace dal
