#pragma once

#include <QEvent>

// Posted by a SQL window's script execution thread to the main window when a run has
// finished. Carries only the window id: the main window looks the tab up by it and drops
// the event when no tab carries that id any more.
class ExecutionFinishedEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(2996);

    explicit ExecutionFinishedEvent(int windowId) : QEvent(EventType), m_windowId(windowId) {}
    int windowId() const { return m_windowId; }

private:
    int m_windowId;
};
