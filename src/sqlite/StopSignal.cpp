/*
 * reset() clears every flag between commands. startTimer() fixes a steady-clock deadline.
 * stopRequested() reports a cancel or a passed deadline, except while held.
 */
#include "sqlite/StopSignal.h"

namespace dal {

void StopSignal::reset()
{
    m_cancelled = false;
    m_timing = false;
    m_timedOut = false;
    m_held = false;
}

void StopSignal::startTimer(int seconds)
{
    m_timing = seconds > 0;
    if (m_timing)
        m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
}

bool StopSignal::stopRequested()
{
    if (m_held)
        return false;
    if (cancelled())
        return true;
    if (m_timing && std::chrono::steady_clock::now() >= m_deadline) {
        // Recorded so that the error can name a time-out rather than a cancel.
        m_timedOut = true;
        return true;
    }
    return false;
}

} // namespace dal
