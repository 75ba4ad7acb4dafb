/*
 * Exercises the query class against a scratch database that initTestCase creates once. The tests
 * cover several result sets from one command, the error when open meets a statement without rows,
 * engine errors whose line counts from the start of the command text, cancelling from another
 * thread, the command time-out, and distinct field names for repeated columns. Every test uses the
 * one shared connection and the items table, so later checks rely on the rows the setup inserts.
 */
#include "TestEnvironment.h"

#include "dal/EngineError.h"
#include "dal/TMSCompactConnection.h"
#include "dal/TMSQuery.h"

#include <QElapsedTimer>

#include <thread>

using namespace dal;

namespace {

// A recursive count with no stop condition, so it runs until it is cancelled or times out; the
// cancel and time-out tests use it.
const QString endlessQuery = QStringLiteral(
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n");

} // namespace

class TestQuery : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;
    TMSCompactConnection m_connection;

    // Runs a command that returns no rows through a short-lived query on the shared connection;
    // only the setup uses it.
    void run(const QString& sql)
    {
        TMSQuery query(m_connection);
        query.setSql(sql);
        query.execute();
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString path = m_files.scratchPath(QStringLiteral("query.sdf"));
        TMSCompactConnection::createDatabase(path, {});
        m_connection.setDatabase(path);
        m_connection.open();
        // Both statements go through one execute; the three rows are what the count and join
        // checks below expect.
        run(QStringLiteral("CREATE TABLE items (id int, name nvarchar(20));"
                           "INSERT INTO items VALUES (1, 'one'), (2, 'two'), (3, 'three')"));
    }

    void severalResultSetsFromOneCommand()
    {
        TMSQuery query(m_connection);
        query.setSql(QStringLiteral("INSERT INTO items VALUES (4, 'four');\r\n"
                                    "SELECT id FROM items WHERE id <= 2 ORDER BY id;\r\n"
                                    "UPDATE items SET name = 'FOUR' WHERE id = 4;\r\n"
                                    "SELECT name FROM items WHERE id = 4;\r\n"
                                    "SELECT id FROM items WHERE id > 100;\r\n"
                                    "DELETE FROM items WHERE id = 4"));
        query.execute();
        // execute passes over the INSERT, which has no rows, and stops on the first SELECT; the
        // query stays executing while statements remain.
        QVERIFY(query.isExecuting());
        QCOMPARE(query.fieldCount(), 1);
        QCOMPARE(query.fieldDef(0).name, QStringLiteral("id"));
        QCOMPARE(query.asInteger(0), 1);
        query.next();
        QCOMPARE(query.asInteger(0), 2);
        query.next();
        QVERIFY(query.eof());

        // Moving on runs the UPDATE and stops on the next SELECT, whose value shows the UPDATE has
        // already taken effect.
        QVERIFY(query.nextResultSet());
        QCOMPARE(query.value(0).toString(), QStringLiteral("FOUR"));

        // A SELECT that matches nothing still counts as a result set: it is at eof at once but
        // still has its one field.
        QVERIFY(query.nextResultSet());
        QVERIFY(query.eof());
        QCOMPARE(query.fieldCount(), 1);

        // No result set is left, so this call runs the trailing DELETE and ends the command; the
        // count of 3 below shows that row 4 was removed.
        QVERIFY(!query.nextResultSet());
        QVERIFY(!query.isActive());
        QVERIFY(!query.isExecuting());
        TMSQuery count(m_connection);
        count.setSql(QStringLiteral("SELECT count(*) FROM items"));
        count.open();
        QCOMPARE(count.asInteger(0), 3);
    }

    void openWithoutResultSetFailsWithTheKnownText()
    {
        TMSQuery query(m_connection);
        query.setSql(QStringLiteral("UPDATE items SET name = name WHERE id = 1"));
        // EngineError is caught first so that an engine failure can be told apart from the layer's
        // own DalError with its fixed text.
        try {
            query.open();
            QFAIL("open succeeded");
        } catch (const EngineError&) {
            QFAIL("an engine error instead of the layer's complaint");
        } catch (const DalError& error) {
            QCOMPARE(error.message(), QStringLiteral("Query must return exactly one result set - use Execute"));
        }
        // The failed open leaves the query idle and still usable; execute then leaves it inactive
        // because the UPDATE has no rows.
        QVERIFY(!query.isExecuting());
        query.execute();
        QVERIFY(!query.isActive());
    }

    void errorLineCountsFromTheCommandStart_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("number");
        // Each row gives a script, the line of the error counted from the first line of the whole
        // text, and the expected low byte of the error number.
        QTest::newRow("syntax error on line 3") << "SELECT 1;\r\nSELECT 2;\r\nSELEC 3;\r\nSELECT 4" << 3 << 1;
        // The expected line is 4, where the failing statement starts, not 5, where the missing
        // table is named.
        QTest::newRow("missing table: the statement's first line")
            << "SELECT 1\nFROM items;\n\nSELECT *\nFROM nowhere" << 4 << 1;
        QTest::newRow("missing column on the third line of a statement")
            << "SELECT id,\n name,\n nothing\nFROM items" << 3 << 1;
        QTest::newRow("run-time error at the statement's line")
            << "SELECT 1;\n-- comment\nINSERT INTO items VALUES (1, 'x');\nSELECT abs(-9223372036854775807 - 1)" << 4 << 1;
        // The date functions come before the bad name, and the reported line must still be 3,
        // where that name stands.
        QTest::newRow("rewritten date part before the error")
            << "SELECT DATEADD(day, 1, '2008-01-01'),\n       DATEPART(month, '2008-01-01'),\n       nosuchcolumn" << 3 << 1;
    }

    void errorLineCountsFromTheCommandStart()
    {
        QFETCH(QString, sql);
        QFETCH(int, line);
        QFETCH(int, number);
        TMSQuery query(m_connection);
        query.setSql(sql);
        try {
            query.execute();
            // Runs every remaining statement so that an error in any of them is raised.
            while (query.nextResultSet()) {
            }
            QFAIL("no error");
        } catch (const EngineError& error) {
            QCOMPARE(int(error.line()), line);
            // Only the low eight bits of the number are compared.
            QCOMPARE(error.number() & 0xFF, number);
            QCOMPARE(error.severity(), 16);
            QCOMPARE(error.state(), 1);
            QCOMPARE(error.errors().size(), 1);
            QCOMPARE(error.errors().first().number, error.number());
            QVERIFY(!error.errors().first().message.isEmpty());
        }
        QVERIFY(!query.isExecuting());
    }

    void cancelFromAnotherThreadStopsALongQuery()
    {
        TMSQuery query(m_connection);
        query.setSql(QStringLiteral("SELECT 1;\n") + endlessQuery);
        // started is set once execute has returned on SELECT 1, so the endless second statement
        // runs inside nextResultSet on the worker.
        std::atomic<bool> started = false;
        std::optional<EngineError> failure;
        QElapsedTimer clock;
        std::thread worker([&] {
            try {
                query.execute();
                started = true;
                query.nextResultSet();
            } catch (const EngineError& error) {
                failure = error;
            }
        });
        while (!started)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Gives the worker time to get inside the endless statement before the cancel.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        QVERIFY(query.isExecuting());
        clock.start();
        query.breakExec();
        worker.join();
        QVERIFY(clock.elapsed() < 1000);
        QVERIFY(failure.has_value());
        QCOMPARE(failure->message(), QStringLiteral("The command was cancelled."));
        QCOMPARE(int(failure->line()), 2);
        QCOMPARE(failure->state(), 2);
        QVERIFY(!query.isExecuting());

        // The same query object must still work after a cancel.
        query.setSql(QStringLiteral("SELECT 5"));
        query.open();
        QCOMPARE(query.asInteger(0), 5);
    }

    void commandTimeoutInterruptsAStatement()
    {
        TMSQuery query(m_connection);
        // One second; the expected message below spells the count exactly as given.
        query.setCommandTimeout(1);
        query.setSql(endlessQuery);
        try {
            query.execute();
            QFAIL("no time-out");
        } catch (const EngineError& error) {
            QCOMPARE(error.message(), QStringLiteral("The command timed out after 1 seconds."));
            QCOMPARE(error.line(), 1);
        }
        QVERIFY(!query.isExecuting());
    }

    void breakWhileIdleChangesNothing()
    {
        TMSQuery query(m_connection);
        // A break with nothing running must not linger and cancel the next open.
        query.breakExec();
        query.setSql(QStringLiteral("SELECT 7"));
        query.open();
        QCOMPARE(query.asInteger(0), 7);
    }

    void duplicateColumnNamesGetDistinctFieldNames()
    {
        TMSQuery query(m_connection);
        query.setSql(QStringLiteral("SELECT a.id, b.id FROM items a JOIN items b ON a.id = b.id"));
        query.open();
        QCOMPARE(query.fieldDef(0).name, QStringLiteral("id"));
        // The repeated name gets a suffix for the field, while the column description keeps the
        // source name and table; fieldIndex finds the suffixed name in any case.
        QCOMPARE(query.fieldDef(1).name, QStringLiteral("id_1"));
        QCOMPARE(query.columnDescription(1).columnName, QStringLiteral("id"));
        QCOMPARE(query.columnDescription(1).baseTable, QStringLiteral("items"));
        QCOMPARE(query.fieldIndex(QStringLiteral("ID_1")), 1);
    }
};

TESSALY_TEST_MAIN(TestQuery)
#include "tst_query.moc"
