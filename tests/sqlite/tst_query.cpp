/*
 * Tests a query object on one compact-database connection: multi-statement commands and their
 * result sets, error lines counted from the start of the command, GO batches, script transactions,
 * cancels, time-outs and failed commits. FailingCommits installs an SQLite commit hook that turns
 * chosen commits into rollbacks, so tests can check which statements' rows survive. Slots share
 * the items table with ids 1 to 3, and each slot deletes the rows it adds so the next slot sees
 * the same three. names() reads rows back, and failingLine() runs a command to its end and returns
 * its error line.
 */
#include "TestEnvironment.h"
#include "TestFixtures.h"

#include "engine/EngineError.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"

#include <QScopeGuard>

#include <sqlite3.h>

#include <set>
#include <thread>

using namespace dal;

namespace {

// Fails the commits with the given numbers (from 1) while it is installed.
class FailingCommits
{
public:
    // SQLite keeps one commit hook per connection, so this replaces any hook set before, passing
    // this as the hook's argument.
    FailingCommits(sqlite3* db, std::set<int> failing)
        : m_db(db)
        , m_failing(std::move(failing))
    {
        sqlite3_commit_hook(m_db, &FailingCommits::hook, this);
    }
    // The hook holds this, so it must be removed on destruction, and copying is refused.
    ~FailingCommits() { sqlite3_commit_hook(m_db, nullptr, nullptr); }
    FailingCommits(const FailingCommits&) = delete;
    FailingCommits& operator=(const FailingCommits&) = delete;

private:
    static int hook(void* self)
    {
        auto* commits = static_cast<FailingCommits*>(self);
        // Every commit on the connection is counted, from 1; a nonzero return makes SQLite roll
        // that commit back.
        return commits->m_failing.contains(++commits->m_count) ? 1 : 0;
    }

    sqlite3* m_db;
    std::set<int> m_failing;
    int m_count = 0;
};

// The recursion has no stop condition, so only a cancel or a time-out ends the count.
const QString endlessQuery = QStringLiteral(
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n");

} // namespace

class TestQuery : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;
    TMSCompactConnection m_connection;

    void run(const QString& sql) { fixtures::execute(m_connection, sql); }

    QStringList names(const QString& where)
    {
        TMSQuery query(m_connection);
        // where is inserted as written, and rows come back in id order.
        query.setSql(QStringLiteral("SELECT name FROM items WHERE ") + where + QStringLiteral(" ORDER BY id"));
        query.open();
        QStringList found;
        for (; !query.eof(); query.next())
            found << query.asString(0);
        return found;
    }

    // The line of the engine error a command fails with; 0 when it does not fail.
    int failingLine(const QString& sql)
    {
        TMSQuery query(m_connection);
        query.setSql(sql);
        try {
            query.execute();
            // Draining every result set runs the later statements, so their errors surface here
            // too.
            while (query.nextResultSet()) {
            }
        } catch (const EngineError& error) {
            // Lines count from 1 at the start of the whole command, across GO separators.
            return error.line();
        }
        return 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString path = m_files.scratchPath(QStringLiteral("query.sdf"));
        TMSCompactConnection::createDatabase(path, {});
        m_connection.setDatabase(path);
        m_connection.open();
        run(QStringLiteral("CREATE TABLE items (id int, name nvarchar(20));"
                           "INSERT INTO items VALUES (1, 'one'), (2, 'two'), (3, 'three')"));
    }

    void severalResultSetsFromOneCommand()
    {
        TMSQuery query(m_connection);
        // Six statements but only three SELECTs, so three result sets.
        query.setSql(QStringLiteral("INSERT INTO items VALUES (4, 'four');\r\n"
                                    "SELECT id FROM items WHERE id <= 2 ORDER BY id;\r\n"
                                    "UPDATE items SET name = 'FOUR' WHERE id = 4;\r\n"
                                    "SELECT name FROM items WHERE id = 4;\r\n"
                                    "SELECT id FROM items WHERE id > 100;\r\n"
                                    "DELETE FROM items WHERE id = 4"));
        // execute stops on the first set, with the INSERT before it already done.
        query.execute();
        QVERIFY(query.isExecuting());
        QCOMPARE(query.fieldCount(), 1);
        QCOMPARE(query.fieldDef(0).name, QStringLiteral("id"));
        QCOMPARE(query.asInteger(0), 1);
        query.next();
        QCOMPARE(query.asInteger(0), 2);
        query.next();
        QVERIFY(query.eof());

        // Moving on runs the UPDATE, so this set already shows 'FOUR'.
        QVERIFY(query.nextResultSet());
        QCOMPARE(query.value(0).toString(), QStringLiteral("FOUR"));

        // A SELECT without rows is still a result set: eof, yet with its field.
        QVERIFY(query.nextResultSet());
        QVERIFY(query.eof());
        QCOMPARE(query.fieldCount(), 1);

        // The final DELETE has now run, which brings the count below back to 3.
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
        try {
            query.open();
            QFAIL("open succeeded");
        } catch (const EngineError&) {
            QFAIL("an engine error instead of the layer's complaint");
        } catch (const DalError& error) {
            QCOMPARE(error.message(), QStringLiteral("Query must return exactly one result set - use Execute"));
        }
        // The refused open must not leave the query executing, so the same query can still
        // execute.
        QVERIFY(!query.isExecuting());
        query.execute();
        QVERIFY(!query.isActive());
    }

    void errorLineCountsFromTheCommandStart_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("number");
        QTest::newRow("syntax error on line 3") << "SELECT 1;\r\nSELECT 2;\r\nSELEC 3;\r\nSELECT 4" << 3 << 1;
        QTest::newRow("missing table: the statement's first line")
            << "SELECT 1\nFROM items;\n\nSELECT *\nFROM nowhere" << 4 << 1;
        // A missing column is reported at its own line, not where its statement starts.
        QTest::newRow("missing column on the third line of a statement")
            << "SELECT id,\n name,\n nothing\nFROM items" << 3 << 1;
        // Negating the smallest bigint inside abs overflows at run time; the comment line counts
        // toward the line number.
        QTest::newRow("run-time error at the statement's line")
            << "SELECT 1;\n-- comment\nINSERT INTO items VALUES (1, 'x');\nSELECT abs(-9223372036854775807 - 1)" << 4 << 1;
        // The rewritten date calls must not shift the reported line.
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
            while (query.nextResultSet()) {
            }
            QFAIL("no error");
        } catch (const EngineError& error) {
            QCOMPARE(int(error.line()), line);
            QCOMPARE(error.number() & 0xFF, number);
            QCOMPARE(error.severity(), 16);
            QCOMPARE(error.state(), 1);
            QCOMPARE(error.errors().size(), 1);
            QCOMPARE(error.errors().first().number, error.number());
            QVERIFY(!error.errors().first().message.isEmpty());
        }
        QVERIFY(!query.isExecuting());
    }

    void goBatchesRunUpToTheFailingStatement()
    {
        const QString script = QStringLiteral("INSERT items VALUES (50, 'b1');\r\n"
                                              "GO\r\n"
                                              "INSERT INTO items VALUES (51, 'b2');\r\n"
                                              "INSERT INTO items VALUES (52, 'b2'),\r\n"
                                              "  (53, DATEADD(day, 1, 'not a date'));\r\n"
                                              "INSERT INTO items VALUES (54, 'b2')\r\n"
                                              "go -- the third batch\r\n"
                                              "INSERT INTO items VALUES (55, 'b3')");
        QCOMPARE(failingLine(script), 4);
        // 51 stays; 52 and 53 of the failing statement, 54 after it and 55 in the next batch are
        // absent.
        QCOMPARE(names(QStringLiteral("id >= 50")), QStringList({"b1", "b2"}));
        run(QStringLiteral("DELETE items WHERE id >= 50"));
    }

    void unterminatedTextFailsAtTheLineWhereItStarts()
    {
        QCOMPARE(failingLine(QStringLiteral("INSERT INTO items VALUES (60, 'u');\n\nSELECT 'open;\nGO\nSELECT 1")), 3);
        QCOMPARE(failingLine(QStringLiteral("SELECT 1;\nSELECT [open")), 2);
        QCOMPARE(names(QStringLiteral("id = 60")), QStringList{"u"});
        run(QStringLiteral("DELETE items WHERE id = 60"));
    }

    void scriptTransactionsKeepTheirMeaning()
    {
        // A named transaction begun before a GO and committed by name after it keeps row 72.
        run(QStringLiteral("INSERT INTO items VALUES (70, 'kept');\n"
                           "BEGIN TRANSACTION;\nINSERT INTO items VALUES (71, 'undone');\nROLLBACK TRANSACTION;\n"
                           "BEGIN TRAN outer_work\nGO\nINSERT INTO items VALUES (72, 'committed');\nCOMMIT TRAN outer_work;\n"
                           "INSERT INTO items VALUES (73, 'after')"));
        QCOMPARE(names(QStringLiteral("id >= 70")), QStringList({"kept", "committed", "after"}));
        // A transaction left open by one command is not committed; the next command's ROLLBACK
        // removes row 74.
        run(QStringLiteral("BEGIN TRANSACTION; INSERT INTO items VALUES (74, 'open')"));
        run(QStringLiteral("ROLLBACK"));
        QCOMPARE(names(QStringLiteral("id = 74")), QStringList());
        QVERIFY(failingLine(QStringLiteral("COMMIT TRANSACTION")) == 1);
        run(QStringLiteral("DELETE items WHERE id >= 70"));
    }

    void aTenMegabyteStatementRuns()
    {
        QString statement = QStringLiteral("CREATE TABLE big (n int, text nvarchar(100))\nGO\nINSERT big VALUES ");
        // Each row's text holds a semicolon and GO, neither of which may split the statement.
        const QString row = QStringLiteral("(%1, N'a row of the one big statement, with a ; and a GO inside: GO'),\n");
        for (int n = 0; n < 140000; ++n)
            statement += row.arg(n);
        statement += QStringLiteral("(-1, 'last');\nSELECT count(*), sum(n) FROM big");
        QVERIFY(statement.size() > 10'000'000);
        TMSQuery query(m_connection);
        query.setSql(statement);
        query.open();
        QCOMPARE(query.asInteger(0), 140001);
        // 0 to 139,999 sum to 9,799,930,000, past int, and the last row adds -1.
        QCOMPARE(query.asInteger(1), qint64(139999) * 140000 / 2 - 1);
        query.close();
        run(QStringLiteral("DROP TABLE big"));
    }

    void cancelledWriteKeepsTheStatementsBeforeIt()
    {
        TMSQuery query(m_connection);
        query.setSql(QStringLiteral("INSERT INTO items VALUES (80, 'before');\nINSERT INTO items VALUES (81, 'before');\n"
                                    "INSERT INTO items SELECT 100, 'endless' WHERE (") + endlessQuery + QStringLiteral(") > 0"));
        std::optional<EngineError> failure;
        // execute blocks, so it runs on a worker while this thread cancels it.
        std::thread worker([&] {
            try {
                query.execute();
            } catch (const EngineError& error) {
                failure = error;
            }
        });
        // The pause lets the worker reach the endless third statement before the break.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        query.breakExec();
        // join makes the worker's write to failure visible before it is read.
        worker.join();
        QVERIFY(failure.has_value());
        QCOMPARE(failure->message(), QStringLiteral("The command was cancelled."));
        QCOMPARE(int(failure->line()), 3);
        QCOMPARE(names(QStringLiteral("id >= 80")), QStringList({"before", "before"}));
        run(QStringLiteral("DELETE items WHERE id >= 80"));
    }

    void aFailingCommitKeepsTheStatementsBeforeTheFailingOne()
    {
        const QString script = QStringLiteral("INSERT INTO items VALUES (90, 'kept');\n"
                                              "INSERT INTO items VALUES (91, 'fails');\n"
                                              "INSERT INTO items VALUES (92, 'never run');\n"
                                              "SELECT count(*) FROM items");
        {
            // The batch's commit fails, then the commit of its second statement run on its own.
            const FailingCommits commits(m_connection.handle(), {1, 3});
            // Row 90's own commit is commit 2, which succeeds; 91's is commit 3, so 91 is lost and
            // 92 never runs.
            QCOMPARE(failingLine(script), 2);
        }
        QCOMPARE(names(QStringLiteral("id >= 90")), QStringList{"kept"});
        {
            // The DELETE commits on its own, then the batch's commit fails.
            const FailingCommits commits(m_connection.handle(), {2});
            // No error is reported, and the rows below show every statement committed.
            QCOMPARE(failingLine(QStringLiteral("DELETE items WHERE id >= 90;\n") + script), 0);
        }
        QCOMPARE(names(QStringLiteral("id >= 90")), QStringList({"kept", "fails", "never run"}));
        run(QStringLiteral("DELETE items WHERE id >= 90"));
    }

    void aRedoneBatchDrawsTheSameIdentities()
    {
        run(QStringLiteral("CREATE TABLE drawn (id int IDENTITY(10, 5), name nvarchar(10))"));
        const FailingCommits commits(m_connection.handle(), {1});
        TMSQuery query(m_connection);
        query.setSql(QStringLiteral("INSERT drawn (name) VALUES ('a');\nINSERT drawn (name) VALUES ('b');\n"
                                    "SELECT @@IDENTITY, (SELECT group_concat(id) FROM drawn)"));
        query.open();
        // Seed 10 and step 5 must give 10 and 15 again, not 20 and 25, after the failed first run.
        QCOMPARE(query.asInteger(0), 15);
        QCOMPARE(query.asString(1), QStringLiteral("10,15"));
        query.close();
        run(QStringLiteral("DROP TABLE drawn"));
    }

    void aReaderOfAnotherConnectionFailsTheFirstWrite()
    {
        sqlite3* reader = nullptr;
        QCOMPARE(sqlite3_open_v2(m_connection.database().toUtf8().constData(), &reader, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // The guard closes the reader however the slot ends, even on a failed check.
        const auto closeReader = qScopeGuard([reader] { sqlite3_close_v2(reader); });
        sqlite3_stmt* read = nullptr;
        QCOMPARE(sqlite3_exec(reader, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_prepare_v2(reader, "SELECT id FROM items", -1, &read, nullptr), SQLITE_OK);
        // A stepped statement inside BEGIN keeps the reader's read transaction open during the
        // write.
        QCOMPARE(sqlite3_step(read), SQLITE_ROW);
        QCOMPARE(failingLine(QStringLiteral("INSERT INTO items VALUES (95, 'a');\n"
                                            "INSERT INTO items VALUES (96, 'b');")), 1);
        sqlite3_finalize(read);
        sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
        // Neither row was written.
        QCOMPARE(names(QStringLiteral("id >= 95")), QStringList());
    }

    void cancelFromAnotherThreadStopsALongQuery()
    {
        TMSQuery query(m_connection);
        const fixtures::Cancellation cancellation = fixtures::cancelSecondStatement(query, endlessQuery);
        QVERIFY(cancellation.wasExecuting);
        QVERIFY(cancellation.milliseconds < 1000);
        QVERIFY(cancellation.failure.has_value());
        QCOMPARE(cancellation.failure->message(), QStringLiteral("The command was cancelled."));
        QCOMPARE(int(cancellation.failure->line()), 2);
        // The cancel carries state 2; the errors in errorLineCountsFromTheCommandStart carry state
        // 1.
        QCOMPARE(cancellation.failure->state(), 2);
        QVERIFY(!query.isExecuting());

        // The same query object must work again after the cancel.
        query.setSql(QStringLiteral("SELECT 5"));
        query.open();
        QCOMPARE(query.asInteger(0), 5);
    }

    void commandTimeoutInterruptsAStatement()
    {
        TMSQuery query(m_connection);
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
        // A break with nothing running must not cancel the next command.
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
        // The second id gets the suffix _1 as its field name.
        QCOMPARE(query.fieldDef(1).name, QStringLiteral("id_1"));
        // The description keeps the real column name and its base table.
        QCOMPARE(query.columnDescription(1).columnName, QStringLiteral("id"));
        QCOMPARE(query.columnDescription(1).baseTable, QStringLiteral("items"));
        // Field lookup ignores case.
        QCOMPARE(query.fieldIndex(QStringLiteral("ID_1")), 1);
    }
};

TESSALY_TEST_MAIN(TestQuery)
#include "tst_query.moc"
