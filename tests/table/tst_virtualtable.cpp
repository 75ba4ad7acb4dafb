/*
 * Checks how query result sets copy into an in-memory table. It covers field types and sizes
 * inferred from values, reading values by kind, moving between result sets, and sorting. It also
 * covers building rows by hand, cancellation, and oddly stored dates and decimals. A temporary
 * database is made once in initTestCase and shared by every test, and some tests add their own
 * tables to it.
 */
#include "TestEnvironment.h"

#include "engine/DalError.h"
#include "engine/EngineError.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"
#include "table/ResultSetCopier.h"
#include "table/TVirtualTable.h"

using namespace dal;

class TestVirtualTable : public QObject
{
    Q_OBJECT

private:
    // Declared before the connection, so the temporary folders exist first and outlive it.
    TestEnvironment m_files;
    TMSCompactConnection m_connection;

    // Opens the query and copies its current result set into the table; the query ends with this
    // call.
    void copy(TVirtualTable& table, const QString& sql)
    {
        TMSQuery query(m_connection);
        query.setSql(sql);
        query.open();
        dal::ResultSetCopier::copyAll(query, table);
    }

private Q_SLOTS:
    // Runs once before all tests. It creates the database in the scratch folder and fills people
    // with three rows inserted out of id order, where ids 1 and 2 mix NULLs with empty values.
    void initTestCase()
    {
        const QString path = m_files.scratchPath(QStringLiteral("table.sdf"));
        TMSCompactConnection::createDatabase(path, {});
        m_connection.setDatabase(path);
        m_connection.open();
        TMSQuery query(m_connection);
        query.setSql(QStringLiteral(
            "CREATE TABLE people (id int, name nvarchar(40), amount money, score float, born datetime, active bit,"
            " notes ntext, photo image);"
            "INSERT INTO people VALUES (3, 'Cleo', 12.5, 1.25, '1990-05-01 08:30:00', 1, 'Ünïcödé notes', x'0AFF00');"
            "INSERT INTO people VALUES (1, 'alice', NULL, 2.5, '1985-12-24', 0, '', NULL);"
            "INSERT INTO people VALUES (2, 'Bob', -3, NULL, NULL, NULL, NULL, x'');"));
        query.execute();
    }

    void copiesFieldsAndRowsWithTheirKinds()
    {
        TVirtualTable table;
        copy(table, QStringLiteral("SELECT * FROM people ORDER BY id"));
        QVERIFY(table.isOpen());
        // Ordered by id, row 0 is alice (id 1), row 1 is Bob (id 2) and row 2 is Cleo (id 3).
        QCOMPARE(table.recordCount(), 3);
        QCOMPARE(table.fieldCount(), 8);
        QCOMPARE(table.fieldDef(1).name, QStringLiteral("name"));
        QCOMPARE(table.fieldDef(1).size, 40);
        QVERIFY(table.fieldDef(2).isCurrencyField());
        QCOMPARE(table.asInteger(2, 0), 3);
        QCOMPARE(table.asString(0, 1), QStringLiteral("alice"));
        QVERIFY(table.isNull(0, 2));
        // The money column shows four decimals, so 12.5 reads 12.5000.
        QCOMPARE(table.displayText(2, 2), QStringLiteral("12.5000"));
        QCOMPARE(table.asFloat(1, 2), -3.0);
        QCOMPARE(table.asDateTime(2, 4), QDateTime(QDate(1990, 5, 1), QTime(8, 30), Qt::UTC));
        // A date without a time shows midnight.
        QCOMPARE(table.displayText(0, 4), QStringLiteral("1985-12-24 00:00:00"));
        QCOMPARE(table.value(2, 5), QVariant(true));
        QCOMPARE(table.memoText(2, 6), QStringLiteral("Ünïcödé notes"));
        // Length counts characters, not UTF-8 bytes, so the accented text has 13.
        QCOMPARE(table.memoLength(2, 6), 13);
        // Empty text is not NULL: alice's notes are empty, while Bob's are NULL.
        QVERIFY(!table.isNull(0, 6));
        QCOMPARE(table.memoText(0, 6), QString());
        QVERIFY(table.isNull(1, 6));
        QCOMPARE(table.asBytes(2, 7), QByteArray::fromHex("0AFF00"));
        // Binary displays as 0x followed by uppercase hex.
        QCOMPARE(table.displayText(2, 7), QStringLiteral("0x0AFF00"));
        // Bob's photo x'' is an empty value, size 0 but not NULL.
        QCOMPARE(table.dataSize(1, 7), 0);
        QVERIFY(!table.isNull(1, 7));
    }

    void copiesFromTheCurrentRowOfAResultSet()
    {
        TMSQuery query(m_connection);
        query.setSql(QStringLiteral("SELECT id FROM people ORDER BY id; SELECT name FROM people WHERE id > 1 ORDER BY id"));
        query.execute();
        TVirtualTable first;
        dal::ResultSetCopier::copyAll(query, first);
        QCOMPARE(first.recordCount(), 3);
        // The copy reads the first result set to its end before the query can move on.
        QVERIFY(query.eof());
        QVERIFY(query.nextResultSet());
        TVirtualTable second;
        dal::ResultSetCopier::copyAll(query, second);
        QCOMPARE(second.recordCount(), 2);
        // The second set holds ids 2 and 3, so row 1 is Cleo.
        QCOMPARE(second.asString(1, 0), QStringLiteral("Cleo"));
        QVERIFY(!query.nextResultSet());
    }

    void emptyResultSetGivesAnOpenEmptyTable()
    {
        TVirtualTable table;
        copy(table, QStringLiteral("SELECT id, name FROM people WHERE id < 0"));
        // No rows still yields an open table with both columns defined.
        QVERIFY(table.isOpen());
        QCOMPARE(table.recordCount(), 0);
        QCOMPARE(table.fieldCount(), 2);
    }

    void valuesSizedByValuesAndWidenedToText()
    {
        TVirtualTable table;
        copy(table, QStringLiteral("SELECT CASE WHEN id = 2 THEN 'two and more' ELSE id END AS mixed,"
                                   " 'x' || name AS longer, 2147483648 * (id - 1) AS big FROM people ORDER BY id"));
        // The values 1, 'two and more' and 3 mix numbers and text, so the field becomes wide text
        // and the numbers read as their digits.
        QVERIFY(table.fieldDef(0).isWideStringField());
        QCOMPARE(table.asString(0, 0), QStringLiteral("1"));
        QCOMPARE(table.asString(1, 0), QStringLiteral("two and more"));
        // Size is the longest value: 'two and more' has 12 characters, and 'xalice' has 6.
        QCOMPARE(table.fieldDef(0).size, 12);
        QCOMPARE(table.fieldDef(1).size, 6);
        // For id 3, 2147483648 times 2 gives 4294967296, which is beyond 32 bits, so the field is
        // a large integer.
        QCOMPARE(table.fieldDef(2).dataType, DataType::LargeInt);
        QCOMPARE(table.asInteger(2, 2), Q_INT64_C(4294967296));
    }

    // A text or binary field typed by its first value keeps the numbers of later rows in the
    // engine's own text form.
    void numbersInTextAndBinaryFieldsKeepTheEnginesText()
    {
        TVirtualTable table;
        copy(table, QStringLiteral("SELECT CASE id WHEN 1 THEN 'one' WHEN 2 THEN 2.5 ELSE id END AS words,"
                                   " CASE id WHEN 1 THEN x'0A' ELSE id * 1.5 END AS bytes FROM people ORDER BY id"));
        // The first value 'one' makes the field text, and 2.5 and 3 read as 2.5 and 3. Both 'one'
        // and '2.5' have 3 characters, which gives size 3.
        QVERIFY(table.fieldDef(0).isWideStringField());
        QCOMPARE(table.asString(1, 0), QStringLiteral("2.5"));
        QCOMPARE(table.asString(2, 0), QStringLiteral("3"));
        QCOMPARE(table.fieldDef(0).size, 3);
        // x'0A' comes first and makes the field binary; 2 * 1.5 and 3 * 1.5 are stored as the
        // bytes of 3.0 and 4.5.
        QVERIFY(table.fieldDef(1).isBinaryField());
        QCOMPARE(table.asBytes(0, 1), QByteArray("\n"));
        QCOMPARE(table.asBytes(1, 1), QByteArray("3.0"));
        QCOMPARE(table.asBytes(2, 1), QByteArray("4.5"));
    }

    void sortsByIndexFieldsAndPositionsByRecord()
    {
        TVirtualTable table;
        // There is no ORDER BY, so only the sorts decide the positions checked below.
        copy(table, QStringLiteral("SELECT id, name, score FROM people"));
        table.sortByFieldNames(QStringLiteral("name"));
        // Sorting by name puts Bob and Cleo before alice, capitals first.
        QCOMPARE(table.asString(0, 1), QStringLiteral("Bob"));
        QCOMPARE(table.asString(2, 1), QStringLiteral("alice"));
        table.sort({{1, false, true}});
        // This sort on column 1 puts alice first, unlike the name sort above.
        QCOMPARE(table.asString(0, 1), QStringLiteral("alice"));
        table.sort({{2, true, false}});
        // Sorting column 2 this way gives the scores 2.5 (id 1), then 1.25 (id 3), then the NULL
        // of id 2 last.
        QCOMPARE(table.asInteger(0, 0), 1);
        QCOMPARE(table.asInteger(1, 0), 3);
        QVERIFY(table.isNull(2, 2));
        // An unknown field name throws DalError, and so does row 3 of a three-row table.
        QVERIFY_THROWS_EXCEPTION(DalError, table.sortByFieldNames(QStringLiteral("nothing")));
        QVERIFY_THROWS_EXCEPTION(DalError, table.value(3, 0));
    }

    void buildsRowsByHand()
    {
        TVirtualTable table;
        table.addField(QStringLiteral("index_name"), DataType::WideString, 128);
        table.addField(QStringLiteral("count"), DataType::Integer);
        table.addField(QStringLiteral("when"), DataType::DateTime);
        // Field names clash regardless of case, so COUNT collides with count.
        QVERIFY_THROWS_EXCEPTION(DalError, table.addField(QStringLiteral("COUNT"), DataType::Integer));
        table.open();
        // The date-time text is parsed into the field with its milliseconds kept.
        table.appendRecord({QStringLiteral("PK_x"), 2, QStringLiteral("2008-01-10 13:45:07.123")});
        // append() returns the new row's index, 1 here, and its count stays NULL.
        const int row = table.append();
        table.setValue(row, 0, QStringLiteral("IX_y"));
        QVERIFY(table.isNull(row, 1));
        // Text that is not a number cannot go into the integer field, and fields cannot be added
        // once the table is open.
        QVERIFY_THROWS_EXCEPTION(DalError, table.setValue(row, 1, QStringLiteral("many")));
        QVERIFY_THROWS_EXCEPTION(DalError, table.addField(QStringLiteral("late"), DataType::Integer));
        QCOMPARE(table.recordCount(), 2);
        QCOMPARE(table.displayText(0, 2), QStringLiteral("2008-01-10 13:45:07.123"));
        table.setValue(0, 0, QStringLiteral("PK_z"));
        QCOMPARE(table.asString(0, 0), QStringLiteral("PK_z"));
        // emptyTable drops the rows but keeps the fields; clearFields then drops the fields.
        table.emptyTable();
        QCOMPARE(table.recordCount(), 0);
        QCOMPARE(table.fieldCount(), 3);
        table.clearFields();
        QCOMPARE(table.fieldCount(), 0);
        table.close();
        QVERIFY(!table.isOpen());
    }

    void utf16MemoBytesAreReadAsText()
    {
        TVirtualTable table;
        table.addField(QStringLiteral("notes"), DataType::Memo);
        // With the field's tag set to 1, memo bytes are read as UTF-16 text.
        table.setFieldTag(0, 1);
        table.append();
        table.append();
        const QString text = QStringLiteral("wide ✓");
        // The raw UTF-16 of a six-character text, in 12 bytes.
        table.setValue(0, 0, QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
        // Two zero bytes read as empty text, yet the value is not NULL.
        table.setValue(1, 0, QByteArray(2, '\0'));
        QCOMPARE(table.memoText(0, 0), text);
        QCOMPARE(table.memoLength(0, 0), 6);
        QCOMPARE(table.memoText(1, 0), QString());
        QVERIFY(!table.isNull(1, 0));
    }

    void cancelledCopyLeavesAnEmptyTable()
    {
        TMSQuery query(m_connection);
        // A recursive query with no end, so it runs until broken.
        query.setSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n"));
        query.open();
        // The break is requested before the copy starts, so copyAll meets the cancellation.
        query.breakExec();
        TVirtualTable table;
        QVERIFY_THROWS_EXCEPTION(EngineError, dal::ResultSetCopier::copyAll(query, table));
        // The failed copy leaves no partial rows, and the query stops executing.
        QCOMPARE(table.recordCount(), 0);
        QVERIFY(!query.isExecuting());
    }

    // Neighbouring rows of a date-time field share the day read for the row before; a row
    // not in the canonical form must not stand for its day.
    void dateTimesAfterAnOddlyWrittenOneKeepTheirTime()
    {
        TMSQuery query(m_connection);
        query.setSql(QStringLiteral("CREATE TABLE stamps (n int, d datetime);"
                                    "INSERT INTO stamps VALUES (1, '2000-01-01 12:00:00    ');"
                                    "INSERT INTO stamps VALUES (2, '2000-01-01 05:06:07.008');"
                                    "INSERT INTO stamps VALUES (3, '2000-01-01 23:59:59.999');"
                                    "INSERT INTO stamps VALUES (4, '20000101   01:02:03.004')"));
        query.execute();
        TVirtualTable table;
        copy(table, QStringLiteral("SELECT d FROM stamps ORDER BY n"));
        // Rows 1 and 4 are not in canonical form: one has trailing spaces, and the other a compact
        // date with extra spaces. Row 4 must get its own time, 01:02:03.004, even after rows that
        // share its day.
        const QDate day(2000, 1, 1);
        QCOMPARE(table.asDateTime(0, 0), QDateTime(day, QTime(12, 0), Qt::UTC));
        QCOMPARE(table.asDateTime(1, 0), QDateTime(day, QTime(5, 6, 7, 8), Qt::UTC));
        QCOMPARE(table.asDateTime(2, 0), QDateTime(day, QTime(23, 59, 59, 999), Qt::UTC));
        QCOMPARE(table.asDateTime(3, 0), QDateTime(day, QTime(1, 2, 3, 4), Qt::UTC));
    }

    // A file made elsewhere may declare any precision and scale; the engine's limit is 38.
    void declaredPrecisionAndScaleAreHeldToTheEnginesLimit()
    {
        TMSQuery query(m_connection);
        query.setSql(QStringLiteral("CREATE TABLE wide (a decimal(5, 300000000), b numeric(300000000, 2), c decimal(-4, -2));"
                                    "INSERT INTO wide VALUES (0.5, 2.25, 3), (-0.7, 0, 0), (NULL, 1, 1)"));
        query.execute();
        TVirtualTable table;
        copy(table, QStringLiteral("SELECT a, b, c FROM wide"));
        // A scale above the precision is cut to it, so decimal(5, 300000000) gives 5 and 5.
        QCOMPARE(table.fieldDef(0).precision, 5);
        QCOMPARE(table.fieldDef(0).scale, 5);
        // A precision over 38 is held at 38, and the scale stays 2.
        QCOMPARE(table.fieldDef(1).precision, 38);
        QCOMPARE(table.fieldDef(1).scale, 2);
        // A negative precision and scale become 1 and 0.
        QCOMPARE(table.fieldDef(2).precision, 1);
        QCOMPARE(table.fieldDef(2).scale, 0);
        // Display pads to the scale: 0.5 shows as 0.50000, and b's 0 on the second row as 0.00.
        QCOMPARE(table.displayText(0, 0), QStringLiteral("0.50000"));
        QCOMPARE(table.displayText(1, 1), QStringLiteral("0.00"));
    }
};

// Expands to main(), which sets the offscreen platform and isolated folders, then runs the tests.
TESSALY_TEST_MAIN(TestVirtualTable)
#include "tst_virtualtable.moc"
