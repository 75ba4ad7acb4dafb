#include "TestEnvironment.h"

#include "execution/ExecutionFinishedEvent.h"
#include "execution/ResultRowsArrivedEvent.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"
#include "sqlwindow/TExecutionControl.h"

#include <QAction>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

// The run control of a SQL window between runs: the events of its execution thread come to
// it, and what comes while no run is in progress must leave the window as it is.
class TestExecutionControl : public QObject
{
    Q_OBJECT

private:
    dal::TMSCompactConnection m_connection;
    std::unique_ptr<dal::TMSQuery> m_qryMain;
    std::unique_ptr<dal::TMSQuery> m_qryWorker;
    std::unique_ptr<QAction> m_actExecute;
    std::unique_ptr<QAction> m_actCancel;
    QTimer m_timerQuery;
    std::unique_ptr<TExecutionControl> m_control;

private Q_SLOTS:
    void init()
    {
        m_qryMain = std::make_unique<dal::TMSQuery>(m_connection);
        m_qryWorker = std::make_unique<dal::TMSQuery>(m_connection);
        m_actExecute = std::make_unique<QAction>();
        m_actCancel = std::make_unique<QAction>();
        m_actCancel->setEnabled(false);
        m_control = std::make_unique<TExecutionControl>(*m_actExecute, *m_actCancel, m_timerQuery, *m_qryMain,
                                                        *m_qryWorker);
        m_control->createThread(3, std::make_shared<TResultSetDataLinkArray>());
    }

    void cleanup()
    {
        m_control.reset();
        m_qryWorker.reset();
        m_qryMain.reset();
    }

    // A completion reaches the window, whose finish() then drops it; arriving rows are not
    // shown at all.
    void eventsWithoutARunChangeNothing()
    {
        QSignalSpy arrived(m_control.get(), &TExecutionControl::rowsArrived);
        QSignalSpy finished(m_control.get(), &TExecutionControl::executionFinished);
        QSignalSpy running(m_control.get(), &TExecutionControl::runningChanged);
        QCoreApplication::postEvent(m_control.get(), new ResultRowsArrivedEvent(3));
        QCoreApplication::postEvent(m_control.get(), new ExecutionFinishedEvent(3));
        QCoreApplication::processEvents();
        QCOMPARE(arrived.count(), 0);
        QCOMPARE(finished.count(), 1);

        QCOMPARE(m_control->finish().outcome, TExecutionControl::Outcome::Dropped);
        QVERIFY(!m_control->isRunning());
        QCOMPARE(running.count(), 0);
        QVERIFY(m_actExecute->isEnabled());
        QVERIFY(!m_actCancel->isEnabled());
    }
};

TESSALY_TEST_MAIN(TestExecutionControl)
#include "tst_executioncontrol.moc"
