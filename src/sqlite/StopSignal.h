#pragma once

#include <atomic>
#include <chrono>

namespace dal {

// Whether the command running on a connection is to stop: cancelled by the user, or past
// its time-out. SQLite's progress handler asks it between virtual machine steps, and the
// layer's long SQL functions (FunctionInterruption) while they compute.
//
// Threads: cancel() may be called from any thread; everything else runs on the thread
// that runs the command.
class StopSignal
{
public:
    // A new command: neither cancelled nor timed out, no time-out running.
    void reset();
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    // The time-out starts counting now; 0 seconds means none.
    void startTimer(int seconds);
    void stopTimer() { m_timing = false; }
    // Whether stopRequested() found the time-out passed.
    bool timedOut() const { return m_timedOut; }
    // While held, nothing stops: a short write in a transaction that holds earlier work
    // would roll that work back if it were interrupted.
    void setHeld(bool held) { m_held = held; }

    // True when the command is to stop now: cancelled, or past its time-out.
    bool stopRequested();

private:
    std::atomic<bool> m_cancelled{false};
    std::chrono::steady_clock::time_point m_deadline;
    bool m_timing = false;
    bool m_timedOut = false;
    bool m_held = false;
};

} // namespace dal
