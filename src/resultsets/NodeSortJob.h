#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QObject;

namespace dal {
class TVirtualTable;
}

// One sort of a grid's node order (NodeSorter::sorted) on a thread of its own, so that
// the user-interface thread stays free while a big result is sorted.
//
// done(order) runs on the thread of context, through its event queue, once the sort
// has finished, unless the job was cancelled or destroyed before: a cancelled sort
// never delivers. The table must not change while the job exists, and the job must
// not outlive context; destroying the job cancels it and waits for its thread, which
// stops at its next check (a comparison).
class NodeSortJob
{
public:
    using Done = std::function<void(std::vector<int> order)>;

    NodeSortJob(const dal::TVirtualTable& table, int field, std::vector<int> order, bool descending,
                QObject* context, Done done);
    ~NodeSortJob();
    NodeSortJob(const NodeSortJob&) = delete;
    NodeSortJob& operator=(const NodeSortJob&) = delete;

    void cancel();

private:
    void run(const dal::TVirtualTable& table, int field, std::vector<int> order, bool descending);

    std::shared_ptr<std::atomic<bool>> m_cancelled;
    QObject* m_context;
    Done m_done;
    std::thread m_thread;
};
