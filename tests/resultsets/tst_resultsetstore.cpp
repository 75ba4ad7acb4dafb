/*
 * Tests TResultSetDataLink against a compact database created in a scratch path, whose notes table
 * from initTestCase is shared by later tests. Storing an executed TMSQuery fills a rows table and
 * a column-definitions table, and finishDefinitions completes the definitions. The tests cover
 * type classification from declared column types, memo values read back as text, empty results and
 * statements without results, and failures during the read that leave the store empty. They also
 * cover a cancel that keeps the arrived rows and a reader on another thread that watches rows
 * arrive under readLock.
 */
#include "TestEnvironment.h"
#include "TestFixtures.h"

#include "engine/DalError.h"
#include "engine/EngineError.h"
#include "resultsets/TResultSetDataLink.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"

#include <atomic>
#include <thread>
#include <vector>

using dal::TMSCompactConnection;
using dal::TMSQuery;

namespace {

// rows rows of (id, name): 1, "row 1" ... ; value gives the second column's expression over i.
QString countingRows(int rows, const QString& value = QStringLiteral("'row ' || i"))
{
    // A recursive CTE counts 1 to rows; with rows = 3 it yields ids 1, 2, 3 named "row 1" to "row
    // 3", unless value replaces the name expression.
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "SELECT i AS id, %2 AS name FROM n")
        .arg(rows)
        .arg(value);
}

} // namespace

class TestResultSetStore : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;
    TMSCompactConnection m_connection;

    void execute(const QString& sql) { fixtures::execute(m_connection, sql); }

    // The usual call order is setSql, execute, store, then finishDefinitions; several tests split
    // these steps to look in between.
    void storeQuery(TResultSetDataLink& store, const QString& sql)
    {
        TMSQuery query(m_connection);
        query.setSql(sql);
        query.execute();
        store.store(query);
        store.finishDefinitions();
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString path = m_files.scratchPath(QStringLiteral("store.sdf"));
        // The database file is created first so the connection can be pointed at it and opened.
        TMSCompactConnection::createDatabase(path, {});
        m_connection.setDatabase(path);
        m_connection.open();
        // Three notes cover a non-ASCII memo, empty strings and NULLs, which
        // memoValuesReadBackAsText tells apart.
        execute(QStringLiteral(
            "CREATE TABLE notes (id int IDENTITY(1,1) PRIMARY KEY, title nvarchar(40), body ntext, plain text);"
            "INSERT INTO notes (title, body, plain) VALUES ('first', 'Ünïcödé body', 'plain body');"
            "INSERT INTO notes (title, body, plain) VALUES ('empty', '', '');"
            "INSERT INTO notes (title, body, plain) VALUES ('null', NULL, NULL);"));
    }

    void classifiesDeclaredTypes_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<int>("fieldType");
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<bool>("wide");
        // Each row gives the declared type, the expected field type code, the expected type name
        // text and the wide flag. Note that "text" is named "ntext" but is not wide, and binary(8)
        // and rowversion fall to "(unknown)".
        QTest::newRow("nvarchar(40)") << "nvarchar(40)" << 26 << "nvarchar (40)" << true;
        QTest::newRow("nchar(10)") << "nchar(10)" << 25 << "nchar (10)" << true;
        QTest::newRow("varchar(20)") << "varchar(20)" << 24 << "varchar (20)" << false;
        QTest::newRow("char(5)") << "char(5)" << 23 << "char (5)" << false;
        QTest::newRow("ntext") << "ntext" << 4 << "ntext" << true;
        QTest::newRow("text") << "text" << 4 << "ntext" << false;
        QTest::newRow("image") << "image" << 0 << "(unknown)" << false;
        QTest::newRow("varbinary(16)") << "varbinary(16)" << 2 << "varbinary (16)" << false;
        QTest::newRow("binary(16)") << "binary(16)" << 1 << "binary (16)" << false;
        QTest::newRow("binary(8)") << "binary(8)" << 0 << "(unknown)" << false;
        QTest::newRow("rowversion") << "rowversion" << 0 << "(unknown)" << false;
        QTest::newRow("uniqueidentifier") << "uniqueidentifier" << 7 << "uniqueidentifier" << false;
        QTest::newRow("bit") << "bit" << 14 << "bit" << false;
        QTest::newRow("tinyint") << "tinyint" << 13 << "tinyint" << false;
        QTest::newRow("smallint") << "smallint" << 12 << "smallint" << false;
        QTest::newRow("int") << "int" << 11 << "integer" << false;
        QTest::newRow("integer") << "integer" << 11 << "integer" << false;
        QTest::newRow("identity") << "int IDENTITY(5,2)" << 11 << "integer" << false;
        QTest::newRow("bigint") << "bigint" << 10 << "bigint" << false;
        QTest::newRow("numeric(18,2)") << "numeric(18,2)" << 15 << "decimal (18, 2)" << false;
        QTest::newRow("decimal(10,3)") << "decimal(10,3)" << 15 << "decimal (10, 3)" << false;
        QTest::newRow("money") << "money" << 17 << "money" << false;
        QTest::newRow("smallmoney") << "smallmoney" << 18 << "smallmoney" << false;
        QTest::newRow("float") << "float" << 19 << "float" << false;
        QTest::newRow("real") << "real" << 20 << "real" << false;
        QTest::newRow("datetime") << "datetime" << 21 << "datetime" << false;
    }

    void classifiesDeclaredTypes()
    {
        QFETCH(QString, declared);
        QFETCH(int, fieldType);
        QFETCH(QString, typeName);
        QFETCH(bool, wide);
        // Each row gets its own table, named from the data tag with non-word characters turned to
        // underscores, e.g. "nvarchar(40)" becomes "t_nvarchar_40_", since the tables stay in the
        // shared database.
        const QString table = QStringLiteral("t_%1").arg(QString::fromLatin1(QTest::currentDataTag())
                                                             .replace(QRegularExpression(QStringLiteral("\\W")),
                                                                      QStringLiteral("_")));
        execute(QStringLiteral("CREATE TABLE %1 (c %2)").arg(table, declared));
        TResultSetDataLink store;
        // The alias makes fldColumn ("shown") differ from fldBaseColumn ("c"), so the test can
        // tell the two apart.
        storeQuery(store, QStringLiteral("SELECT c AS shown FROM %1").arg(table));
        const dal::TVirtualTable& definitions = store.columnDefinitions();
        QCOMPARE(definitions.recordCount(), 1);
        QCOMPARE(definitions.asString(0, TResultSetDataLink::fldTable), table);
        QCOMPARE(definitions.asString(0, TResultSetDataLink::fldColumn), QStringLiteral("shown"));
        QCOMPARE(definitions.asString(0, TResultSetDataLink::fldBaseColumn), QStringLiteral("c"));
        QCOMPARE(definitions.asInteger(0, TResultSetDataLink::fldFieldType), fieldType);
        QCOMPARE(definitions.asString(0, TResultSetDataLink::fldType), typeName);
        QCOMPARE(definitions.asBoolean(0, TResultSetDataLink::fldIsWideString), wide);
        QCOMPARE(definitions.asInteger(0, TResultSetDataLink::fldMemtableIndex), 0);
    }

    void definitionsFollowColumnOrderAndShowFourFields()
    {
        TResultSetDataLink store;
        storeQuery(store, QStringLiteral("SELECT title, id, 1 + 1 AS two FROM notes"));
        const dal::TVirtualTable& definitions = store.columnDefinitions();
        // The definitions table has ten fields, and only four of them are marked visible.
        QCOMPARE(definitions.fieldCount(), 10);
        QStringList visible;
        for (int field = 0; field < definitions.fieldCount(); ++field) {
            if (definitions.fieldDef(field).visible)
                visible << definitions.fieldDef(field).name;
        }
        QCOMPARE(visible, (QStringList{"Table", "Column", "Type", "Base column"}));
        QCOMPARE(definitions.recordCount(), 3);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(definitions.asInteger(row, TResultSetDataLink::fldMemtableIndex), row);
        // Size 40 comes from title's nvarchar(40).
        QCOMPARE(definitions.asInteger(0, TResultSetDataLink::fldSize), 40);
        // The computed column has no source table, yet is still typed "integer".
        QCOMPARE(definitions.asString(2, TResultSetDataLink::fldTable), QString());
        QCOMPARE(definitions.asString(2, TResultSetDataLink::fldType), QStringLiteral("integer"));
    }

    void typeStaysEmptyUntilDefinitionsAreFinished()
    {
        TResultSetDataLink store;
        TMSQuery query(m_connection);
        query.setSql(QStringLiteral("SELECT title FROM notes"));
        query.execute();
        store.store(query);
        // Before finishDefinitions the type text is still empty; it is filled in only by that
        // call.
        QCOMPARE(store.columnDefinitions().asString(0, TResultSetDataLink::fldType), QString());
        store.finishDefinitions();
        QCOMPARE(store.columnDefinitions().asString(0, TResultSetDataLink::fldType), QStringLiteral("nvarchar (40)"));
    }

    void memoValuesReadBackAsText()
    {
        TResultSetDataLink store;
        storeQuery(store, QStringLiteral("SELECT body, plain FROM notes ORDER BY id"));
        const dal::TVirtualTable& rows = store.rowsTable();
        // The ntext column is tagged 1 and the text column 0 in the rows table.
        QCOMPARE(rows.fieldDef(0).tag, 1);
        QCOMPARE(rows.fieldDef(1).tag, 0);
        QCOMPARE(store.memoText(0, 0), QStringLiteral("Ünïcödé body"));
        // The length is counted in characters: "Ünïcödé body" is 12, fewer than its UTF-8 bytes.
        QCOMPARE(store.memoLength(0, 0), 12);
        QCOMPARE(store.memoText(0, 1), QStringLiteral("plain body"));
        // An empty body is kept as a non-null empty string, while the NULL row stays null in both
        // columns.
        QVERIFY(!rows.isNull(1, 0));
        QCOMPARE(store.memoText(1, 0), QString());
        QVERIFY(rows.isNull(2, 0));
        QVERIFY(rows.isNull(2, 1));
    }

    void emptyResultSetStillHoldsRows()
    {
        TResultSetDataLink store;
        QVERIFY(!store.hasRows());
        storeQuery(store, QStringLiteral("SELECT * FROM notes WHERE id < 0"));
        // A query with no matching rows still counts as having rows, with zero records but four
        // column definitions.
        QVERIFY(store.hasRows());
        QCOMPARE(store.rowsTable().recordCount(), 0);
        QCOMPARE(store.columnDefinitions().recordCount(), 4);
    }

    void statementWithoutResultSetLeavesTheStoreEmpty()
    {
        TResultSetDataLink store;
        // An UPDATE yields no result set, so hasRows stays false.
        storeQuery(store, QStringLiteral("UPDATE notes SET title = title WHERE id < 0"));
        QVERIFY(!store.hasRows());
        QCOMPARE(store.columnDefinitions().recordCount(), 0);
    }

    void resultSetFailingWhileReadIsNotKept()
    {
        TResultSetDataLink store;
        storeQuery(store, QStringLiteral("SELECT id FROM notes"));
        TMSQuery query(m_connection);
        // Rows with ids 1 and 2 read fine; for id 3, SQLite's abs of the qint64 minimum overflows
        // and raises an error part way through the read.
        query.setSql(QStringLiteral("SELECT CASE WHEN id < 3 THEN id ELSE abs(-9223372036854775807 - 1) END AS v"
                                    " FROM notes ORDER BY id"));
        query.execute();
        QVERIFY_THROWS_EXCEPTION(dal::DalError, store.store(query));
        // The earlier stored result is gone too, not only the failed one.
        QVERIFY(!store.hasRows());
        QCOMPARE(store.columnDefinitions().recordCount(), 0);
    }

    // A reader on another thread sees the count grow by whole chunks, and every row below
    // it complete, also when a later value turns a column to text while it reads.
    void rowsArriveInGrowingChunksOfCompleteRows_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("lastText");
        QTest::newRow("text") << "'row ' || i" << "row %1";
        QTest::newRow("integer turned to text") << "CASE WHEN i = 30000 THEN 'thirty thousand' ELSE i END" << "%1";
    }

    void rowsArriveInGrowingChunksOfCompleteRows()
    {
        QFETCH(QString, value);
        QFETCH(QString, lastText);
        constexpr int total = 60000;
        TResultSetDataLink store;
        TMSQuery query(m_connection);
        query.setSql(countingRows(total, value));
        query.execute();
        std::vector<int> announced;
        // done is atomic because the worker sets it while this thread polls it; announced is
        // touched only by the worker until join.
        std::atomic<bool> done = false;
        std::jthread worker([&] {
            store.store(query, [&announced](int rows) { announced.push_back(rows); });
            done = true;
        });
        std::vector<int> seen{0};
        while (!done) {
            // Each poll holds the read lock, so the count and the rows below it are read as one
            // consistent state.
            const auto lock = store.readLock();
            const int rows = store.arrivedRows();
            QVERIFY(rows >= seen.back());
            if (rows > seen.back())
                seen.push_back(rows);
            // The final count is skipped because 60000 is not a multiple of 64 (60000 % 64 = 32).
            if (rows == 0 || rows == total)
                continue;
            QCOMPARE(rows % 64, 0);
            const int last = rows - 1;
            // The last arrived row must be complete: e.g. at 128 rows, record 127 holds id 128.
            QCOMPARE(store.rowsTable().asInteger(last, 0), last + 1);
            // Row 30000 holds "thirty thousand" in the integer case, so only the other rows are
            // checked against the expected text.
            if (last + 1 != 30000)
                QCOMPARE(store.rowsTable().asString(last, 1), lastText.arg(last + 1));
        }
        worker.join();
        QCOMPARE(announced.back(), total);
        QVERIFY(std::is_sorted(announced.begin(), announced.end()));
        QVERIFY(announced.size() > 10);
        QCOMPARE(store.arrivedRows(), total);
        // isArriving stays true after the last row until finishDefinitions runs.
        QVERIFY(store.isArriving()); // until the definitions are finished
        store.finishDefinitions();
        QVERIFY(!store.isArriving());
        QVERIFY(!store.isIncomplete());
        QCOMPARE(store.columnDefinitions().recordCount(), 2);
    }

    void cancelWhileRowsArriveKeepsTheArrivedRows()
    {
        TResultSetDataLink store;
        TMSQuery query(m_connection);
        query.setSql(countingRows(5'000'000));
        query.execute();
        // The first announcement cancels the query, so store throws EngineError part way through
        // the five million rows.
        QVERIFY_THROWS_EXCEPTION(dal::EngineError, store.store(query, [&query](int) { query.breakExec(); }));
        QVERIFY(store.hasRows());
        QVERIFY(store.isIncomplete());
        QVERIFY(store.arrivedRows() >= 1024);
        QVERIFY(store.arrivedRows() < 5'000'000);
        // Even after the cancel, the last arrived row is complete and its name matches its
        // position.
        QCOMPARE(store.rowsTable().asString(store.arrivedRows() - 1, 1),
                 QStringLiteral("row %1").arg(store.arrivedRows()));
        QCOMPARE(store.columnDefinitions().recordCount(), 2);
        // clear also resets the incomplete flag.
        store.clear();
        QVERIFY(!store.isIncomplete());
    }

    void resultSetFailingAfterRowsArrivedIsNotKept()
    {
        TResultSetDataLink store;
        TMSQuery query(m_connection);
        // The error comes at i = 10000, after chunks were already announced, so this tests
        // discarding rows that a reader may have seen.
        query.setSql(countingRows(20000, QStringLiteral("CASE WHEN i < 10000 THEN i ELSE abs(-9223372036854775807 - 1) END")));
        query.execute();
        int announcements = 0;
        QVERIFY_THROWS_EXCEPTION(dal::DalError, store.store(query, [&announcements](int) { ++announcements; }));
        QVERIFY(announcements > 0);
        QVERIFY(!store.hasRows());
        // Unlike a cancel, a failure does not leave the store incomplete; nothing is kept.
        QVERIFY(!store.isIncomplete());
        QCOMPARE(store.columnDefinitions().recordCount(), 0);
    }

    void clearEmptiesButKeepsSortStateAndHistory()
    {
        TResultSetDataLink store;
        storeQuery(store, QStringLiteral("SELECT * FROM notes"));
        // findHistory returns something appendable, and what is appended survives clear.
        store.findHistory() << QStringLiteral("first");
        store.clear();
        QVERIFY(!store.hasRows());
        QCOMPARE(store.columnDefinitions().recordCount(), 0);
        QCOMPARE(store.findHistory(), QStringList{QStringLiteral("first")});
        // After clear the sort state reads column 0, ascending, with the full count of highlight
        // positions.
        QCOMPARE(store.sortColumn(), 0);
        QVERIFY(!store.sortDescending());
        QCOMPARE(int(store.highlightPositions().size()), TResultSetDataLink::highlightPositionCount);
        storeQuery(store, QStringLiteral("SELECT id FROM notes"));
        QVERIFY(store.hasRows());
        QCOMPARE(store.rowsTable().recordCount(), 3);
    }

    void typeNamesOfCodesNeverAssigned_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("name");
        // These are code and size pairs that classification never produces; the sizes 0 and -1
        // select the "(max)" forms shown.
        QTest::newRow("varbinary max") << 2 << 0 << "varbinary (max)";
        QTest::newRow("text") << 3 << 0 << "text";
        QTest::newRow("image") << 5 << 0 << "image";
        QTest::newRow("timestamp") << 8 << 8 << "timestamp";
        QTest::newRow("varchar max") << 24 << -1 << "varchar (max)";
        QTest::newRow("nvarchar max") << 26 << -1 << "nvarchar (max)";
        // A code past the known range gives "(unknown)".
        QTest::newRow("out of range") << 27 << 0 << "(unknown)";
    }

    void typeNamesOfCodesNeverAssigned()
    {
        QFETCH(int, code);
        QFETCH(int, size);
        QFETCH(QString, name);
        QCOMPARE(TResultSetDataLink::typeName(code, size, 0, 0), name);
    }
};

TESSALY_TEST_MAIN(TestResultSetStore)
#include "tst_resultsetstore.moc"
