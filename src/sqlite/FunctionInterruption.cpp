/*
 * Lets a long SQL function poll the executing command's stop signal once per million units of
 * counted work, and turns a stop into SQLite's interrupt result. The connection state comes from
 * the function's user data and may be null.
 */
#include "sqlite/FunctionInterruption.h"

#include "sqlite/ConnectionState.h"
#include "sqlite/StopSignal.h"

#include <sqlite3.h>

namespace dal {

namespace {

constexpr std::int64_t workBetweenChecks = 1'000'000;

} // namespace

FunctionInterruption::FunctionInterruption(sqlite3_context* context)
    : m_context(context)
    , m_state(static_cast<const ConnectionState*>(sqlite3_user_data(context)))
{
}

bool FunctionInterruption::stopAfter(std::int64_t work)
{
    m_workSinceCheck += work;
    if (m_workSinceCheck < workBetweenChecks)
        return false;
    // The count restarts before asking, so the next check waits a full million units again whether
    // or not a stop was found.
    m_workSinceCheck = 0;
    if (!stopRequested())
        return false;
    sqlite3_result_error_code(m_context, SQLITE_INTERRUPT);
    return true;
}

bool FunctionInterruption::stopRequested() const
{
    return m_state && m_state->executingStop && m_state->executingStop->stopRequested();
}

} // namespace dal
