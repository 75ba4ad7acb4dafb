#include "TestEnvironment.h"
#include "TestFixtures.h"

#include "engine/EngineError.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"

#include <QElapsedTimer>

using namespace dal;

namespace {

// Without linear matching, each of these runs for minutes (or overflows the stack).
const QString exponentialPattern = QStringLiteral("SELECT PATINDEX('%a%a%a%a%a%a%a%a%a%b', REPLICATE('a', 200))");
// Linear, but long: a pattern of 20,000 elements over a text of 20 million characters.
const QString longMatch = QStringLiteral("SELECT PATINDEX('%' || REPLICATE('a_', 10000) || 'b', REPLICATE('a', 20000000))");

// An expression nested levels deep: each level is opening + the level below + closing,
// around innermost.
QString nested(const QString& opening, const QString& innermost, const QString& closing, int levels)
{
    // For example, nested("(", "7", ")", 3) gives "(((7)))" and nested("- ", "7", "", 2) gives "-
    // - 7". The text grows linearly with levels, so 100,000 levels of the CASE form make about 2.5
    // million characters.
    return opening.repeated(levels) + innermost + closing.repeated(levels);
}

} // namespace

// The dialect's functions at the edges: patterns that once crashed or never ended, dates and
// numbers past their ranges, identity values past the bigint range, expressions nested
// deeper than the translation's stack allows (an error of the statement at its line).
class TestFunctionLimits : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;
    // One open connection is shared by every slot, so slots that create tables drop them again.
    TMSCompactConnection m_connection;

    // Engine errors are not caught here, so they either fail the calling slot or are caught by
    // failure().
    QStringList select(const QString& sql) { return fixtures::selectRows(m_connection, sql); }

    // The message of the engine error a command fails with; empty when it does not fail.
    QString failure(const QString& sql)
    {
        // Only EngineError is caught; any other exception reaches the test runner and fails the
        // slot.
        try {
            select(sql);
        } catch (const EngineError& error) {
            return error.message();
        }
        // An empty result means the command ran, so a caller expecting a message fails its
        // QCOMPARE.
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A new database is created at the scratch path on each run, so no table left by an
        // earlier run can clash with the CREATE TABLE statements below.
        const QString path = m_files.scratchPath(QStringLiteral("limits.sdf"));
        TMSCompactConnection::createDatabase(path, {});
        m_connection.setDatabase(path);
        m_connection.open();
    }

    void patIndex_data()
    {
        // Each row holds a PATINDEX call and the single value it must return, as text.
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("position");
        // A pattern made only of percent signs matches at position 1 even against 'x'; this row
        // checks that 60,000 of them still return a result.
        QTest::newRow("60,000 percent signs") << "PATINDEX(REPLICATE('%', 60000), 'x')" << "1";
        // Nine wildcards against 200 letters with no 'b' would try exponentially many splits under
        // naive backtracking; the 0 must come back in normal test time.
        QTest::newRow("exponential backtracking") << "PATINDEX('%a%a%a%a%a%a%a%a%a%b', REPLICATE('a', 200))" << "0";
        // A 'b' appended at position 201 makes the same pattern match, and the leading '%' lets
        // the match start at character 1.
        QTest::newRow("same pattern, found") << "PATINDEX('%a%a%a%a%a%a%a%a%a%b', REPLICATE('a', 200) || 'b')" << "1";
        // 'TER' is found at 3 in 'interesting' although the case differs.
        QTest::newRow("inside, any case") << "PATINDEX('%TER%', 'interesting')" << "3";
        // 'a_c' matches at 3 and again at 7; only the first position is returned.
        QTest::newRow("first of several") << "PATINDEX('%a_c%', 'xxabcxabc')" << "3";
        // In 'ab12c' the first digit followed by a non-digit is '2' at 4; '1' fails because the
        // '2' after it is a digit.
        QTest::newRow("set and range") << "PATINDEX('%[0-9][^0-9]%', 'ab12c')" << "4";
        // Without a trailing '%' the match must end where the text ends.
        QTest::newRow("must reach the end") << "PATINDEX('%ter', 'interesting')" << "0";
        // 'ing' fills positions 9 to 11 of the eleven letters.
        QTest::newRow("at the end") << "PATINDEX('%ing', 'interesting')" << "9";
        QTest::newRow("anchored at the start") << "PATINDEX('int%', 'interesting')" << "1";
        // Without a leading '%' only a match starting at position 1 counts, so 'ter' at 3 is
        // missed.
        QTest::newRow("anchored, elsewhere") << "PATINDEX('ter%', 'interesting')" << "0";
        QTest::newRow("whole text") << "PATINDEX('a_c', 'abc')" << "1";
        // If the unclosed '[' were read as a literal, '[ab' would match at 2; the expected 0 rules
        // that reading out.
        QTest::newRow("unclosed set") << "PATINDEX('%[ab%', 'a[ab')" << "0";
        // A lone '%' matches empty text and reports position 1, not 0.
        QTest::newRow("empty text") << "PATINDEX('%', '')" << "1";
        // A NULL text gives NULL rather than 0.
        QTest::newRow("null") << "PATINDEX('%a%', NULL)" << "NULL";
    }

    void patIndex()
    {
        QFETCH(QString, call);
        QFETCH(QString, position);
        QCOMPARE(select(QStringLiteral("SELECT ") + call), QStringList{position});
    }

    void longMatchStopsAtCancel()
    {
        TMSQuery query(m_connection);
        const fixtures::Cancellation cancellation = fixtures::cancelSecondStatement(query, longMatch);
        // Uncancelled, the match runs for hours; the bound leaves room for a loaded machine.
        QVERIFY2(cancellation.milliseconds < 5000, qPrintable(QString::number(cancellation.milliseconds)));
        QVERIFY(cancellation.failure.has_value());
        QCOMPARE(cancellation.failure->message(), QStringLiteral("The command was cancelled."));
        QCOMPARE(int(cancellation.failure->line()), 2);
        // After a cancel the shared connection must still run commands.
        QCOMPARE(select(QStringLiteral("SELECT 5")), QStringList{"5"});
    }

    void longWorkStopsAtTheTimeOut_data()
    {
        // Each row's work would run for hours, so only the one-second time-out can end it.
        QTest::addColumn<QString>("sql");
        QTest::newRow("PATINDEX") << longMatch;
        // The '%' lets the match start at any of 2,000,000 positions, and each start compares up
        // to 2,000 characters before the missing 'b' fails it: about four billion comparisons.
        QTest::newRow("LIKE that backtracks") << QStringLiteral(
            "SELECT CASE WHEN REPLICATE('a', 2000000) LIKE '%' || REPLICATE('a', 2000) || 'b' THEN 1 ELSE 0 END");
        // Same shape, except that each step first tests membership in a set of 60,001 characters.
        QTest::newRow("LIKE with a large set") << QStringLiteral(
            "SELECT CASE WHEN REPLICATE('a', 2000000) LIKE '%[' || REPLICATE('bc', 30000) || 'a]' || REPLICATE('a', 2000) || 'b'"
            " THEN 1 ELSE 0 END");
    }

    void longWorkStopsAtTheTimeOut()
    {
        QFETCH(QString, sql);
        TMSQuery query(m_connection);
        // The unit is seconds, as the expected message "after 1 seconds" shows.
        query.setCommandTimeout(1);
        query.setSql(sql);
        QElapsedTimer clock;
        clock.start();
        try {
            query.execute();
            // Reached only if execute returns normally.
            QFAIL("no time-out");
        } catch (const EngineError& error) {
            QCOMPARE(error.message(), QStringLiteral("The command timed out after 1 seconds."));
        }
        // Unstopped, the work runs for hours; the bound leaves room for a loaded machine.
        QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
    }

    void valuesAtTheEdges_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("result");
        // 9999-12-31 is the last day datetime holds; the same step from that day fails in
        // overflowsAreEngineErrors.
        QTest::newRow("DATEADD to the last day") << "DATEADD(day, 1, '9999-12-30')" << "9999-12-31 00:00:00";
        // One millisecond before .001 lands exactly on the lowest datetime.
        QTest::newRow("DATEADD to the first day") << "DATEADD(ms, -1, '1753-01-01 00:00:00.001')" << "1753-01-01 00:00:00";
        // 2,147,483,647 ms is 24 days (2,073,600 s) plus 73,883.647 s, which is 20:31:23.647; the
        // next row turns the same span back into milliseconds.
        QTest::newRow("DATEADD largest int") << "DATEADD(ms, 2147483647, '2000-01-01')" << "2000-01-25 20:31:23.647";
        QTest::newRow("DATEDIFF largest int") << "DATEDIFF(ms, '2000-01-01', '2000-01-25 20:31:23.647')" << "2147483647";
        // The same span in milliseconds exceeds int and must fail, as overflowsAreEngineErrors
        // checks.
        QTest::newRow("DATEDIFF whole range in days") << "DATEDIFF(day, '1753-01-01', '9999-12-31')" << "3012153";
        QTest::newRow("ROUND largest bigint to ones") << "ROUND(9223372036854775807, 0)" << "9223372036854775807";
        // ...807 has a remainder of 7 in the hundreds, below 50, so it rounds down and stays in
        // range.
        QTest::newRow("ROUND down near the limit") << "ROUND(9223372036854775807, -2)" << "9223372036854775800";
        // The third argument 1 truncates toward zero, so ...808 becomes ...800 and cannot
        // overflow.
        QTest::newRow("ROUND smallest bigint") << "ROUND(-9223372036854775808, -1, 1)" << "-9223372036854775800";
        // About 9.2 × 10^18 is below half of 10^20, so the result is 0.
        QTest::newRow("ROUND to nothing") << "ROUND(9223372036854775807, -20)" << "0";
        // A half rounds away from zero: -1250 lies midway between -1200 and -1300.
        QTest::newRow("ROUND negative half away") << "ROUND(-1250, -2)" << "-1300";
        QTest::newRow("ROUND truncates") << "ROUND(1299, -2, 1)" << "1200";
        // 'ß' becomes 'SS', so the result is longer than the argument.
        QTest::newRow("UPPER maps a letter to two") << "UPPER(N'Straße')" << "STRASSE";
        // Each of the 300,000 letters becomes two, so the text must be allowed to reach 600,000
        // characters.
        QTest::newRow("UPPER of a long text of such letters") << "LEN(UPPER(REPLICATE(N'ß', 300000)))" << "600000";
        QTest::newRow("LOWER beyond ASCII") << "LOWER(N'ÀÉÎ')" << "àéî";
        // The set is the ranges a-k and h-r, which overlap, plus z; 'q' falls in h-r.
        QTest::newRow("LIKE set of overlapping ranges") << "CASE WHEN 'q' LIKE '[a-kh-rz]' THEN 1 ELSE 0 END" << "1";
        // 's' lies after r and before z, so it is in no part of the set.
        QTest::newRow("LIKE set past its ranges") << "CASE WHEN 's' LIKE '[a-kh-rz]' THEN 1 ELSE 0 END" << "0";
        // A range whose start is above its end holds nothing, so 'c' fails although it lies
        // between a and d.
        QTest::newRow("LIKE set with a reversed range") << "CASE WHEN 'c' LIKE '[d-a]' THEN 1 ELSE 0 END" << "0";
        QTest::newRow("LIKE negated set") << "CASE WHEN 'c' LIKE '[^a-b]' THEN 1 ELSE 0 END" << "1";
        QTest::newRow("PATINDEX set of ranges") << "PATINDEX('%[x-z0-2]%', 'abc1')" << "4";
        // Added milliseconds are rounded to the steps datetime stores: 1 ms gives .000 and 2 ms
        // gives .003.
        QTest::newRow("DATEADD of a millisecond rounds to the tick") << "DATEADD(ms, 1, '2001-02-03')" << "2001-02-03 00:00:00";
        QTest::newRow("DATEADD of two milliseconds") << "DATEADD(ms, 2, '2001-02-03')" << "2001-02-03 00:00:00.003";
        QTest::newRow("SQRT") << "SQRT(6.25)" << "2.5";
        // sqrt(2) squared misses 2 by rounding, so the difference is compared with 1e-15.
        QTest::newRow("POWER") << "POWER(2.0, 0.5) * POWER(2.0, 0.5) - 2 < 1e-15" << "1";
        QTest::newRow("DATEADD of a number in text") << "DATEADD(day, '2', '2001-02-03')" << "2001-02-05 00:00:00";
        // Positions count UTF-16 units: 'a', the emoji's two halves, 'b', 'c'. From 2 for 2 gives
        // the emoji, LEN 2, and 'b' is at 4, so the sum is 6.
        QTest::newRow("SUBSTRING counts as LEN") << "LEN(SUBSTRING(N'a😀bc', 2, 2)) + CHARINDEX(N'b', N'a😀bc')" << "6";
        QTest::newRow("SUBSTRING after a pair") << "SUBSTRING(N'a😀bc', 4, 2)" << "bc";
        // Start -1 for 3 covers positions -1, 0 and 1; only 1 exists, giving 'a'.
        QTest::newRow("SUBSTRING from before the start") << "SUBSTRING('abc', -1, 3)" << "a";
        // Start 0 for 2 covers positions 0 and 1, again just 'a'.
        QTest::newRow("SUBSTRING from 0") << "SUBSTRING('abc', 0, 2)" << "a";
        QTest::newRow("SUBSTRING past the end") << "SUBSTRING('abc', 3, 100)" << "c";
        // With one bigint operand the sum is bigint, unlike the int overflow in
        // overflowsAreEngineErrors.
        QTest::newRow("int + bigint is bigint") << "2147483647 + CAST(1 AS bigint)" << "2147483648";
        // 3,000,000,000 is beyond int, so the literal itself is bigint.
        QTest::newRow("a literal past int is bigint") << "3000000000 + 1" << "3000000001";
        // Style 9 uses a 12-hour clock, so 00:07 becomes 12:07AM, and pads day 5 with a space to
        // "Mar  5".
        QTest::newRow("CONVERT style 9") << "CONVERT(nvarchar(30), CAST('2024-03-05 00:07:09.003' AS datetime), 9)"
                                         << "Mar  5 2024 12:07:09:003AM";
        QTest::newRow("CONVERT style 109") << "CONVERT(nvarchar(30), CAST('2024-03-05 14:07:09.123' AS datetime), 109)"
                                           << "Mar  5 2024  2:07:09:123PM";
        QTest::newRow("CONVERT style 113") << "CONVERT(nvarchar(30), CAST('2024-03-05 14:07:09.123' AS datetime), 113)"
                                           << "05 Mar 2024 14:07:09:123";
        QTest::newRow("CONVERT style 13") << "CONVERT(nvarchar(30), CAST('2024-03-05 14:07:09.123' AS datetime), 13)"
                                          << "05 Mar 2024 14:07:09:123";
        // Start plus length is -1, so the span ends before position 1 and the result is empty.
        QTest::newRow("SUBSTRING from the lowest start") << "SUBSTRING('abc', -9223372036854775808, 9223372036854775807)" << "";
        // Start 2 plus the largest bigint would pass the bigint range, yet the row expects 'bc'
        // and no overflow error.
        QTest::newRow("SUBSTRING to the end of bigint") << "SUBSTRING('abc', 2, 9223372036854775807)" << "bc";
        // On binary values positions count bytes; from byte 2 of three, two bytes remain.
        QTest::newRow("SUBSTRING of binary counts bytes") << "DATALENGTH(SUBSTRING(0x0A0B0C, 2, 5))" << "2";
    }

    void valuesAtTheEdges()
    {
        QFETCH(QString, expression);
        QFETCH(QString, result);
        QCOMPARE(select(QStringLiteral("SELECT ") + expression), QStringList{result});
    }

    void refusedArguments_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("message");
        // A negative length is refused, whereas a start below 1 only shortens the result.
        QTest::newRow("SUBSTRING with a negative length")
            << "SUBSTRING('abc', 1, -1)" << "Invalid length parameter passed to the substring function.";
        QTest::newRow("DATEADD of a text that is no number")
            << "DATEADD(day, 'abc', '2001-02-03')" << "Conversion failed when converting the nvarchar value 'abc' to data type int.";
        QTest::newRow("SQRT of a negative number") << "SQRT(-1)" << "An invalid floating point operation occurred.";
        // 10^400 exceeds the largest double, about 1.8 × 10^308.
        QTest::newRow("POWER past float") << "POWER(10.0, 400)" << "Arithmetic overflow error converting expression to data type float.";
        QTest::newRow("POWER of a negative number to a fraction") << "POWER(-8, 0.5)" << "An invalid floating point operation occurred.";
        // .997 is the last step of 9999-12-31, so adding 100 ms crosses into year 10000.
        QTest::newRow("DATEADD of milliseconds past 9999")
            << "DATEADD(ms, 100, '9999-12-31 23:59:59.997')" << "Adding a value to a 'datetime' column caused an overflow.";
    }

    void refusedArguments()
    {
        QFETCH(QString, expression);
        QFETCH(QString, message);
        QCOMPARE(failure(QStringLiteral("SELECT ") + expression), message);
    }

    void overflowsAreEngineErrors_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("message");
        // These messages are shared by several rows, so any change in wording must match every row
        // that uses them.
        const QString added = QStringLiteral("Adding a value to a 'datetime' column caused an overflow.");
        const QString toInt = QStringLiteral("Arithmetic overflow error converting expression to data type int.");
        const QString toDate = QStringLiteral("Arithmetic overflow error converting expression to data type datetime.");
        const QString bigint = QStringLiteral("Arithmetic overflow error converting expression to data type bigint.");
        QTest::newRow("DATEADD past 9999") << "DATEADD(day, 3000000, '9999-12-31')" << added;
        QTest::newRow("DATEADD one day past 9999") << "DATEADD(day, 1, '9999-12-31')" << added;
        QTest::newRow("DATEADD before 1753") << "DATEADD(day, -1, '1753-01-01')" << added;
        QTest::newRow("DATEADD years past 9999") << "DATEADD(year, 2000000000, '2000-01-01')" << added;
        // 1e300 fails conversion to int before any date arithmetic, so the message names int.
        QTest::newRow("DATEADD number past int") << "DATEADD(day, 1e300, '2000-01-01')" << toInt;
        // Year 1 is below datetime's range, so the text fails as it is converted.
        QTest::newRow("DATEADD from year 1") << "DATEADD(day, -1, '0001-01-01')"
                                             << "The conversion of a char data type to a datetime data type resulted in "
                                                "an out-of-range datetime value.";
        // A number in place of a date is read as a day count; 1e11 days is far past 9999.
        QTest::newRow("DATEDIFF to a huge day number") << "DATEDIFF(month, 0, 1e11)" << toDate;
        QTest::newRow("DATEPART of a huge day number") << "DATEPART(year, -1e300)" << toDate;
        // 3,012,153 days is about 2.6 × 10^14 ms, far beyond int's 2,147,483,647.
        QTest::newRow("DATEDIFF past int") << "DATEDIFF(ms, '1753-01-01', '9999-12-31')"
                                           << "The datediff function resulted in an overflow. The number of dateparts "
                                              "separating two date/time instances is too large. Try to use datediff with "
                                              "a less precise datepart.";
        QTest::newRow("int + int past int") << "2147483647 + 1" << toInt;
        QTest::newRow("int - int past int") << "-2147483647 - 2" << toInt;
        // 65536 × 65536 = 2^32.
        QTest::newRow("int * int past int") << "CAST(65536 AS int) * 65536" << toInt;
        // -2147483648 / -1 = 2147483648, the one int division that overflows.
        QTest::newRow("int / int past int") << "CAST(-2147483648 AS int) / -1" << toInt;
        QTest::newRow("bigint + int past bigint") << "CAST(9223372036854775807 AS bigint) + 1" << bigint;
        // 2^62 doubled is 2^63, one past the largest bigint.
        QTest::newRow("bigint * bigint past bigint") << "CAST(4611686018427387904 AS bigint) * CAST(2 AS bigint)" << bigint;
        QTest::newRow("float past float") << "1e308 * 10"
                                          << "Arithmetic overflow error converting expression to data type float.";
        // The style number, negative ones included, is put into the message text.
        QTest::newRow("a style that is none of datetime's")
            << "CONVERT(nvarchar(30), CAST('2024-03-05' AS datetime), 22)"
            << "22 is not a valid style number when converting from datetime to a character string.";
        QTest::newRow("style -1") << "CONVERT(nvarchar(30), CAST('2024-03-05' AS datetime), -1)"
                                  << "-1 is not a valid style number when converting from datetime to a character string.";
        QTest::newRow("reading a date in no style of datetime's") << "CONVERT(datetime, '03/05/2024', 22)"
                                                                  << "22 is not a valid style number when converting to datetime.";
        // ...807 rounded to tens would be ...810, above the largest bigint.
        QTest::newRow("ROUND up past bigint") << "ROUND(9223372036854775807, -1)" << bigint;
        // About 9.2 × 10^18 is more than half of 10^19, so it rounds away from zero to -10^19,
        // below the smallest bigint.
        QTest::newRow("ROUND down past bigint") << "ROUND(-9223372036854775808, -19)" << bigint;
    }

    void overflowsAreEngineErrors()
    {
        QFETCH(QString, expression);
        QFETCH(QString, message);
        QCOMPARE(failure(QStringLiteral("SELECT ") + expression), message);
    }

    void identityPastItsTypesRangeFailsAndInsertsNothing_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QStringList>("ids");
        // Step 1 from 2147483646 reaches 2147483647; the third row would need 2147483648.
        QTest::newRow("int upwards") << "int" << "IDENTITY(2147483646, 1)" << QStringList{"2147483646", "2147483647"};
        QTest::newRow("int downwards") << "int" << "IDENTITY(-2147483647, -1)" << QStringList{"-2147483647", "-2147483648"};
        QTest::newRow("upwards") << "bigint" << "IDENTITY(9223372036854775806, 1)"
                                 << QStringList{"9223372036854775806", "9223372036854775807"};
        // Step 500 from ...5000 gives ...5500; the third row would need ...6000, past the largest
        // bigint ...5807, so steps larger than 1 must be checked too.
        QTest::newRow("upwards in big steps") << "bigint" << "IDENTITY(9223372036854775000, 500)"
                                              << QStringList{"9223372036854775000", "9223372036854775500"};
        QTest::newRow("downwards") << "bigint" << "IDENTITY(-9223372036854775807, -1)"
                                   << QStringList{"-9223372036854775807", "-9223372036854775808"};
    }

    void identityPastItsTypesRangeFailsAndInsertsNothing()
    {
        QFETCH(QString, type);
        QFETCH(QString, identity);
        QFETCH(QStringList, ids);
        // Every row uses the table name ids, so the table is created here and dropped at the end.
        fixtures::execute(m_connection, QStringLiteral("CREATE TABLE ids (id %1 %2 PRIMARY KEY, n int)").arg(type, identity));
        // Two statements in one command, each drawing the next identity.
        fixtures::execute(m_connection, QStringLiteral("INSERT INTO ids (n) VALUES (1);\nINSERT INTO ids (n) VALUES (2)"));
        QCOMPARE(select(QStringLiteral("SELECT id FROM ids ORDER BY n")), ids);
        // Both a single-row insert and a multi-row insert must fail with the overflow.
        for (const QString& insert : {QStringLiteral("INSERT INTO ids (n) VALUES (3)"),
                                      QStringLiteral("INSERT INTO ids (n) VALUES (4), (5)")}) {
            try {
                fixtures::execute(m_connection, insert);
                QFAIL("no overflow");
            } catch (const EngineError& error) {
                QCOMPARE(error.message(), QStringLiteral("Arithmetic overflow error converting IDENTITY to data type %1.").arg(type));
            }
        }
        // Unchanged ids show that neither failed insert left a row behind.
        QCOMPARE(select(QStringLiteral("SELECT id FROM ids ORDER BY n")), ids);
        fixtures::execute(m_connection, QStringLiteral("DROP TABLE ids"));
    }

    // Each form at a depth near the deepest SQLite runs (its parser holds 2500 entries, its
    // expression trees 1000 levels), and 100,000 deep. Statements that need no rewrite go to
    // SQLite as they are, which refuses the depth itself.
    void deepNesting_data()
    {
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("innermost");
        QTest::addColumn<QString>("closing");
        // The accepted depth must run and give acceptedValue; refusal is text that the error for
        // 100,000 levels must contain.
        QTest::addColumn<int>("acceptedLevels");
        QTest::addColumn<QString>("acceptedValue");
        QTest::addColumn<QString>("refusal");
        const QString translator = QStringLiteral("too deeply nested");
        const QString sqlite = QStringLiteral("Recursion limit");
        // Paired rows differ only in the innermost value: "7 + 0" is refused by the translation's
        // limit, while a bare "7" reaches SQLite, whose message has "Recursion limit".
        QTest::newRow("brackets") << "(" << "7 + 0" << ")" << 2400 << "7" << translator;
        QTest::newRow("brackets SQLite reads") << "(" << "7" << ")" << 2400 << "7" << sqlite;
        // 999 minus signs are an odd count, so the value is -7.
        QTest::newRow("unary minus") << "- " << "7" << "" << 999 << "-7" << translator;
        QTest::newRow("unary minus of brackets") << "-(" << "7" << ")" << 999 << "-7" << translator;
        // Each level adds 1, so 800 levels around 7 give 807.
        QTest::newRow("sums of brackets") << "1 + (" << "7" << ")" << 800 << "807" << translator;
        QTest::newRow("CASE") << "CASE WHEN 1 = 1 THEN " << "7" << " END" << 450 << "7" << translator;
        QTest::newRow("subqueries") << "(SELECT " << "7 + 0" << ")" << 40 << "7" << translator;
        QTest::newRow("subqueries SQLite reads") << "(SELECT " << "7" << ")" << 40 << "7" << sqlite;
        QTest::newRow("calls") << "ABS(" << "-7" << ")" << 800 << "7" << translator;
    }

    void deepNesting()
    {
        QFETCH(QString, opening);
        QFETCH(QString, innermost);
        QFETCH(QString, closing);
        QFETCH(int, acceptedLevels);
        QFETCH(QString, acceptedValue);
        QFETCH(QString, refusal);
        // The accepted depth must run first, so a form cannot pass by refusing every depth.
        QCOMPARE(select(QStringLiteral("SELECT ") + nested(opening, innermost, closing, acceptedLevels)),
                 QStringList{acceptedValue});
        try {
            select(QStringLiteral("\nSELECT ") + nested(opening, innermost, closing, 100000));
            QFAIL("100,000 levels ran");
        } catch (const EngineError& error) {
            // Only the refusal text is looked for; the whole message is printed when it is
            // missing.
            QVERIFY2(error.message().contains(refusal), qPrintable(error.message()));
            QCOMPARE(error.line(), 2);
        }
    }
};

TESSALY_TEST_MAIN(TestFunctionLimits)
#include "tst_functionlimits.moc"
