#pragma once

#include <QEvent>

// Posted by a SQL window's script execution thread to the window's run control when a run
// has finished, success, failure or cancel alike (see TExecuteSQL.h). Carries the window id.
// A window that has closed took its run control along, and with it the events still posted
// to it.
class ExecutionFinishedEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(2996);

    explicit ExecutionFinishedEvent(int windowId) : QEvent(EventType), m_windowId(windowId) {}
    int windowId() const { return m_windowId; }

private:
    int m_windowId;
};
