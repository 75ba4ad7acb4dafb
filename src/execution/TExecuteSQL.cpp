#include "execution/TExecuteSQL.h"

#include "core/EngineErrorText.h"
#include "core/Trace.h"
#include "core/Translation.h"
#include "engine/Command.h"
#include "engine/DalError.h"
#include "engine/EngineError.h"
#include "execution/ExecutionFinishedEvent.h"
#include "execution/ResultRowsArrivedEvent.h"
#include "platform/FreeMemory.h"

#include <QCoreApplication>

#include <cassert>
#include <utility>

namespace {

// The access layer's complaint about a statement that returned no result set: not a
// failure of the user's script.
const QString NoResultSetMessage = QStringLiteral("Query must return exactly one result set - use Execute");

} // namespace

TExecuteSQL::TExecuteSQL(QObject* receiver, dal::Command& query, int windowId,
                         std::shared_ptr<TResultSetDataLinkArray> stores)
    : m_receiver(receiver), m_query(query), m_windowId(windowId), m_stores(std::move(stores))
{
    assert(m_stores);
    m_thread = std::thread(&TExecuteSQL::threadLoop, this);
}

TExecuteSQL::~TExecuteSQL()
{
    Terminate();
    Resume();
    if (!waitFor(OwnerWait))
        m_query.breakExec();
    m_thread.join();
}

void TExecuteSQL::setSQL(const QString& sql)
{
    const std::lock_guard lock(m_mutex);
    m_sql = sql;
}

void TExecuteSQL::Resume()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_threadEnded)
            return;
        if (!m_cycleRunning)
            m_arrivedResultSets.store(0, std::memory_order_release);
        m_resumePending = true;
        m_cycleRunning = m_cycleRunning || !m_terminateRequested;
    }
    m_wake.notify_one();
}

void TExecuteSQL::Terminate()
{
    const std::lock_guard lock(m_mutex);
    m_terminateRequested = true;
}

bool TExecuteSQL::waitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_ended.wait_for(lock, timeout, [this] { return m_threadEnded; });
}

QStringList TExecuteSQL::Messages() const
{
    const std::lock_guard lock(m_mutex);
    return m_messages;
}

int TExecuteSQL::droppedResultSets() const
{
    const std::lock_guard lock(m_mutex);
    return m_droppedResultSets;
}

std::vector<int> TExecuteSQL::rowsChangedByStatement() const
{
    const std::lock_guard lock(m_mutex);
    return m_rowsChanged;
}

bool TExecuteSQL::isIdle() const
{
    const std::lock_guard lock(m_mutex);
    return !m_cycleRunning;
}

QStringList TExecuteSQL::failureMessageLines(const std::exception& error)
{
    const auto* dalError = dynamic_cast<const dal::DalError*>(&error);
    if (dalError && !dynamic_cast<const dal::EngineError*>(&error) && dalError->message() == NoResultSetMessage)
        return {};
    return EngineErrorText::messageLines(error);
}

void TExecuteSQL::threadLoop()
{
    std::unique_lock lock(m_mutex);
    bool running = waitForResume(lock);
    while (running) {
        const QString sql = m_sql;
        lock.unlock();
        QStringList messages = runCycle(sql);
        lock.lock();
        m_messages = std::move(messages);
        m_droppedResultSets = m_cycleDropped;
        m_rowsChanged = std::move(m_cycleRowsChanged);
        lock.unlock();
        postCompletion();
        lock.lock();
        m_cycleRunning = m_resumePending && !m_terminateRequested;
        running = !m_terminateRequested && waitForResume(lock);
    }
    m_threadEnded = true;
    m_cycleRunning = false;
    m_ended.notify_all();
}

// Suspends until the next Resume(); false when that resume asks the thread to end.
bool TExecuteSQL::waitForResume(std::unique_lock<std::mutex>& lock)
{
    m_wake.wait(lock, [this] { return m_resumePending; });
    m_resumePending = false;
    return !m_terminateRequested;
}

QStringList TExecuteSQL::runCycle(const QString& sql)
{
    QStringList messages;
    m_cycleDropped = 0;
    try {
        m_query.setSql(sql);
        m_query.execute();
        processResultSets();
    } catch (const std::exception& error) {
        messages = failureMessageLines(error);
    } catch (...) {
        messages.append(tr_("The script failed with an unknown error."));
    }
    m_cycleRowsChanged = m_query.rowsChangedByStatement();
    closeQuery();
    finishStoreDefinitions();
    // A sorted result leaves the engine's sort memory freed but still held by the heap.
    platform::returnFreeMemory();
    return messages;
}

void TExecuteSQL::processResultSets()
{
    if (m_query.fieldCount() == 0)
        return;
    int index = 0;
    storeResultSet(index);
    while (m_query.nextResultSet())
        storeResultSet(++index);
    m_query.close();
}

void TExecuteSQL::storeResultSet(int index)
{
    if (index < StoredResultSets) {
        std::unique_ptr<TResultSetDataLink>& slot = (*m_stores)[std::size_t(index)];
        if (!slot)
            slot = std::make_unique<TResultSetDataLink>();
        bool announced = false;
        slot->store(m_query, [this, index, &announced](int) {
            if (!std::exchange(announced, true))
                resultSetArrived(index);
        });
    } else {
        ++m_cycleDropped;
        if (TraceEnabled())
            WriteTrace(QStringLiteral("TExecuteSQL.ProcessResultSets.ResultSetIndex: ") + QString::number(index));
    }
}

// A store whose rows table is open took a result set in this cycle: the window clears
// every store before resuming. After a failure too, since a cancel keeps the rows that
// arrived; finishing ends the store's arrival.
void TExecuteSQL::finishStoreDefinitions() noexcept
{
    for (const std::unique_ptr<TResultSetDataLink>& store : *m_stores) {
        if (!store)
            break;
        try {
            if (store->hasRows())
                store->finishDefinitions();
        } catch (...) {
            // A type name the store cannot write leaves that column's type empty.
        }
    }
}

// A failed command can leave its statement open, which would keep the database file
// locked for the other connections until the next run.
void TExecuteSQL::closeQuery() noexcept
{
    try {
        m_query.close();
    } catch (...) {
        // Closing releases what it can; nothing of the cycle's outcome depends on it.
    }
}

void TExecuteSQL::resultSetArrived(int index)
{
    m_arrivedResultSets.store(index + 1, std::memory_order_release);
    if (m_receiver)
        QCoreApplication::postEvent(m_receiver, new ResultRowsArrivedEvent(m_windowId));
}

void TExecuteSQL::postCompletion()
{
    if (m_receiver)
        QCoreApplication::postEvent(m_receiver, new ExecutionFinishedEvent(m_windowId));
}
