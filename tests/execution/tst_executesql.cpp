/*
 * Drives TExecuteSQL through whole cycles: the test sets the text, calls Resume and waits for the
 * completion event posted to a receiver. TExecuteSQL runs the script on a query and fills result
 * stores. Each test gets a fresh query, store array, receiver and thread from init, with only the
 * first store made, so the checks can see which stores the cycle creates, reuses or leaves empty.
 * Other tests cover the failure lines made for each kind of exception, cancelling, a Resume while
 * a cycle still runs, and destroying mid-cycle.
 */
#include "TestEnvironment.h"

#include "core/Trace.h"
#include "engine/DalError.h"
#include "engine/EngineError.h"
#include "execution/ExecutionFinishedEvent.h"
#include "execution/ResultRowsArrivedEvent.h"
#include "execution/TExecuteSQL.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <stdexcept>

// Lets the data table of failureLinesByKind hold exceptions of several types behind one pointer
// type.
Q_DECLARE_METATYPE(std::shared_ptr<std::exception>)

using dal::TMSCompactConnection;
using dal::TMSQuery;

namespace {

const QString endlessQuery =
    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n");

// Stands in for the window's run control, the thread's one receiver: keeps the kinds of
// the events it receives, in order, and the window ids of the completions.
class RunReceiver : public QObject
{
public:
    QList<QEvent::Type> events;
    QList<int> windowIds;

protected:
    void customEvent(QEvent* event) override
    {
        events.append(event->type());
        if (event->type() == ExecutionFinishedEvent::EventType)
            windowIds.append(static_cast<ExecutionFinishedEvent*>(event)->windowId());
    }
};

// Joins count numbered SELECTs of one row each; selects(2) gives SELECT 1 AS n, a semicolon and
// line break, then SELECT 2 AS n.
QString selects(int count)
{
    QStringList statements;
    for (int index = 1; index <= count; ++index)
        statements.append(QStringLiteral("SELECT %1 AS n").arg(index));
    return statements.join(QStringLiteral(";\n"));
}

} // namespace

class TestExecuteSQL : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;
    TMSCompactConnection m_connection;
    std::unique_ptr<TMSQuery> m_query;
    std::shared_ptr<TResultSetDataLinkArray> m_stores;
    std::unique_ptr<RunReceiver> m_receiver;
    std::unique_ptr<TExecuteSQL> m_thread;

    // One cycle as the window runs it: clear the stores, set the text, resume, and wait
    // for the completion event.
    QStringList runCycle(const QString& sql)
    {
        // Null slots are skipped; stores kept from earlier cycles are emptied so the checks see
        // only this cycle's rows.
        for (auto& store : *m_stores) {
            if (store)
                store->clear();
        }
        // Counting from the current size lets the wait stand for exactly one more completion,
        // whatever came before.
        const qsizetype before = m_receiver->windowIds.size();
        m_thread->setSQL(sql);
        m_thread->Resume();
        // A failing QTRY macro returns from the enclosing function, which must then be void, so it
        // runs inside a lambda; a time-out after 20 s fails the test.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(m_receiver->windowIds.size(), before + 1, 20000); }();
        return m_thread->Messages();
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString path = m_files.scratchPath(QStringLiteral("thread.sdf"));
        TMSCompactConnection::createDatabase(path, {});
        m_connection.setDatabase(path);
        m_connection.open();
        TMSQuery query(m_connection);
        query.setSql(QStringLiteral("CREATE TABLE items (id int PRIMARY KEY, name nvarchar(20))"));
        query.execute();
    }

    void init()
    {
        // Only slot 0 gets a store here; the cycle makes the other slots as result sets arrive.
        m_query = std::make_unique<TMSQuery>(m_connection);
        m_stores = std::make_shared<TResultSetDataLinkArray>();
        (*m_stores)[0] = std::make_unique<TResultSetDataLink>();
        m_receiver = std::make_unique<RunReceiver>();
        // 7 is the window id that the completions carry, as twoResultSetsFillTwoStores checks.
        m_thread = std::make_unique<TExecuteSQL>(m_receiver.get(), *m_query, 7, m_stores);
    }

    void cleanup()
    {
        // The thread is destroyed first, since it holds the receiver, the query and the stores.
        m_thread.reset();
        m_receiver.reset();
        m_stores.reset();
        m_query.reset();
    }

    void terminatingAThreadThatNeverRanPostsNothing()
    {
        // With Terminate set before any cycle, Resume lets the thread end without posting a
        // completion, and it reports idle.
        m_thread->Terminate();
        m_thread->Resume();
        QVERIFY(m_thread->waitFor(TExecuteSQL::OwnerWait));
        QCoreApplication::processEvents();
        QVERIFY(m_receiver->windowIds.isEmpty());
        QVERIFY(m_thread->isIdle());
    }

    void twoResultSetsFillTwoStores()
    {
        QVERIFY(runCycle(QStringLiteral("SELECT 1 AS a, 'x' AS b;\nSELECT 2 AS c")).isEmpty());
        QCOMPARE(m_receiver->windowIds, QList<int>{7});
        const TResultSetDataLinkArray& stores = *m_stores;
        QVERIFY(stores[0]->hasRows());
        QVERIFY(stores[1]->hasRows());
        // There was no third result set, so its slot was never made.
        QVERIFY(!stores[2]);
        QCOMPARE(stores[0]->rowsTable().fieldCount(), 2);
        QVERIFY(!stores[0]->columnDefinitions().value(0, TResultSetDataLink::fldType).toString().isEmpty());
        QCOMPARE(stores[1]->rowsTable().recordCount(), 1);
    }

    void aStatementWithoutRowsStoresNothing()
    {
        QVERIFY(runCycle(QStringLiteral("INSERT INTO items VALUES (1, 'one')")).isEmpty());
        QVERIFY(!(*m_stores)[0]->hasRows());
        QVERIFY(!(*m_stores)[1]);
        QCOMPARE(m_receiver->windowIds.size(), 1);
        // When the statement has no rows, no rows-arrived event comes before the completion.
        QCOMPARE(m_receiver->events, QList<QEvent::Type>{ExecutionFinishedEvent::EventType});
    }

    void theArrivalOfRowsReachesTheReceiverBeforeTheCompletion()
    {
        QVERIFY(runCycle(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                        "WHERE i < 5000) SELECT i FROM n"))
                    .isEmpty());
        QCOMPARE(m_thread->arrivedResultSets(), 1);
        QCOMPARE(m_receiver->events,
                 (QList<QEvent::Type>{ResultRowsArrivedEvent::EventType, ExecutionFinishedEvent::EventType}));
        QCOMPARE((*m_stores)[0]->rowsTable().recordCount(), 5000);
    }

    void storesAreReusedByLaterCycles()
    {
        QVERIFY(runCycle(selects(3)).isEmpty());
        TResultSetDataLink* second = (*m_stores)[1].get();
        QVERIFY(runCycle(selects(2)).isEmpty());
        // Slot 1 holds the same store object; slot 2, made by the first cycle, is only cleared and
        // stays empty.
        QCOMPARE((*m_stores)[1].get(), second);
        QVERIFY((*m_stores)[1]->hasRows());
        QVERIFY(!(*m_stores)[2]->hasRows());
    }

    void twentyResultSetsStoreFifteenAndTraceTheRest()
    {
        QFile::remove(traceFilePath());
        setTraceEnabled(true);
        const QStringList messages = runCycle(selects(20));
        setTraceEnabled(false);
        QVERIFY(messages.isEmpty());
        // Slots below StoredResultSets hold rows and slot 15 is never made; result sets 15 to 19
        // appear only in the trace, which is read as UTF-16LE.
        for (int slot = 0; slot < TExecuteSQL::StoredResultSets; ++slot)
            QVERIFY2((*m_stores)[std::size_t(slot)]->hasRows(), qPrintable(QString::number(slot)));
        QVERIFY(!(*m_stores)[15]);

        QFile trace(traceFilePath());
        QVERIFY(trace.open(QIODevice::ReadOnly));
        const QString text = QStringDecoder(QStringDecoder::Utf16LE)(trace.readAll());
        for (int index = 15; index < 20; ++index)
            QVERIFY(text.contains(QStringLiteral("TExecuteSQL.ProcessResultSets.ResultSetIndex: %1").arg(index)));
        QVERIFY(!text.contains(QStringLiteral("ResultSetIndex: 14")));
    }

    void anEngineErrorGivesItsLevelLineAndErrors()
    {
        const QStringList messages = runCycle(QStringLiteral("SELECT 1;\nSELECT * FROM nowhere"));
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[0], QStringLiteral("Level 16, State 1, Line 2"));
        QVERIFY(messages[1].startsWith(QStringLiteral("SQL error ")));
        QVERIFY(messages[1].contains(QStringLiteral("nowhere")));
        QCOMPARE(m_receiver->windowIds.size(), 1);
        // A failed cycle leaves the thread ready for the next one.
        QVERIFY(runCycle(QStringLiteral("SELECT 1")).isEmpty());
    }

    void failureLinesByKind_data()
    {
        QTest::addColumn<std::shared_ptr<std::exception>>("error");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("engine error with two errors")
            << std::shared_ptr<std::exception>(std::make_shared<dal::EngineError>(
                   19, QStringLiteral("first"), 16, 1, 3,
                   QList<dal::EngineErrorItem>{{19, QStringLiteral("first")}, {787, QStringLiteral("second")}}))
            << QStringList{"Level 16, State 1, Line 3", "SQL error 19: first", "SQL error 787: second"};
        // The fixed text for a statement without rows counts as no failure and yields no lines.
        QTest::newRow("no result set: not a failure")
            << std::shared_ptr<std::exception>(std::make_shared<dal::DalError>(
                   QStringLiteral("Query must return exactly one result set - use Execute")))
            << QStringList{};
        QTest::newRow("other layer failure")
            << std::shared_ptr<std::exception>(std::make_shared<dal::DalError>(QStringLiteral("Ünïcödé failure")))
            << QStringList{"Ünïcödé failure"};
        QTest::newRow("any other exception")
            << std::shared_ptr<std::exception>(std::make_shared<std::runtime_error>("out of luck"))
            << QStringList{"out of luck"};
    }

    void failureLinesByKind()
    {
        QFETCH(std::shared_ptr<std::exception>, error);
        QFETCH(QStringList, lines);
        QCOMPARE(TExecuteSQL::failureMessageLines(*error), lines);
    }

    void cancelEndsTheCycleWithItsCompletion()
    {
        m_thread->setSQL(endlessQuery);
        m_thread->Resume();
        QTRY_VERIFY(m_query->isExecuting());
        QVERIFY(!m_thread->isIdle());
        m_query->breakExec();
        QTRY_COMPARE_WITH_TIMEOUT(m_receiver->windowIds.size(), 1, 10000);
        QVERIFY(m_thread->isIdle());
        const QStringList messages = m_thread->Messages();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[0], QStringLiteral("Level 16, State 2, Line 1"));
        QVERIFY(messages[1].endsWith(QStringLiteral("The command was cancelled.")));
        // Processing events again must not bring a second completion.
        QCoreApplication::processEvents();
        QCOMPARE(m_receiver->windowIds.size(), 1);
    }

    void aResumeBeforeTheThreadSuspendedRunsTheNextCycle()
    {
        m_thread->setSQL(endlessQuery);
        m_thread->Resume();
        QTRY_VERIFY(m_query->isExecuting());
        // This Resume comes while the endless cycle is still running, and it must still lead to a
        // second cycle.
        m_thread->setSQL(QStringLiteral("SELECT 1"));
        m_thread->Resume();
        m_query->breakExec();
        QTRY_COMPARE_WITH_TIMEOUT(m_receiver->windowIds.size(), 2, 10000);
        QTRY_VERIFY(m_thread->isIdle());
        // Messages hold only the second cycle, so the cancel of the first leaves none.
        QVERIFY(m_thread->Messages().isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(m_receiver->windowIds.size(), 2);
    }

    void destroyingDuringACycleEndsTheThread()
    {
        m_thread->setSQL(endlessQuery);
        m_thread->Resume();
        QTRY_VERIFY(m_query->isExecuting());
        m_query->breakExec();
        // Destroying the thread returns only once the query has stopped, as the check after it
        // requires.
        m_thread.reset();
        QVERIFY(!m_query->isExecuting());
    }
};

TESSALY_TEST_MAIN(TestExecuteSQL)
#include "tst_executesql.moc"
