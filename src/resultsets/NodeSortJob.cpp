#include "resultsets/NodeSortJob.h"

#include "resultsets/NodeSorter.h"

#include <QMetaObject>
#include <QObject>

NodeSortJob::NodeSortJob(const dal::TVirtualTable& table, int field, std::vector<int> order, bool descending,
                         QObject* context, Done done)
    : m_cancelled(std::make_shared<std::atomic<bool>>(false)), m_context(context), m_done(std::move(done))
{
    m_thread = std::thread(&NodeSortJob::run, this, std::cref(table), field, std::move(order), descending);
}

NodeSortJob::~NodeSortJob()
{
    cancel();
    m_thread.join();
}

void NodeSortJob::cancel()
{
    m_cancelled->store(true, std::memory_order_relaxed);
}

// The delivery checks the flag again on the context's thread: a cancel that comes after
// the sort finished, but before its result is taken, still drops the result.
void NodeSortJob::run(const dal::TVirtualTable& table, int field, std::vector<int> order, bool descending)
{
    std::vector<int> sorted;
    try {
        sorted = NodeSorter::sorted(table, field, order, descending, m_cancelled.get());
    } catch (const NodeSorter::Cancelled&) {
        return;
    }
    QMetaObject::invokeMethod(
        m_context,
        [cancelled = m_cancelled, done = m_done, sorted = std::move(sorted)]() mutable {
            if (!cancelled->load(std::memory_order_relaxed))
                done(std::move(sorted));
        },
        Qt::QueuedConnection);
}
