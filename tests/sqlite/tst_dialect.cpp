/*
 * Exercises the T-SQL-flavoured dialect of the compact connection: the object browser's catalogue
 * templates, IDENTITY columns and @@IDENTITY, how stored values are coerced to their column types,
 * T-SQL functions, TOP, and how errors are reported. initTestCase builds one shared database with
 * the tables Orders, O'Brien's and Log plus a few rows. Qt runs the slots in declaration order,
 * and the identity numbers expected by the later slots depend on the inserts made before them.
 * Statements go through run(), which drains every result set, or through select(), which returns
 * the rows joined by '|'.
 */
#include "TestEnvironment.h"
#include "TestFixtures.h"

#include "engine/EngineError.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"
#include "table/TVirtualTable.h"

using namespace dal;

namespace {

// The object browser's catalogue templates, line by line, joined by CR LF.
const QString userTablesSql = QStringLiteral("SELECT TABLE_NAME\r\nFROM INFORMATION_SCHEMA.TABLES \r\nORDER BY TABLE_NAME");
// Every %s is replaced with the quoted table name by forTable, so the templates are never used as
// they stand.
const QString columnsSql = QStringLiteral(
    "SELECT \r\n ORDINAL_POSITION,\r\n COLUMN_NAME,\r\n IS_NULLABLE,\r\n DATA_TYPE,\r\n CHARACTER_MAXIMUM_LENGTH,\r\n"
    " NUMERIC_PRECISION,\r\n NUMERIC_SCALE,\r\n COLUMN_HASDEFAULT,\r\n COLUMN_DEFAULT,\r\n AUTOINC_NEXT,\r\n"
    " AUTOINC_SEED,\r\n AUTOINC_INCREMENT\r\nFROM INFORMATION_SCHEMA.COLUMNS \r\nWHERE TABLE_NAME = '%s' \r\n"
    "ORDER BY ORDINAL_POSITION\r\n");
// The AUTOINC_SEED IS NOT NULL filter keeps only identity columns, so a table without one, or a
// table that does not exist, yields no rows.
const QString identitySql = QStringLiteral(
    "SELECT \r\n COLUMN_NAME,\r\n AUTOINC_SEED,\r\n AUTOINC_INCREMENT,\r\n AUTOINC_NEXT\r\n"
    "FROM INFORMATION_SCHEMA.COLUMNS \r\nWHERE TABLE_NAME = '%s' \r\n  AND AUTOINC_SEED IS NOT NULL");
// UNIQUE is bracketed because it is a keyword. The -- comment ends at the CR LF, so FROM on the
// next line is still read.
const QString indexesSql = QStringLiteral(
    "SELECT \r\n INDEX_NAME,\r\n PRIMARY_KEY,\r\n [UNIQUE],\r\n COLUMN_NAME,\r\n COLLATION -- 1 = ASC, 2 = DESC\r\n"
    "FROM INFORMATION_SCHEMA.INDEXES\r\nWHERE TABLE_NAME = '%s'\r\nORDER BY INDEX_NAME, ORDINAL_POSITION");

// Doubles every single quote before substituting, so O'Brien's becomes O''Brien''s inside the
// template's '%s' literal and the statement still parses.
QString forTable(const QString& sqlTemplate, const QString& table)
{
    QString quoted = table;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    // The template is const, and QString::replace changes its object in place, so the work is done
    // on a copy.
    QString text = sqlTemplate;
    return text.replace(QStringLiteral("%s"), quoted);
}

} // namespace

class TestDialect : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;
    TMSCompactConnection m_connection;

    QStringList select(const QString& sql) { return fixtures::selectRows(m_connection, sql); }

    // Steps through nextResultSet until it returns false, so every statement of a multi-statement
    // script runs. An error in a later statement is thrown from this loop rather than from
    // execute.
    void run(const QString& sql)
    {
        TMSQuery query(m_connection);
        query.setSql(sql);
        query.execute();
        while (query.nextResultSet()) {
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString path = m_files.scratchPath(QStringLiteral("dialect.sdf"));
        TMSCompactConnection::createDatabase(path, {});
        m_connection.setDatabase(path);
        m_connection.open();
        // Orders' identity starts at 100 and steps by 5: two inserts give 100 and 105, so the next
        // value is 110. Log gives ids 1 and 2, deletes 2, and AUTOINCREMENT keeps its next value
        // at 3. O'Brien's gets rowids 1 to 3, so its next value is 4.
        run(QStringLiteral(
            "CREATE TABLE Orders (\r\n"
            "  OrderId int IDENTITY(100, 5) NOT NULL PRIMARY KEY,\r\n"
            "  Customer nvarchar(40) NOT NULL,\r\n"
            "  Amount money DEFAULT 0,\r\n"
            "  Placed datetime,\r\n"
            "  Price numeric(10,2));\r\n"
            "CREATE INDEX IX_Orders_Customer ON Orders (Customer ASC, Placed DESC);\r\n"
            "CREATE TABLE [O'Brien's] (Id INTEGER PRIMARY KEY, Note ntext, Code nchar(4) UNIQUE);\r\n"
            "CREATE TABLE Log (Id INTEGER PRIMARY KEY AUTOINCREMENT, Text nvarchar(10));\r\n"
            "INSERT INTO Log (Text) VALUES ('a'), ('b'); DELETE FROM Log WHERE Id = 2;\r\n"
            "INSERT INTO Orders (Customer, Placed) VALUES ('Ann', '2008-01-10 13:45:07.123');\r\n"
            "INSERT INTO Orders (Customer) VALUES ('Bob');\r\n"
            "INSERT INTO [O'Brien's] (Note) VALUES ('x'), ('y'), ('z')"));
    }

    void userTablesTemplateListsUserTablesOnly()
    {
        // The bracketed name is listed without its brackets, and the names come back sorted.
        QCOMPARE(select(userTablesSql), QStringList({"Log", "O'Brien's", "Orders"}));
    }

    void columnsTemplate_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("rows");
        // AUTOINC_NEXT is 110 = 100 + 2 × 5 after two rows. The DEFAULT 0 gives Amount HASDEFAULT
        // True with the default text 0. money reports precision 19 and scale 4.
        QTest::newRow("identity table") << "Orders" << QStringList{
            "1|OrderId|NO|int|NULL|10|0|False|NULL|110|100|5",
            "2|Customer|NO|nvarchar|40|NULL|NULL|False|NULL|NULL|NULL|NULL",
            "3|Amount|YES|money|NULL|19|4|True|0|NULL|NULL|NULL",
            "4|Placed|YES|datetime|NULL|NULL|NULL|False|NULL|NULL|NULL|NULL",
            "5|Price|YES|numeric|NULL|10|2|False|NULL|NULL|NULL|NULL"};
        // An INTEGER PRIMARY KEY is reported as an identity with seed 1 and step 1. Its next value
        // is 4 after three rows, and its type name is lower case.
        QTest::newRow("quoted name, rowid key") << "O'Brien's" << QStringList{
            "1|Id|NO|integer|NULL|10|0|False|NULL|4|1|1",
            "2|Note|YES|ntext|536870911|NULL|NULL|False|NULL|NULL|NULL|NULL",
            "3|Code|YES|nchar|4|NULL|NULL|False|NULL|NULL|NULL|NULL"};
    }

    void columnsTemplate()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, rows);
        QCOMPARE(select(forTable(columnsSql, table)), rows);
    }

    void identityTemplate()
    {
        QCOMPARE(select(forTable(identitySql, QStringLiteral("Orders"))), QStringList{"OrderId|100|5|110"});
        QCOMPARE(select(forTable(identitySql, QStringLiteral("O'Brien's"))), QStringList{"Id|1|1|4"});
        // Next is 3 even though only id 1 is left, because the deleted id 2 is not handed out
        // again.
        QCOMPARE(select(forTable(identitySql, QStringLiteral("Log"))), QStringList{"Id|1|1|3"});
        QCOMPARE(select(forTable(identitySql, QStringLiteral("Nowhere"))), QStringList());
    }

    void indexesTemplate()
    {
        // The COLLATION values come from the template's comment: Customer is ASC (1) and Placed is
        // DESC (2). The key index's name is not fixed by this test, so only the end of the third
        // row is checked.
        const QStringList orders = select(forTable(indexesSql, QStringLiteral("Orders")));
        QCOMPARE(orders.size(), 3);
        QCOMPARE(orders.at(0), QStringLiteral("IX_Orders_Customer|False|False|Customer|1"));
        QCOMPARE(orders.at(1), QStringLiteral("IX_Orders_Customer|False|False|Placed|2"));
        QVERIFY(orders.at(2).endsWith(QStringLiteral("|True|True|OrderId|1")));
        // The key is named PK_ followed by the table name, and Code's unique index takes the
        // autoindex name built from the table name.
        QCOMPARE(select(forTable(indexesSql, QStringLiteral("O'Brien's"))),
                 QStringList({"PK_O'Brien's|True|True|Id|1", "sqlite_autoindex_O'Brien's_1|False|True|Code|1"}));
    }

    void catalogueFieldsHaveTheirKinds()
    {
        TMSQuery query(m_connection);
        query.setSql(forTable(indexesSql, QStringLiteral("Orders")));
        // The query is opened so that field definitions exist to inspect. The checks require
        // boolean, integer and wide-string kinds for these catalogue columns.
        query.open();
        QVERIFY(query.fieldDef(query.fieldIndex(QStringLiteral("UNIQUE"))).isBooleanField());
        QVERIFY(query.fieldDef(query.fieldIndex(QStringLiteral("PRIMARY_KEY"))).isBooleanField());
        QVERIFY(query.fieldDef(query.fieldIndex(QStringLiteral("COLLATION"))).isIntegerField());
        QVERIFY(query.fieldDef(query.fieldIndex(QStringLiteral("INDEX_NAME"))).isWideStringField());
    }

    void identityValuesAndAtAtIdentity()
    {
        // IDENTITY(10, 10) gives 10 and then 20. @@IDENTITY is matched case-insensitively and also
        // reports the rowid key of O'Brien's, which is 4 after that table's three rows.
        run(QStringLiteral("CREATE TABLE Numbers (n int IDENTITY(10, 10), label nvarchar(5))"));
        QCOMPARE(select(QStringLiteral("INSERT INTO Numbers (label) VALUES ('a'); SELECT @@IDENTITY")), QStringList{"10"});
        QCOMPARE(select(QStringLiteral("INSERT INTO Numbers (label) VALUES ('b'); SELECT @@identity")), QStringList{"20"});
        QCOMPARE(select(QStringLiteral("INSERT INTO [O'Brien's] (Note) VALUES ('w'); SELECT @@IDENTITY")), QStringList{"4"});
        QCOMPARE(select(QStringLiteral("SELECT n, label FROM Numbers ORDER BY n")), QStringList({"10|a", "20|b"}));
        // After a drop and re-create, numbering restarts at the new seed 1, so identity state does
        // not outlive DROP TABLE.
        run(QStringLiteral("DROP TABLE Numbers; CREATE TABLE Numbers (n int IDENTITY(1, 1), label nvarchar(5));"
                           "INSERT INTO Numbers (label) VALUES ('c')"));
        QCOMPARE(select(QStringLiteral("SELECT n FROM Numbers")), QStringList{"1"});
        // The re-created table has no identity, so the template returns nothing, and
        // INFORMATION_SCHEMA.TABLES must list no table whose name contains "identity".
        run(QStringLiteral("DROP TABLE Numbers; CREATE TABLE Numbers (n int, label nvarchar(5))"));
        QCOMPARE(select(forTable(identitySql, QStringLiteral("Numbers"))), QStringList());
        QCOMPARE(select(QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME LIKE '%identity%'")),
                 QStringList());
    }

    // integer is int's other name: an identity key spelt so keeps its seed and never
    // gives a deleted value again.
    void anIntegerIdentityKeyNumbersAsInt()
    {
        // Inserts give 100 and 105. After 105 is deleted, the next insert takes 110, not 105,
        // which leaves the reported next value at 115.
        run(QStringLiteral("CREATE TABLE Keys (k INTEGER IDENTITY(100, 5) PRIMARY KEY, label nvarchar(5));"
                           "INSERT INTO Keys (label) VALUES ('a'); INSERT INTO Keys (label) VALUES ('b');"
                           "DELETE FROM Keys WHERE k = 105; INSERT INTO Keys (label) VALUES ('c')"));
        QCOMPARE(select(QStringLiteral("SELECT k, label FROM Keys ORDER BY k")), QStringList({"100|a", "110|c"}));
        QCOMPARE(select(forTable(identitySql, QStringLiteral("Keys"))), QStringList{"k|100|5|115"});
        run(QStringLiteral("DROP TABLE Keys"));
    }

    // A value stored into a column takes the column's type, whichever way it arrives: as a
    // plain INSERT's bound literal, through an INSERT as written, UPDATE or INSERT ... SELECT.
    void storedValuesTakeTheirColumnsType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored"); // or the start of the error
        QTest::addColumn<bool>("fails");
        // 2.7 truncates to 2, and 3 * 1.5 = 4.5 truncates to 4. 1.005 rounds to 1.01 as a decimal,
        // whereas its nearest double is just below 1.005.
        QTest::newRow("int truncates a fraction") << "int" << "2.7" << "2" << false;
        QTest::newRow("int from text") << "int" << "'12'" << "12" << false;
        QTest::newRow("int from an expression") << "int" << "3 * 1.5" << "4" << false;
        QTest::newRow("int past its range") << "int" << "3000000000" << "Arithmetic overflow" << true;
        QTest::newRow("tinyint past its range") << "tinyint" << "300" << "Arithmetic overflow" << true;
        QTest::newRow("int from text that is no number") << "int" << "'x'" << "Conversion failed" << true;
        QTest::newRow("numeric rounds to its scale") << "numeric(10, 2)" << "7.335" << "7.34" << false;
        QTest::newRow("numeric half as written") << "numeric(10, 2)" << "1.005" << "1.01" << false;
        QTest::newRow("numeric past its precision") << "numeric(4, 2)" << "123.4" << "Arithmetic overflow" << true;
        QTest::newRow("numeric keeps what fits") << "numeric(4, 2)" << "12.5" << "12.50" << false;
        QTest::newRow("money rounds to four places") << "money" << "1.23456" << "1.2346" << false;
        QTest::newRow("bit is 1 for any other number") << "bit" << "7" << "True" << false;
        QTest::newRow("NULL stays NULL") << "int" << "NULL" << "NULL" << false;
    }

    void storedValuesTakeTheirColumnsType()
    {
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(QString, stored);
        QFETCH(bool, fails);
        // The pre-inserted row n = 3 gives the UPDATE a target. The values of n order the four
        // paths' results 1 to 4.
        run(QStringLiteral("CREATE TABLE stored (n int, v %1); INSERT INTO stored (n) VALUES (3)").arg(type));
        // The guard drops the table even when a QVERIFY returns early, so the next data row can
        // create it again.
        const auto dropTable = qScopeGuard([this] { run(QStringLiteral("DROP TABLE stored")); });
        const QStringList statements = {QStringLiteral("INSERT INTO stored (n, v) VALUES (1, %1)"),
                                        QStringLiteral("INSERT INTO stored (n, v) /* as written */ VALUES (2, %1)"),
                                        QStringLiteral("UPDATE stored SET v = %1 WHERE n = 3"),
                                        QStringLiteral("INSERT INTO stored (n, v) SELECT 4, %1")};
        // Every path must either succeed or throw an EngineError whose message starts with the
        // expected text.
        for (const QString& statement : statements) {
            try {
                run(statement.arg(value));
                QVERIFY2(!fails, qPrintable(statement));
            } catch (const EngineError& error) {
                QVERIFY2(fails && QString::fromUtf8(error.what()).startsWith(stored), error.what());
            }
        }
        // When every path fails, only row 3 remains, and its v is still NULL. When every path
        // succeeds, all four rows hold the same stored text.
        QCOMPARE(select(QStringLiteral("SELECT v FROM stored ORDER BY n")),
                 fails ? QStringList{"NULL"} : QStringList(4, stored));
    }

    void tsqlFunctions_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("result");
        // 2008 is a leap year, so January 31 plus one month clamps to February 29. DATEDIFF counts
        // boundaries crossed, so 23:59 to 00:01 is one day.
        QTest::newRow("DATEADD bare day") << "DATEADD(day, 1, '2008-01-31')" << "2008-02-01 00:00:00";
        QTest::newRow("DATEADD month clamps") << "DATEADD(mm, 1, '2008-01-31 10:00:00')" << "2008-02-29 10:00:00";
        QTest::newRow("DATEADD quoted part") << "DATEADD('hour', -2, '2008-01-01')" << "2007-12-31 22:00:00";
        QTest::newRow("DATEDIFF day") << "DATEDIFF(day, '2008-01-01 23:59', '2008-01-02 00:01')" << "1";
        QTest::newRow("DATEDIFF year") << "DATEDIFF(yy, '2007-12-31', '2008-01-01')" << "1";
        // 2008-01-06 is a Sunday. It is weekday 1, and it falls in week 2 because week 1 ended on
        // the Saturday.
        QTest::newRow("DATEPART weekday") << "DATEPART(dw, '2008-01-06')" << "1";
        QTest::newRow("DATEPART week") << "DATEPART(week, '2008-01-06')" << "2";
        QTest::newRow("DATENAME month") << "DATENAME(month, '2008-03-01')" << "March";
        // The inner DATEDIFF counts days from date 0, and adding them back to 0 drops the time of
        // day.
        QTest::newRow("DATEADD days from 1900") << "DATEADD(dd, DATEDIFF(dd, 0, '2008-05-06 13:00'), 0)" << "2008-05-06 00:00:00";
        QTest::newRow("LEN ignores trailing blanks") << "LEN('abc  ')" << "3";
        // The search starts at position 3 and ignores case, so 'B' is found at the last character,
        // position 4.
        QTest::newRow("CHARINDEX") << "CHARINDEX('B', 'abcb', 3)" << "4";
        QTest::newRow("PATINDEX") << "PATINDEX('%[0-9]%', 'ab12')" << "3";
        QTest::newRow("REPLICATE") << "REPLICATE('ab', 3)" << "ababab";
        QTest::newRow("STUFF") << "STUFF('abcdef', 2, 3, 'XY')" << "aXYef";
        QTest::newRow("STR") << "STR(123.456, 8, 2)" << "  123.46";
        // 123456 does not fit in width 3, so the result is three asterisks.
        QTest::newRow("STR overflow") << "STR(123456, 3)" << "***";
        // Text counts two bytes per character, so 'abc' has a data length of 6.
        QTest::newRow("DATALENGTH text") << "DATALENGTH('abc')" << "6";
        QTest::newRow("SPACE") << "'[' || SPACE(2) || ']'" << "[  ]";
        QTest::newRow("NEWID") << "LEN(NEWID())" << "36";
        QTest::newRow("LOG natural") << "ROUND(LOG(EXP(2)), 6)" << "2";
        QTest::newRow("ROUND negative") << "ROUND(1234, -2)" << "1200";
        QTest::newRow("CONVERT nvarchar") << "CONVERT(nvarchar(3), 'abcdef')" << "abc";
        QTest::newRow("CONVERT int") << "CONVERT(int, '42')" << "42";
        QTest::newRow("CONVERT date style") << "CONVERT(nvarchar(10), CAST('2008-01-10 13:45:07' AS datetime), 103)" << "10/01/2008";
        // 23 is the length of yyyy-mm-dd hh:mm:ss.mmm.
        QTest::newRow("GETDATE") << "LEN(GETDATE())" << "23";
        QTest::newRow("Unicode literal") << "N'Ærø' || n'!'" << "Ærø!";
        QTest::newRow("N as a name stays") << "(SELECT 2 AS N) * 3" << "6";
        QTest::newRow("binary literal") << "hex(0x0AFF00)" << "0AFF00";
        // An odd number of hex digits gets a leading zero, and 0x alone is an empty blob.
        QTest::newRow("binary literal odd digits") << "hex(0xABC)" << "0ABC";
        QTest::newRow("empty binary literal") << "length(0x)" << "0";
        QTest::newRow("datepart word in a string stays") << "'DATEADD(day, 1, x)'" << "DATEADD(day, 1, x)";
    }

    void tsqlFunctions()
    {
        QFETCH(QString, expression);
        QFETCH(QString, result);
        QCOMPARE(select(QStringLiteral("SELECT ") + expression), QStringList{result});
    }

    // GETDATE() is one time for every row and call of a statement, on the grid of 1/300
    // second that datetime holds; the next statement takes a new one.
    void getDateIsOneTimePerStatement()
    {
        // The recursive CTE yields 200000 rows, each with two GETDATE() calls. One distinct row
        // shows that every call in the statement saw the same time.
        const QStringList rows = select(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                                                       " WHERE i < 200000) SELECT GETDATE(), GETDATE() FROM n"));
        QCOMPARE(rows.size(), 200000);
        const QSet<QString> distinct(rows.begin(), rows.end());
        QCOMPARE(distinct.size(), 1);
        const QStringList both = rows.first().split(QLatin1Char('|'));
        QCOMPARE(both.value(0), both.value(1));
        // On the 1/300-second grid, the last millisecond digit can only be 0, 3 or 7.
        QVERIFY2(QStringLiteral("037").contains(both.value(0).right(1)), qPrintable(both.value(0)));
        // The 20 ms sleep spans several grid steps, so the next statement must see a different
        // time.
        QTest::qSleep(20);
        QVERIFY(select(QStringLiteral("SELECT GETDATE()")).first() != both.value(0));
    }

    void selectTop_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("TOP n") << "SELECT TOP 2 n FROM c" << QStringList{"1", "2"};
        QTest::newRow("TOP (n) after ORDER BY") << "SELECT TOP (3) n FROM c ORDER BY n DESC" << QStringList{"5", "4", "3"};
        // n % 2 gives the distinct values 0 and 1. ORDER BY 1 puts 0 first, and TOP 1 keeps only
        // that value.
        QTest::newRow("DISTINCT TOP") << "SELECT DISTINCT TOP 1 n % 2 FROM c ORDER BY 1" << QStringList{"0"};
        QTest::newRow("in a subquery") << "SELECT n FROM (SELECT TOP 1 n FROM c ORDER BY n DESC) AS x" << QStringList{"5"};
        QTest::newRow("before a line comment") << "SELECT TOP 1 n FROM c -- the first" << QStringList{"1"};
        QTest::newRow("in a string stays") << "SELECT 'SELECT TOP 1' FROM c WHERE n = 1" << QStringList{"SELECT TOP 1"};
    }

    void selectTop()
    {
        QFETCH(QString, select);
        QFETCH(QStringList, rows);
        // The CTE supplies the numbers 1 to 5 as table c for every data row.
        const QString numbers = QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 5) ");
        QCOMPARE(this->select(numbers + select), rows);
    }

    void selectTopInOneOfSeveralStatements()
    {
        TMSQuery query(m_connection);
        query.setSql(QStringLiteral("SELECT TOP 1 1 AS a UNION ALL SELECT 2;\nSELECT TOP 1 x FROM (SELECT 7 AS x);\n"
                                    "SELECT TOP 1 y FROM nowhere"));
        // Here the missing table in the third statement has to surface as an EngineError from
        // execute itself.
        QVERIFY_THROWS_EXCEPTION(EngineError, query.execute());
        // In this script, the first result set can be read before the second statement fails.
        query.setSql(QStringLiteral("SELECT TOP 1 x FROM (SELECT 7 AS x UNION ALL SELECT 8);\nSELECT TOP 1 y FROM nowhere"));
        query.execute();
        QCOMPARE(fixtures::rowsOf(query), QStringList{"7"});
        try {
            query.nextResultSet();
            QFAIL("a missing table must fail");
        } catch (const EngineError& error) {
            QCOMPARE(int(error.line()), 2);
        }
    }

    void expressionColumnsKeepTheUsersSpelling()
    {
        TMSQuery query(m_connection);
        query.setSql(QStringLiteral("SELECT @@IDENTITY, DATEADD(day, 1, '2008-01-01'), CONVERT(int, '5')"));
        query.open();
        // Column names keep the expression exactly as the user typed it.
        QCOMPARE(query.columnDescription(0).columnName, QStringLiteral("@@IDENTITY"));
        QCOMPARE(query.columnDescription(1).columnName, QStringLiteral("DATEADD(day, 1, '2008-01-01')"));
        QCOMPARE(query.fieldDef(2).name, QStringLiteral("CONVERT(int, '5')"));
    }

    void functionErrorsAreEngineErrors()
    {
        // An unknown date part, an unreadable date and an oversized REPLICATE must all surface as
        // EngineError.
        QVERIFY_THROWS_EXCEPTION(EngineError, select(QStringLiteral("SELECT DATEADD(fortnight, 1, '2008-01-01')")));
        QVERIFY_THROWS_EXCEPTION(EngineError, select(QStringLiteral("SELECT DATEADD(day, 1, 'not a date')")));
        QVERIFY_THROWS_EXCEPTION(EngineError, select(QStringLiteral("SELECT REPLICATE('x', 2000000000)")));
    }
};

TESSALY_TEST_MAIN(TestDialect)
#include "tst_dialect.moc"
