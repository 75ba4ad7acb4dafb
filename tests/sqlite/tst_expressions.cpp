/*
 * Tests how the engine evaluates SQL expressions, conversions, APPLY joins and error reports
 * against one scratch database. initTestCase creates the file and a three-row People table that
 * most later slots read. Each data-driven slot runs once per row, and rows that need extra tables
 * create them and drop them again. Slots run in declaration order. textColumnsIgnoreCase creates
 * Tags, and fileStaysReadableByTheSqliteShell later opens the same file in the sqlite3 shell and
 * relies on that table.
 */
#include "TestEnvironment.h"
#include "TestFixtures.h"

#include "engine/EngineError.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"

#include <QProcess>
#include <QStandardPaths>

using namespace dal;

class TestExpressions : public QObject
{
    Q_OBJECT

private:
    // Supplies the scratch location for the database file.
    TestEnvironment m_files;
    TMSCompactConnection m_connection;
    // Kept after initTestCase so the shell test can open the same file as the connection.
    QString m_path;

    // Wrappers that let each slot pass only SQL text; they always use the one shared connection.
    void run(const QString& sql) { fixtures::execute(m_connection, sql); }
    // The expected values later in this file show each row as one string, with its columns joined
    // by '|'.
    QStringList select(const QString& sql) { return fixtures::selectRows(m_connection, sql); }

    // The message and line of the engine error a command fails with.
    std::pair<QString, int> failure(const QString& sql)
    {
        try {
            TMSQuery query(m_connection);
            query.setSql(sql);
            query.execute();
            do {
                while (!query.eof())
                    query.next();
            } while (query.nextResultSet());
        } catch (const EngineError& error) {
            return {error.message(), error.line()};
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The connection is opened only once here, and every later slot shares it.
        m_path = m_files.scratchPath(QStringLiteral("expressions.sdf"));
        TMSCompactConnection::createDatabase(m_path, {});
        m_connection.setDatabase(m_path);
        m_connection.open();
        // Row 3 has NULL in Born, Pay, Ratio and Small. The AVG rows below depend on this, because
        // AVG skips NULLs. Row 1 has Small = 7, which the modulo-by-zero error row uses.
        run(QStringLiteral(
            "CREATE TABLE People (Id int IDENTITY PRIMARY KEY, Name nvarchar(40), Title nvarchar(10), Born datetime,"
            " Pay money, Ratio float, Small tinyint, Code uniqueidentifier);\r\n"
            "INSERT INTO People (Name, Title, Born, Pay, Ratio, Small) VALUES"
            " ('Smith', 'Dr', '2001-02-03 14:15:16.250', 1234.5, 2.5, 7),"
            " ('jones', NULL, '1999-12-31 23:59:59', 10, 0.125, 200),"
            " ('Ärger', 'Ms', NULL, NULL, NULL, NULL)"));
    }

    // Each row: an expression and the text of its value as the Compact engine gives it.
    void values_data()
    {
        // Most of the expected texts below can be checked by hand from People's rows or from the
        // literals.
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("value");
        QTest::newRow("text + text") << "'a' + 'b'" << "ab";
        QTest::newRow("function + text") << "RTRIM('a  ') + 'x'" << "ax";
        // 'abc .' has 5 characters. The trailing '.' keeps the space inside the string from being
        // dropped, so subtracting 1 gives 4.
        QTest::newRow("LEN of a concatenation") << "LEN('abc ' + '.') - 1" << "4";
        QTest::newRow("number + number") << "1 + 2" << "3";
        // The text '1' is converted to a number, so + adds instead of concatenating.
        QTest::newRow("text + number") << "'1' + 2" << "3";
        QTest::newRow("NULL + text") << "NULL + 'a'" << "NULL";
        QTest::newRow("columns concatenate") << "(SELECT Name + Title FROM People WHERE Id = 1)" << "SmithDr";
        QTest::newRow("NULL column propagates") << "(SELECT Name + Title FROM People WHERE Id = 2)" << "NULL";
        // Here the operands come from a derived table with no declared types. The operator is
        // chosen from the values at run time: text concatenates, a number and numeric text add,
        // and a date plus a number adds days.
        QTest::newRow("untyped texts concatenate per value") << "x + y FROM (SELECT 'a' AS x, 'b' AS y)" << "ab";
        QTest::newRow("untyped numbers add per value") << "x + y FROM (SELECT 1 AS x, '2' AS y)" << "3";
        QTest::newRow("untyped date + days per value")
            << "d + 1 FROM (SELECT CAST('2008-01-10' AS datetime) AS d)" << "2008-01-11 00:00:00";
        // MAX skips row 3's NULL, so the latest Born is row 1's, and one day is subtracted from
        // it.
        QTest::newRow("latest date - days") << "MAX(Born) - 1 FROM People" << "2001-02-02 14:15:16.250";
        QTest::newRow("date + days") << "(SELECT Born + 1 FROM People WHERE Id = 1)" << "2001-02-04 14:15:16.250";
        QTest::newRow("date - days") << "(SELECT Born - 1 FROM People WHERE Id = 1)" << "2001-02-02 14:15:16.250";
        // '1900-01-02' converts to one day, so adding it moves the date forward by 1 day, to
        // 02-04. '19000103' in the next row is two days and gives 02-05.
        QTest::newRow("date + text converts the text to datetime")
            << "(SELECT Born + '1900-01-02' FROM People WHERE Id = 1)" << "2001-02-04 14:15:16.250";
        QTest::newRow("text + date converts the text to datetime")
            << "(SELECT N'19000103' + Born FROM People WHERE Id = 1)" << "2001-02-05 14:15:16.250";
        QTest::newRow("CAST text to datetime") << "CAST('2012-12-12 12:12:12' AS datetime)" << "2012-12-12 12:12:12";
        // 12345 is 0x3039, so binary(2) holds exactly those two bytes. varbinary(8) holds the
        // int's four bytes, 0x00003039.
        QTest::newRow("CAST int to binary(2)") << "CAST(12345 AS binary(2))" << "0x3039";
        QTest::newRow("CAST int to varbinary") << "CAST(12345 AS varbinary(8))" << "0x00003039";
        QTest::newRow("CAST tinyint to binary") << "(SELECT CAST(Small AS varbinary(4)) FROM People WHERE Id = 1)" << "0x07";
        // An N'' string is stored as UTF-16LE, so 'A' and 'B' become 41 00 and 42 00. The
        // non-Unicode 'A' in the next row is one byte, padded with zeros to 4.
        QTest::newRow("CAST text to varbinary") << "CAST(N'AB' AS varbinary(10))" << "0x41004200";
        QTest::newRow("CAST text to binary pads") << "CAST('A' AS binary(4))" << "0x41000000";
        QTest::newRow("CAST to uniqueidentifier") << "CAST('6F9619FF-8B86-D011-B42D-00C04FC964FF' AS uniqueidentifier)"
                                                  << "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";
        // Casting a datetime to float gives days, and FLOOR drops the fractional day, which is the
        // time of day.
        QTest::newRow("date truncation") << "(SELECT CAST(FLOOR(CAST(Born AS float)) AS datetime) FROM People WHERE Id = 1)"
                                         << "2001-02-03 00:00:00";
        QTest::newRow("CONVERT date style 101") << "CONVERT(nvarchar(10), Born, 101) FROM People WHERE Id = 1" << "02/03/2001";
        // Style 101 formats as mm/dd/yyyy, which loses the time, so converting the text back gives
        // midnight.
        QTest::newRow("date through style 101") << "(SELECT CAST(CONVERT(nvarchar(10), Born, 101) AS datetime) FROM People WHERE Id = 1)"
                                                << "2001-02-03 00:00:00";
        QTest::newRow("CAST 1 AS money") << "CAST(1 AS money)" << "1.0000";
        QTest::newRow("float column to money") << "CAST(Ratio AS money) FROM People WHERE Id = 2" << "0.1250";
        QTest::newRow("money rounds to four places") << "CAST(2.123456 AS money)" << "2.1235";
        // 2.125 rounds up to 2.13. Halves round away from zero, as the negative row below shows
        // with -1.01.
        QTest::newRow("numeric scale") << "CAST(2.125 AS numeric(10,2))" << "2.13";
        // Written decimals round as written, though the double below them is just under the half.
        QTest::newRow("numeric half as written") << "CAST(1.005 AS numeric(10,2))" << "1.01";
        QTest::newRow("negative numeric half as written") << "CAST(-1.005 AS numeric(10,2))" << "-1.01";
        QTest::newRow("money half as written") << "CAST(1.00005 AS money)" << "1.0001";
        QTest::newRow("ROUND half as written") << "ROUND(1.005, 2)" << "1.01";
        QTest::newRow("just under a half stays down") << "CAST(1.00499 AS numeric(10,2))" << "1.00";
        // Casting to int truncates toward zero, so -2.7 becomes -2, not -3.
        QTest::newRow("CAST float to int truncates") << "CAST(-2.7 AS int)" << "-2";
        QTest::newRow("CAST text to int") << "CAST(' 42 ' AS int)" << "42";
        QTest::newRow("CAST text to bit") << "CAST('true' AS bit)" << "True";
        // A float converted to text without a length keeps six significant digits and writes a
        // three-digit exponent.
        QTest::newRow("CAST float to text") << "CAST(1234567.0E0 AS nvarchar)" << "1.23457e+006";
        // nvarchar(1) keeps only the first character of "42".
        QTest::newRow("CAST int to text") << "CAST(42 AS nvarchar(1))" << "4";
        QTest::newRow("CAST to nchar pads") << "'[' + CAST('ab' AS nchar(4)) + ']'" << "[ab  ]";
        // With no style, a datetime becomes text in the month-name form with a 12-hour clock.
        QTest::newRow("CAST date to text") << "(SELECT CAST(Born AS nvarchar(30)) FROM People WHERE Id = 1)" << "Feb  3 2001  2:15PM";
        // With no style, money gives two decimals. Style 1 adds thousands separators and style 2
        // keeps four decimals.
        QTest::newRow("CONVERT money to text") << "(SELECT CONVERT(nvarchar, Pay) FROM People WHERE Id = 1)" << "1234.50";
        QTest::newRow("CONVERT money style 1") << "(SELECT CONVERT(nvarchar, Pay, 1) FROM People WHERE Id = 1)" << "1,234.50";
        QTest::newRow("CONVERT money style 2") << "(SELECT CONVERT(nvarchar, Pay, 2) FROM People WHERE Id = 1)" << "1234.5000";
        // Style 101 reads '01/10/2008' as month/day, giving January 10. Style 103 reads it as
        // day/month, giving October 1.
        QTest::newRow("CONVERT style 101 on input") << "CONVERT(datetime, '01/10/2008', 101)" << "2008-01-10 00:00:00";
        QTest::newRow("CONVERT style 103 on input") << "CONVERT(datetime, '01/10/2008', 103)" << "2008-10-01 00:00:00";
        QTest::newRow("CONVERT month name") << "CONVERT(datetime, 'Jan 10 2008 3:04PM')" << "2008-01-10 15:04:00";
        // A number converts to datetime as days counted from 1900-01-01, so 1.5 is one and a half
        // days later.
        QTest::newRow("CONVERT days to datetime") << "CONVERT(datetime, 1.5)" << "1900-01-02 12:00:00";
        // datetime keeps time in steps of 1/300 second, shown as .000, .003 and .007. A value
        // rounds to the nearest step, and .999 rounds up into the next day.
        QTest::newRow("datetime ticks: .001 rounds down") << "CAST('2008-01-10 10:00:00.001' AS datetime)" << "2008-01-10 10:00:00";
        QTest::newRow("datetime ticks: .002 rounds to .003") << "CAST('2008-01-10 10:00:00.002' AS datetime)"
                                                              << "2008-01-10 10:00:00.003";
        QTest::newRow("datetime ticks: .005 rounds to .007") << "CAST('2008-01-10 10:00:00.005' AS datetime)"
                                                              << "2008-01-10 10:00:00.007";
        QTest::newRow("datetime ticks: .995 rounds to .997") << "CAST('2008-01-10 10:00:00.995' AS datetime)"
                                                              << "2008-01-10 10:00:00.997";
        QTest::newRow("datetime ticks: .999 to the next day") << "CONVERT(datetime, '1998-01-01 23:59:59.999')" << "1998-01-02 00:00:00";
        // 0.00000006 days is about 0.0052 s. That is nearer to 2/300 s than to 1/300 s, so it
        // rounds to .007.
        QTest::newRow("datetime ticks of a number") << "CONVERT(datetime, 0.00000006)" << "1900-01-01 00:00:00.007";
        // Style 3 formats as dd/mm/yy.
        QTest::newRow("CONVERT date style 3") << "(SELECT CONVERT(nvarchar(8), Born, 3) FROM People WHERE Id = 1)" << "03/02/01";
        QTest::newRow("UPPER of Unicode") << "UPPER(N'äöü')" << "ÄÖÜ";
        QTest::newRow("LOWER of Unicode") << "LOWER(N'ÆØÅ')" << "æøå";
        QTest::newRow("NCHAR") << "NCHAR(65)" << "A";
        QTest::newRow("NCHAR beyond ASCII") << "NCHAR(252)" << "ü";
        QTest::newRow("SQUARE") << "SQUARE(1.5)" << "2.25";
        // String comparison ignores case, for ASCII and for Unicode letters alike.
        QTest::newRow("literals compare ignoring case") << "CASE WHEN 'abc' = 'ABC' THEN 1 ELSE 0 END" << "1";
        QTest::newRow("Unicode literals compare ignoring case") << "CASE WHEN N'ä' = N'Ä' THEN 1 ELSE 0 END" << "1";
        // [a-c] matches one character in that range, and _ matches any single character.
        QTest::newRow("LIKE with a set") << "CASE WHEN 'b1' LIKE '[a-c]_' THEN 1 ELSE 0 END" << "1";
        QTest::newRow("LIKE Unicode ignoring case") << "CASE WHEN N'Ärger' LIKE N'är%' THEN 1 ELSE 0 END" << "1";
        QTest::newRow("NOT LIKE") << "CASE WHEN 'abc' NOT LIKE '[x]%' THEN 1 ELSE 0 END" << "1";
        // ESCAPE '!' makes the % after it a literal percent sign instead of a wildcard.
        QTest::newRow("LIKE escape") << "CASE WHEN '5%' LIKE '5!%' ESCAPE '!' THEN 1 ELSE 0 END" << "1";
        // AVG skips row 3's NULL: (7 + 200) / 2 = 103.5, which stays an int and is truncated to
        // 103. In the same way, Pay gives (1234.5 + 10) / 2 = 622.25 as money.
        QTest::newRow("AVG of int is an int") << "AVG(Small) FROM People" << "103";
        QTest::newRow("AVG of money is money") << "AVG(Pay) FROM People" << "622.2500";
        // Ratio averages to (2.5 + 0.125) / 2 = 1.3125. As numeric(10,3) the result gets scale 6,
        // but with scale 8 the larger scale is kept.
        QTest::newRow("AVG of numeric has scale 6 at least") << "AVG(CAST(Ratio AS numeric(10,3))) FROM People" << "1.312500";
        QTest::newRow("AVG of numeric keeps a larger scale") << "AVG(CAST(Ratio AS numeric(20,8))) FROM People"
                                                            << "1.31250000";
        QTest::newRow("AVG of float is float") << "AVG(Ratio) FROM People" << "1.3125";
        // Both operands are int, so the division is integer division and 7 / 2 gives 3.
        QTest::newRow("integer division") << "7 / 2" << "3";
    }

    // Prefixes SELECT, so rows may carry their own FROM and WHERE. Every row must produce exactly
    // one row of output.
    void values()
    {
        QFETCH(QString, expression);
        QFETCH(QString, value);
        const QStringList rows = select(QStringLiteral("SELECT ") + expression);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.front(), value);
    }

    // Uses open() so the field definitions can be read. An unaliased expression column is named
    // after its source text, as fieldDef(1) shows.
    void typedResultColumns()
    {
        TMSQuery query(m_connection);
        query.setSql(QStringLiteral("SELECT CAST(1 AS money), 'a' + N'b', CAST('2008-01-10' AS datetime)"));
        query.open();
        QVERIFY(query.fieldDef(0).isCurrencyField());
        QCOMPARE(query.displayText(0), QStringLiteral("1.0000"));
        QCOMPARE(query.fieldDef(1).name, QStringLiteral("'a' + N'b'"));
        QVERIFY(query.fieldDef(2).isDateTimeField());
    }

    // Numbers holds 1 to 10. Skipping 3 rows and taking 2 gives 4 and 5. In descending order,
    // skipping 8 leaves the last two, 2 and 1.
    void offsetFetch()
    {
        run(QStringLiteral("CREATE TABLE Numbers (n int); INSERT INTO Numbers (n) VALUES (1), (2), (3), (4), (5), (6), (7), (8), (9), (10)"));
        QCOMPARE(select(QStringLiteral("SELECT n FROM Numbers ORDER BY n OFFSET 3 ROWS FETCH NEXT 2 ROWS ONLY")),
                 QStringList({"4", "5"}));
        // Numbers is never dropped, so this slot can run only once per database.
        QCOMPARE(select(QStringLiteral("SELECT n FROM Numbers ORDER BY n DESC OFFSET 8 ROWS")), QStringList({"2", "1"}));
    }

    // Ann has orders of 20 and 10, and Bob has none. OUTER APPLY keeps Bob with NULL, while CROSS
    // APPLY and TOP 1 drop him. The Amount + 1 row gives 21 and 11, which are then sorted.
    void applyJoinsACorrelatedDerivedTable_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("OUTER APPLY TOP 1 ORDER BY")
            << "SELECT c.Name, [Latest].[Placed] FROM Customers AS c OUTER APPLY (SELECT TOP (1) [o].[Placed] AS [Placed]"
               " FROM [Orders] AS [o] WHERE [o].[Customer] = c.Id ORDER BY [o].[Placed] DESC) AS [Latest] ORDER BY c.Id"
            << QStringList({"Ann|2008-03-01 00:00:00", "Bob|NULL"});
        QTest::newRow("CROSS APPLY drops rows without a match")
            << "SELECT c.Name, x.Total FROM Customers c CROSS APPLY (SELECT Amount + 1 AS Total FROM Orders"
               " WHERE Orders.Customer = c.Id) x ORDER BY x.Total"
            << QStringList({"Ann|11", "Ann|21"});
        QTest::newRow("TOP n") << "SELECT c.Name, x.Amount FROM Customers c CROSS APPLY (SELECT TOP 1 Amount FROM Orders o"
                                  " WHERE o.Customer = c.Id ORDER BY o.Amount) AS x"
                               << QStringList({"Ann|10"});
    }

    // The tables are created for each data row and dropped again before comparing. A failing
    // QCOMPARE returns at once, so dropping afterwards would leave the tables behind and the next
    // row's CREATE TABLE would fail.
    void applyJoinsACorrelatedDerivedTable()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, rows);
        run(QStringLiteral("CREATE TABLE Customers (Id int PRIMARY KEY, Name nvarchar(10));"
                           "CREATE TABLE Orders (Customer int, Placed datetime, Amount int);"
                           "INSERT INTO Customers (Id, Name) VALUES (1, 'Ann'), (2, 'Bob');"
                           "INSERT INTO Orders (Customer, Placed, Amount) VALUES (1, '2008-01-01', 20), (1, '2008-03-01', 10)"));
        const QStringList found = select(sql);
        run(QStringLiteral("DROP TABLE Orders; DROP TABLE Customers"));
        QCOMPARE(found, rows);
    }

    // The join's key column stays out of * and x.*; the rows keep their values.
    void applyStarNamesTheUsersColumnsOnly_data()
    {
        // names lists the expected column names in order, and row is the single expected row text.
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("row");
        // o.Amount loses its prefix, Placed takes its alias, and the unnamed Amount + 1 keeps its
        // source text as its name.
        QTest::newRow("*") << "*" << QStringList({"Id", "Name", "Amount", "When", "Amount + 1"}) << "1|Ann|10|2008-03-01 00:00:00|11";
        QTest::newRow("x.*") << "x.*" << QStringList({"Amount", "When", "Amount + 1"}) << "10|2008-03-01 00:00:00|11";
        QTest::newRow("a column and [x].*") << "c.Name, [x].*" << QStringList({"Name", "Amount", "When", "Amount + 1"})
                                  << "Ann|10|2008-03-01 00:00:00|11";
    }

    void applyStarNamesTheUsersColumnsOnly()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, names);
        QFETCH(QString, row);
        run(QStringLiteral("CREATE TABLE Customers (Id int PRIMARY KEY, Name nvarchar(10));"
                           "CREATE TABLE Orders (Customer int, Placed datetime, Amount int);"
                           "INSERT INTO Customers (Id, Name) VALUES (1, 'Ann'), (2, 'Bob');"
                           "INSERT INTO Orders (Customer, Placed, Amount) VALUES (1, '2008-01-01', 20), (1, '2008-03-01', 10)"));
        // TOP 1 by Amount picks Ann's order of 10 placed 2008-03-01. Bob has no orders, so only
        // Ann appears.
        const QString sql = QStringLiteral("SELECT %1 FROM Customers AS c CROSS APPLY (SELECT TOP 1 o.Amount, Placed AS [When],"
                                           " Amount + 1 FROM Orders o WHERE o.Customer = c.Id ORDER BY o.Amount) AS x")
                                .arg(list);
        TMSQuery query(m_connection);
        query.setSql(sql);
        query.open();
        QStringList found;
        for (int i = 0; i < query.fieldCount(); ++i)
            found.append(query.fieldDef(i).name);
        // The query is closed before select() runs the same SQL again through the fixture, to read
        // the values.
        query.close();
        const QStringList rows = select(sql);
        run(QStringLiteral("DROP TABLE Orders; DROP TABLE Customers"));
        QCOMPARE(found, names);
        QCOMPARE(rows, QStringList{row});
    }

    // The derived table joins two tables, People q and People r, which this form of APPLY rejects.
    void applyOfAnotherFormNamesApply()
    {
        const auto [message, line] =
            failure(QStringLiteral("SELECT 1;\r\nSELECT * FROM People p\r\nCROSS APPLY (SELECT COUNT(*) AS n FROM People q,"
                                   " People r WHERE q.Id = p.Id) AS x"));
        QVERIFY2(message.startsWith(QLatin1String("CROSS APPLY can join only a derived table")), qPrintable(message));
        QCOMPARE(line, 2);
    }

    // line counts across the whole script text, including a GO separator and a leading blank line.
    void errors_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("line");
        QTest::newRow("divide by zero") << "SELECT 1\r\nGO\r\nSELECT 1/0" << "Divide by zero error encountered." << 3;
        // Row 1 has Small = 7, so the divisor Small - 7 is zero for that row.
        QTest::newRow("modulo by zero column") << "SELECT 1;\r\nSELECT 5 % (Small - 7) FROM People" << "Divide by zero error encountered." << 2;
        QTest::newRow("tinyint overflow") << "SELECT CAST(300 AS tinyint)"
                                          << "Arithmetic overflow error converting expression to data type tinyint." << 1;
        QTest::newRow("int overflow") << "\r\nSELECT CONVERT(int, 3000000000)"
                                      << "Arithmetic overflow error converting expression to data type int." << 2;
        QTest::newRow("datetime overflow") << "SELECT CONVERT(datetime, 1e300)"
                                           << "Arithmetic overflow error converting expression to data type datetime." << 1;
        QTest::newRow("money overflow") << "SELECT CAST(1e20 AS money)"
                                        << "Arithmetic overflow error converting expression to data type money." << 1;
        QTest::newRow("smallmoney overflow of a column")
            << "UPDATE People SET Ratio = 1e10 WHERE Id = 3;\r\nSELECT CAST(Ratio AS smallmoney) FROM People"
            << "Arithmetic overflow error converting expression to data type smallmoney." << 2;
        // Row 3's Id plus 2147483647 is larger than the int maximum.
        QTest::newRow("int column + int past int, stored into an int column")
            << "UPDATE People SET Id = Id + 2147483647 WHERE Id = 3"
            << "Arithmetic overflow error converting expression to data type int." << 1;
        // 2.5 * 1e308 is beyond the largest double.
        QTest::newRow("float column past float") << "SELECT Ratio * 1e308 FROM People WHERE Id = 1"
                                                 << "Arithmetic overflow error converting expression to data type float." << 1;
        QTest::newRow("text to int") << "SELECT 'abc' + 1"
                                     << "Conversion failed when converting the nvarchar value 'abc' to data type int." << 1;
        QTest::newRow("text to date") << "SELECT CAST('tomorrow' AS datetime)"
                                      << "Conversion failed when converting date and/or time from character string." << 1;
        QTest::newRow("date + text that is no date") << "SELECT Born + 'soon' FROM People"
                                                     << "Conversion failed when converting date and/or time from character string." << 1;
        QTest::newRow("text to GUID") << "SELECT CAST('x' AS uniqueidentifier)"
                                      << "Conversion failed when converting from a character string to uniqueidentifier." << 1;
    }

    void errors()
    {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        QFETCH(int, line);
        const auto [text, at] = failure(sql);
        QCOMPARE(text, message);
        QCOMPARE(at, line);
    }

    // ORDER BY Name puts jones before Smith, which only happens when case is ignored.
    void textColumnsIgnoreCase()
    {
        QCOMPARE(select(QStringLiteral("SELECT Name FROM People WHERE Name = 'smith'")), QStringList{"Smith"});
        QCOMPARE(select(QStringLiteral("SELECT Name FROM People WHERE Name = N'ärger'")), QStringList{"Ärger"});
        QCOMPARE(select(QStringLiteral("SELECT Name FROM People WHERE Id < 3 ORDER BY Name")),
                 QStringList({"jones", "Smith"}));
        // An UPDATE with an upper-case Unicode WHERE must still find row 3.
        run(QStringLiteral("UPDATE People SET Title = N'Frau' WHERE Name = N'ÄRGER'"));
        QCOMPARE(select(QStringLiteral("SELECT Title FROM People WHERE Id = 3")), QStringList{"Frau"});
        run(QStringLiteral("CREATE TABLE Tags (Tag nvarchar(20) NOT NULL); CREATE UNIQUE INDEX UX_Tags ON Tags (Tag);"
                           "INSERT INTO Tags (Tag) VALUES ('Red')"));
        // The unique index also ignores case, so 'RED' collides with 'Red'.
        const auto [message, line] = failure(QStringLiteral("INSERT INTO Tags (Tag) VALUES ('RED')"));
        QVERIFY2(message.contains(QLatin1String("UNIQUE")), qPrintable(message));
        // Columns added with ALTER TABLE ADD, or retyped with ALTER COLUMN, must keep the
        // case-insensitive comparison.
        run(QStringLiteral("ALTER TABLE Tags ADD Shade nvarchar(10); UPDATE Tags SET Shade = 'Dark'"));
        QCOMPARE(select(QStringLiteral("SELECT Tag FROM Tags WHERE Shade = 'DARK'")), QStringList{"Red"});
        run(QStringLiteral("ALTER TABLE Tags ALTER COLUMN Shade nvarchar(20)"));
        QCOMPARE(select(QStringLiteral("SELECT Tag FROM Tags WHERE Shade = 'dark'")), QStringList{"Red"});
    }

    // The file stays an ordinary SQLite database: another tool reads and writes it
    // with its own collations, and the indexes agree.
    void fileStaysReadableByTheSqliteShell()
    {
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (shell.isEmpty())
            QSKIP("no sqlite3 shell on this machine");
        // Closes the connection first so the shell can write to the file.
        m_connection.close();
        QProcess sqlite;
        sqlite.start(shell, {m_path});
        QVERIFY(sqlite.waitForStarted());
        // The first insert must succeed. The second, 'BLUE', must fail on the unique index, and
        // that error is checked on stderr at the end.
        sqlite.write("INSERT INTO Tags (Tag) VALUES ('blue');\n"
                     "INSERT INTO Tags (Tag) VALUES ('BLUE');\n"
                     "SELECT Tag FROM Tags ORDER BY Tag;\n"
                     "PRAGMA integrity_check;\n");
        sqlite.closeWriteChannel();
        QVERIFY(sqlite.waitForFinished());
        const QString output = QString::fromUtf8(sqlite.readAllStandardOutput());
        // The expected rows show 'blue' sorted before 'Red', which means case is ignored. The
        // final line is the integrity check result.
        QCOMPARE(output, QStringLiteral("blue\nRed\nok\n"));
        QVERIFY(QString::fromUtf8(sqlite.readAllStandardError()).contains(QLatin1String("UNIQUE")));
        // After reopening, the engine must find the row the shell wrote, and agree with the shell
        // that the file is intact.
        m_connection.open();
        QCOMPARE(select(QStringLiteral("SELECT Tag FROM Tags WHERE Tag = 'BLUE'")), QStringList{"blue"});
        QCOMPARE(select(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    }
};

TESSALY_TEST_MAIN(TestExpressions)
#include "tst_expressions.moc"
