/*
 * Runs a SQL window's script on a TExecuteSQL thread and turns the events the thread posts into
 * signals. start enters the running state and resumes the thread; a ResultRowsArrivedEvent starts
 * the arrival poll and emits rowsArrived, and an ExecutionFinishedEvent emits executionFinished,
 * on which the window calls finish. m_running and m_closing tie these steps together: while
 * closing, arrival events are ignored and finish returns a Dropped result. stopForClose cancels a
 * running script, waits through the event loop until its completion is handled, and then ends the
 * thread.
 */
#include "sqlwindow/TExecutionControl.h"

#include "engine/Command.h"
#include "execution/ExecutionFinishedEvent.h"
#include "execution/ResultRowsArrivedEvent.h"
#include "execution/TExecuteSQL.h"

#include <QAction>
#include <QCoreApplication>
#include <QTimer>

namespace {

// Wakes the close sequence's event loop now and then while it waits for the thread.
constexpr int CloseWaitTick = 50;

} // namespace

TExecutionControl::TExecutionControl(QAction& actExecute, QAction& actCancel, QTimer& timerQuery,
                                     dal::Command& qryMain, dal::Command& qryWorker)
    : m_actExecute(actExecute), m_actCancel(actCancel), m_timerQuery(timerQuery), m_qryMain(qryMain),
      m_qryWorker(qryWorker)
{
    connect(&m_timerQuery, &QTimer::timeout, this, &TExecutionControl::timerQueryTimer);
    m_arrivalPoll.setInterval(arrivalPollInterval);
    // The poll's timeout is wired straight to the rowsArrived signal, so each tick tells the
    // window that more rows may be there.
    connect(&m_arrivalPoll, &QTimer::timeout, this, &TExecutionControl::rowsArrived);
}

TExecutionControl::~TExecutionControl()
{
    if (m_running)
        cancel();
    m_thread.reset();
}

void TExecutionControl::createThread(int windowId, std::shared_ptr<TResultSetDataLinkArray> stores)
{
    m_thread = std::make_unique<TExecuteSQL>(this, m_qryMain, windowId, std::move(stores));
}

int TExecutionControl::arrivedResultSets() const
{
    return m_thread ? m_thread->arrivedResultSets() : 0;
}

bool TExecutionControl::event(QEvent* event)
{
    if (event->type() == ResultRowsArrivedEvent::EventType) {
        if (m_running && !m_closing) {
            // start() restarts a running timer, so rowsArrived comes at once and then every
            // arrivalPollInterval until finish stops the poll.
            m_arrivalPoll.start();
            Q_EMIT rowsArrived();
        }
        // The event is consumed even when ignored during a close or outside a run.
        return true;
    }
    if (event->type() == ExecutionFinishedEvent::EventType) {
        Q_EMIT executionFinished();
        return true;
    }
    return QObject::event(event);
}

void TExecutionControl::start(const QString& text)
{
    setRunning(true);
    m_text = text;
    m_startedAt = QDateTime::currentDateTime();
    m_runClock.start();
    // The state, text and clock are set before Resume, so they are in place before the thread can
    // post.
    m_thread->setSQL(text);
    m_elapsedSeconds = 0;
    m_timerQuery.start();
    m_thread->Resume();
}

void TExecutionControl::cancel()
{
    if (m_qryMain.isExecuting())
        m_qryMain.breakExec();
    if (m_qryWorker.isExecuting())
        m_qryWorker.breakExec();
}

TExecutionControl::RunResult TExecutionControl::finish()
{
    m_timerQuery.stop();
    m_arrivalPoll.stop();
    m_actCancel.setEnabled(false);
    // This path sets m_running false without setRunning, so runningChanged is not emitted.
    // Clearing m_closing here is what ends the wait loop in waitForCompletion once the window has
    // handled the completion.
    if (m_closing || !m_thread || !m_running) {
        m_closing = false;
        m_running = false;
        return {};
    }
    QStringList messages = m_thread->Messages();
    // Any message line at all marks the run as failed.
    const Outcome outcome = messages.isEmpty() ? Outcome::Succeeded : Outcome::Failed;
    return {outcome, std::move(messages), m_text, m_startedAt, m_runClock.elapsed(), m_thread->droppedResultSets(),
            m_thread->rowsChangedByStatement()};
}

void TExecutionControl::leaveRunningState()
{
    setRunning(false);
}

void TExecutionControl::stopForClose()
{
    if (!m_thread)
        return;
    // While m_closing is set, arrival events are ignored and finish drops the run's result.
    m_closing = true;
    if (m_running) {
        cancel();
        waitForCompletion();
    }
    m_closing = false;
    endThread();
}

void TExecutionControl::setRunning(bool running)
{
    m_running = running;
    m_actExecute.setEnabled(!running);
    m_actCancel.setEnabled(running);
    Q_EMIT runningChanged(running);
}

void TExecutionControl::timerQueryTimer()
{
    ++m_elapsedSeconds;
    Q_EMIT clockTicked(m_elapsedSeconds);
}

// Processes events until the window has handled the completion of the cancelled run.
// Should nothing handle it, the wait ends once the thread has posted it and the posted
// events have been processed. User input waits: a second close of this window must not
// free it in the middle of its close.
void TExecutionControl::waitForCompletion()
{
    constexpr auto events = QEventLoop::ExcludeUserInputEvents;
    QTimer wakeUp;
    // The timer wakes the WaitForMoreEvents wait every CloseWaitTick ms, so isIdle is checked
    // again even when no other event comes.
    wakeUp.start(CloseWaitTick);
    while (m_closing && !m_thread->isIdle())
        QCoreApplication::processEvents(events | QEventLoop::WaitForMoreEvents);
    // One more pass delivers the completion event the thread may have posted just before it went
    // idle.
    if (m_closing)
        QCoreApplication::processEvents(events);
    // Still closing means no handler called finish, so it is called here.
    if (m_closing)
        finish();
}

void TExecutionControl::endThread()
{
    // Terminate is asked for before Resume, and the wait bounded by OwnerWait comes before the
    // reset that frees the thread.
    m_thread->Terminate();
    m_thread->Resume();
    m_thread->waitFor(TExecuteSQL::OwnerWait);
    m_thread.reset();
}
