#pragma once

#include <QEvent>

// Posted by a SQL window's script execution thread to the window's run control when the
// first rows of a result set have arrived in its store, so that the window shows them at
// once; later rows the window picks up on its own (see TExecuteSQL.h). Carries the window id.
class ResultRowsArrivedEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(2997);

    explicit ResultRowsArrivedEvent(int windowId) : QEvent(EventType), m_windowId(windowId) {}
    int windowId() const { return m_windowId; }

private:
    int m_windowId;
};
