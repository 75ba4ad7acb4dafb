#pragma once

#include "resultsets/TResultSetDataLink.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QObject;

namespace dal {
class Command;
}

// The script execution thread of one SQL window: runs the window's script on its main
// query away from the user interface, one cycle per Resume(). Its one receiver, the window's
// run control, gets the events it posts: ResultRowsArrivedEvent and ExecutionFinishedEvent.
//
// Hand-over between the window (user-interface thread) and the worker
// -------------------------------------------------------------------
// This is the one place where the two threads meet. Ownership of the query, its
// connection and the stores passes back and forth with the cycle:
//
//   window                                   worker
//   empties its frames and stores,
//   setSQL(text)
//   Resume()  ─── mutex + condition ──────►  runs the cycle: execute, store result sets,
//                                            turn failures into message lines
//             (window touches neither the    records the message lines under the mutex,
//              query nor the stores; only    posts ExecutionFinishedEvent(id) to the
//              breakExec() may be called)    receiver, then becomes idle and suspends
//   receives the event (its run control),
//   reads Messages() and the stores      ◄── the mutex taken by Messages()/isIdle()
//                                            orders the worker's writes before the reads
//
// - A cycle writes the stores and the message lines; the window reads them only after
//   the completion event, and only after Messages() or isIdle() (which take the mutex).
// - The completion event is posted after every cycle, success, failure or cancel alike;
//   it never blocks the worker. The receiver must outlive this object. isIdle() turns
//   true only after the event has been posted.
// - A Resume() that arrives before the worker has suspended again (the window may start
//   the next run from the completion event at once) runs the next cycle: none is lost.
// - Terminate() then Resume() ends the thread without another cycle; waitFor() waits for
//   that end. The destructor does both and, should a cycle still be running after the
//   owner's 15000 ms, breaks the query and joins: the thread never outlives the query and
//   stores it was given, so the owner destroys this object before them.
// - No exception leaves a cycle.
//
// Rows arriving during a cycle
// ----------------------------
// The window may show the rows of a result set while the worker is still reading it:
//
//   worker                                   window
//   creates the store of slot i (if empty),
//   stores its definitions, copies rows;
//   after the first chunk of rows:
//   arrivedResultSets() := i + 1 (release)
//   posts ResultRowsArrivedEvent(id) to  ──► attaches the stores of the slots below
//   the receiver (never blocks)              arrivedResultSets() (acquire) and shows
//   keeps copying; each further chunk        their arrivedRows(); polls both on a timer
//   raises the store's arrivedRows()         until the completion event
//
// - Slots below arrivedResultSets() hold their store for the rest of the cycle; the
//   window reads no slot at or above it, so the worker may still fill those.
// - A store's rows below its arrivedRows() are complete and never move (the chunked
//   columns of TVirtualTable). Whatever the worker changes of a store the window may
//   already read (a field turned to text, the final sizes and definitions, a failed
//   result set emptied) it changes under the store's readLock(), which the window
//   holds while reading an arriving store (see TResultSetDataLink).
// - Resume() resets arrivedResultSets() to 0 before the cycle starts.
// - Cancel: the store being read keeps its arrived rows and says isIncomplete(); the
//   cancel error still becomes the cycle's message lines. Any other failure while a
//   result set is read empties that store (under its lock).
class TExecuteSQL
{
public:
    // Result sets stored per cycle; the array's last slot always stays empty.
    static constexpr int StoredResultSets = 15;
    static constexpr std::chrono::milliseconds OwnerWait{15000};

    // Created suspended: nothing runs before the first Resume(). The receiver (not owned, may
    // be null) gets the events of every cycle.
    TExecuteSQL(QObject* receiver, dal::Command& query, int windowId,
                std::shared_ptr<TResultSetDataLinkArray> stores);
    ~TExecuteSQL();
    TExecuteSQL(const TExecuteSQL&) = delete;
    TExecuteSQL& operator=(const TExecuteSQL&) = delete;

    // The script of the next cycle; set before each Resume().
    void setSQL(const QString& sql);
    // Slots whose store has rows arriving or arrived in the current cycle: 0 .. n-1.
    int arrivedResultSets() const { return m_arrivedResultSets.load(std::memory_order_acquire); }
    // Runs one cycle, or ends the thread after Terminate().
    void Resume();
    void Terminate();
    // Waits for the thread to end after Terminate() and Resume(); false on time-out.
    bool waitFor(std::chrono::milliseconds timeout);

    // The message lines of the last cycle; empty after a cycle without failure.
    QStringList Messages() const;
    // The result sets the last cycle received past the stored ones and let go.
    int droppedResultSets() const;
    // The rows each INSERT, UPDATE and DELETE of the last cycle changed, in the order they ran
    // (see dal::Command::rowsChangedByStatement); after a failure, those before it.
    std::vector<int> rowsChangedByStatement() const;
    // True while no cycle runs (before the first, between cycles, after the end).
    bool isIdle() const;

    // The message lines a failure of a cycle turns into.
    static QStringList failureMessageLines(const std::exception& error);

private:
    void threadLoop();
    bool waitForResume(std::unique_lock<std::mutex>& lock);
    QStringList runCycle(const QString& sql);
    void processResultSets();
    void storeResultSet(int index);
    void finishStoreDefinitions() noexcept;
    void closeQuery() noexcept;
    void postCompletion();
    void resultSetArrived(int index);

    QObject* const m_receiver;
    std::atomic<int> m_arrivedResultSets{0};
    dal::Command& m_query;
    const int m_windowId;
    const std::shared_ptr<TResultSetDataLinkArray> m_stores;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_ended;
    QString m_sql;
    QStringList m_messages;
    int m_droppedResultSets = 0;
    int m_cycleDropped = 0; // counted by the worker during a cycle
    std::vector<int> m_rowsChanged;
    std::vector<int> m_cycleRowsChanged; // read by the worker at the end of a cycle
    bool m_resumePending = false;
    bool m_terminateRequested = false;
    bool m_cycleRunning = false;
    bool m_threadEnded = false;
    std::thread m_thread;
};
