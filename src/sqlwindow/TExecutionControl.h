#pragma once

#include "resultsets/TResultSetDataLink.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

class QAction;
class TExecuteSQL;

namespace dal {
class Command;
}

// The run control of a SQL window: hands a script to the window's execution thread,
// keeps the running state (actExecute off, actCancel on) and the run clock, cancels, and
// stops the thread when the window closes. It is the thread's one receiver: the events
// the thread posts come here and leave as signals, so that they go with this object when
// the window closes.
//
// A run is in progress from start() until finish() has run; meanwhile the thread alone
// uses the script query, and the window reads the stores only as TExecuteSQL.h allows
// for rows that arrive: rowsArrived() says when there are new ones to show (at once for
// the first rows of a result set, then every arrivalPollInterval until the end), and
// executionFinished() when the run has ended, for the window to call finish().
class TExecutionControl : public QObject
{
    Q_OBJECT
public:
    // Dropped: the window is closing, or no run was in progress.
    enum class Outcome { Dropped, Failed, Succeeded };
    // What a finished run leaves: the error lines of a failed run, none otherwise; the text
    // that ran, when it started and how long it took; how many result sets past the
    // stored ones the run let go; and the rows its statements changed.
    struct RunResult
    {
        Outcome outcome = Outcome::Dropped;
        QStringList messages;
        QString text;
        QDateTime startedAt;
        qint64 durationMs = 0;
        int droppedResultSets = 0;
        std::vector<int> rowsChanged; // by each INSERT, UPDATE and DELETE that finished
    };

    // The actions and the clock timer belong to the window; the queries too.
    TExecutionControl(QAction& actExecute, QAction& actCancel, QTimer& timerQuery, dal::Command& qryMain,
                      dal::Command& qryWorker);
    // Cancels a run still in progress and ends the thread.
    ~TExecutionControl() override;

    static constexpr int arrivalPollInterval = 100;

    // Creates the execution thread, suspended, posting its events to this control.
    void createThread(int windowId, std::shared_ptr<TResultSetDataLinkArray> stores);

    bool isRunning() const { return m_running; }
    // The slots whose stores have rows arriving or arrived in this run (see TExecuteSQL.h).
    int arrivedResultSets() const;
    // Whole seconds counted by the clock of the current or last run.
    int elapsedSeconds() const { return m_elapsedSeconds; }

    // Enters the running state, starts the clock and resumes the thread on the text.
    void start(const QString& text);
    // Breaks the command of the script query, then the one of the worker query.
    void cancel();
    // The completion of a run: stops the clock and disables cancel. While the window
    // closes, that is all; otherwise the result carries the thread's lines.
    RunResult finish();
    void leaveRunningState();

    // The window's close: cancels a run in progress and processes events until its
    // completion has been handled, then ends and frees the thread.
    void stopForClose();

Q_SIGNALS:
    void runningChanged(bool running);
    void clockTicked(int seconds);
    void rowsArrived();
    // The thread has ended a run; the window then calls finish().
    void executionFinished();

protected:
    bool event(QEvent* event) override;

private:
    void setRunning(bool running);
    void timerQueryTimer();
    void waitForCompletion();
    void endThread();

    QAction& m_actExecute;
    QAction& m_actCancel;
    QTimer& m_timerQuery;
    dal::Command& m_qryMain;
    dal::Command& m_qryWorker;
    std::unique_ptr<TExecuteSQL> m_thread;
    QString m_text;
    QDateTime m_startedAt;
    QElapsedTimer m_runClock;
    QTimer m_arrivalPoll;
    int m_elapsedSeconds = 0;
    bool m_running = false;
    bool m_closing = false;
};
