/*
 * Runs scripts through TMSQuery on a scratch database and checks the text the layer has to rewrite
 * before SQLite reads it: NUL characters, the type inside CONVERT, many kinds of INSERT, and very
 * large scripts. resultSets turns a whole script into one list of rows per result set and ends the
 * lists with the error text if a statement fails, so each data row can compare both outcomes in
 * one QCOMPARE. The tests that make tables drop them again through a scope guard, which keeps the
 * shared database the same from one data row to the next.
 */
#include "TestEnvironment.h"
#include "TestFixtures.h"

#include "engine/EngineError.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"

#include <QScopeGuard>

using namespace dal;

namespace {

// A single U+0000 character. It is joined into scripts at chosen places, because a string literal
// in the source would cut off at the NUL.
const QChar nul(u'\0');

} // namespace

// Script text that the layer has to rewrite before SQLite reads it: NUL characters, the type
// of CONVERT, and big scripts full of rewritten literals, whose columns keep the user's
// spelling.
class TestScriptText : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;
    TMSCompactConnection m_connection;

    QStringList select(const QString& sql) { return fixtures::selectRows(m_connection, sql); }

    // The rows of every result set of a command, one list per result set; the failure of a
    // statement ends the lists with "error at line <n>: <message>".
    QList<QStringList> resultSets(const QString& sql)
    {
        QList<QStringList> sets;
        TMSQuery query(m_connection);
        query.setSql(sql);
        try {
            // execute() runs the script. isActive() tells whether a result set is open, and
            // nextResultSet() moves to the next one until none is left. When execute leaves the
            // query inactive, the loop reads nothing.
            for (bool more = (query.execute(), query.isActive()); more; more = query.nextResultSet())
                sets << fixtures::rowsOf(query);
        } catch (const EngineError& error) {
            // The error goes in as one more list after the sets read before the failure, so a
            // failure in the middle shows as the earlier rows followed by one error string.
            sets << QStringList{QStringLiteral("error at line %1: %2").arg(error.line()).arg(error.message())};
        }
        return sets;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString path = m_files.scratchPath(QStringLiteral("text.sdf"));
        TMSCompactConnection::createDatabase(path, {});
        m_connection.setDatabase(path);
        m_connection.open();
    }

    void nulOutsideALiteralIsASyntaxErrorAtItsLine_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QList<QStringList>>("sets");
        // %1 takes the line that holds the NUL. Every data row expects this same message.
        const QString error = QStringLiteral(
            "error at line %1: Incorrect syntax: the character U+0000 (NUL) may only stand inside a string literal.");
        QTest::newRow("after a statement") << QStringLiteral("SELECT 1 AS v;") + nul + QStringLiteral("SELECT 2;")
                                           << QList<QStringList>{{"1"}, {error.arg(1)}};
        QTest::newRow("alone") << QString(nul) << QList<QStringList>{{error.arg(1)}};
        QTest::newRow("inside a statement, nothing of it runs")
            << QStringLiteral("SELECT 1;\n\nCREATE TABLE never (a int) ") + nul + QStringLiteral(";\nSELECT 3")
            << QList<QStringList>{{"1"}, {error.arg(3)}};
        QTest::newRow("in a comment") << QStringLiteral("SELECT 1 AS v\n-- a ") + nul + QStringLiteral(" b\n")
                                      << QList<QStringList>{{error.arg(2)}};
        // A bracketed name is not a string literal, so a NUL inside it is rejected too.
        QTest::newRow("in a quoted name") << QStringLiteral("SELECT 1 AS [a") + nul + QStringLiteral("b]")
                                          << QList<QStringList>{{error.arg(1)}};
    }

    void nulOutsideALiteralIsASyntaxErrorAtItsLine()
    {
        QFETCH(QString, script);
        QFETCH(QList<QStringList>, sets);
        QCOMPARE(resultSets(script), sets);
        // sqlite_schema lists every table. A count of 0 for "never" shows that no data row created
        // it, not even partly.
        QCOMPARE(select(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = 'never'")), QStringList{"0"});
    }

    void nulInsideALiteralIsACharacter()
    {
        const QString literal = QStringLiteral("'a") + nul + QStringLiteral("b") + nul + QStringLiteral("'");
        // The plain and the N-prefixed literal both give four bytes, and both equal the text built
        // with char(0), so the NUL characters are kept and not cut off.
        QCOMPARE(select(QStringLiteral("SELECT hex(%1), hex(N%1), %1 = 'a' || char(0) || 'b' || char(0)").arg(literal)),
                 QStringList{"61006200|61006200|1"});
        // A literal used as a column DEFAULT goes through CREATE TABLE, and the stored default
        // keeps both NUL characters as well.
        fixtures::execute(m_connection, QStringLiteral("CREATE TABLE withDefault (id int, t nvarchar(9) DEFAULT %1);\n"
                                                       "INSERT INTO withDefault (id) VALUES (1)").arg(literal));
        QCOMPARE(select(QStringLiteral("SELECT hex(t) FROM withDefault")), QStringList{"61006200"});
        fixtures::execute(m_connection, QStringLiteral("DROP TABLE withDefault"));
    }

    void convertTypeIsOneLiteral_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QList<QStringList>>("sets");
        // In each case CONVERT to nvarchar(3) must cut 'abcdef' to three characters, whatever
        // comments, blanks or line breaks stand inside the type.
        QTest::newRow("comment inside the size") << "SELECT CONVERT(nvarchar(/*x*/ 3), 'abcdef')"
                                                 << QList<QStringList>{{"abc"}};
        // The apostrophe in the comment must not open a literal. Otherwise the ';' inside
        // 'a;bcdef' would split the script, and SELECT 2 would not return as a second set.
        QTest::newRow("apostrophe in a comment") << "SELECT CONVERT(nvarchar(3) /* it's */, 'a;bcdef'); SELECT 2"
                                                 << QList<QStringList>{{"a;b"}, {"2"}};
        QTest::newRow("apostrophe in a line comment") << "SELECT CONVERT(nvarchar -- it's\n(3), 'abcdef')"
                                                      << QList<QStringList>{{"abc"}};
        QTest::newRow("blanks and line breaks") << "SELECT CONVERT(\n  nvarchar (  3  )\n, 'abcdef')"
                                                << QList<QStringList>{{"abc"}};
    }

    void convertTypeIsOneLiteral()
    {
        QFETCH(QString, script);
        QFETCH(QList<QStringList>, sets);
        QCOMPARE(resultSets(script), sets);
    }

    // INSERT statements of exported scripts run as written; a form with anything to rewrite
    // still gets its rewrites. Both store the same rows.
    void insertFormsStoreTheirValues_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("plain") << "INSERT INTO ins (a, b) VALUES (1, 'x')" << QStringList{"1|x|NULL"};
        QTest::newRow("several rows, NULL") << "insert into ins (a, b) values (1, 'x'),\r\n (2, NULL)"
                                            << QStringList{"1|x|NULL", "2|NULL|NULL"};
        // Without a column list, the values fill a, b and [top] in order. The doubled apostrophe
        // and the ';' stay inside the literal.
        QTest::newRow("no column list") << "INSERT INTO ins VALUES (3, 'it''s; ok', 0.50)" << QStringList{"3|it's; ok|0.50"};
        QTest::newRow("bracketed and quoted names") << "INSERT INTO [ins] ([a], \"b\") VALUES (4, 'z')"
                                                    << QStringList{"4|z|NULL"};
        // [top] is a column name, not a keyword to rewrite. The numeric(5, 2) column stores the 2
        // and prints it as 2.00.
        QTest::newRow("column named like a rewrite") << "INSERT INTO ins (a, [top]) VALUES (5, 2)"
                                                     << QStringList{"5|NULL|2.00"};
        QTest::newRow("unicode literal") << "INSERT INTO ins (a, b) VALUES (6, N'\u00e4')" << QStringList{"6|\u00e4|NULL"};
        QTest::newRow("signed number") << "INSERT INTO ins (a, b) VALUES (-7, 'n')" << QStringList{"-7|n|NULL"};
        // The two bytes cast to one nvarchar character must store the single character shown in
        // the expected row.
        QTest::newRow("binary literal") << "INSERT INTO ins (a, b) VALUES (8, CAST(0x4100 AS nvarchar(1)))"
                                        << QStringList{"8|A|NULL"};
        QTest::newRow("without INTO") << "INSERT ins (a, b) VALUES (9, 'w')" << QStringList{"9|w|NULL"};
        QTest::newRow("comment inside") << "INSERT INTO ins (a, b) /* c */ VALUES (10, 'c')" << QStringList{"10|c|NULL"};
        // A NUL inside the literal must reach the stored value, as nulInsideALiteralIsACharacter
        // shows for SELECT.
        QTest::newRow("NUL in a literal") << QStringLiteral("INSERT INTO ins (a, b) VALUES (11, 'a") + nul + QStringLiteral("b')")
                                          << QStringList{QStringLiteral("11|a") + nul + QStringLiteral("b|NULL")};
    }

    void insertFormsStoreTheirValues()
    {
        QFETCH(QString, insert);
        QFETCH(QStringList, rows);
        fixtures::execute(m_connection, QStringLiteral("CREATE TABLE ins (a int, b nvarchar(20), [top] numeric(5, 2))"));
        // The guard drops "ins" even when the QCOMPARE below fails and returns early, so each data
        // row starts with a fresh table.
        const auto dropTable = qScopeGuard([this] { fixtures::execute(m_connection, QStringLiteral("DROP TABLE ins")); });
        fixtures::execute(m_connection, insert);
        QCOMPARE(select(QStringLiteral("SELECT * FROM ins ORDER BY a")), rows);
    }

    // A plain INSERT runs as a prepared template with its literals bound: each value must be
    // stored as the statement as written stores it, converted to its column's type, or fail
    // as that statement fails. A comment sends the same statement the other way, as written.
    void boundLiteralsAreStoredAsWritten_data()
    {
        QTest::addColumn<QString>("literal");
        // The literals cover decimals with and without trailing digits, leading zeros, the largest
        // 64-bit integer and one past it, an integer too long for 64 bits, quoted text that is
        // empty, numeric or padded, and NULL.
        for (const char* literal : {"1.250", "0.1", "1.", "3.0", "007", "00000000000000000000001", "9223372036854775807",
                                    "9223372036854775808", "123456789012345678901234567890", "'x''y'", "''", "'12'",
                                    "' 12.50 '", "NULL"})
            QTest::newRow(literal) << QString::fromLatin1(literal);
    }

    void boundLiteralsAreStoredAsWritten()
    {
        QFETCH(QString, literal);
        fixtures::execute(m_connection, QStringLiteral("CREATE TABLE lit (n int, a int, b nvarchar(30), c float, d numeric(30, 4), e money)"));
        const auto dropTable = qScopeGuard([this] { fixtures::execute(m_connection, QStringLiteral("DROP TABLE lit")); });
        // failureOf returns an empty string on success and the engine's message on failure, so the
        // two forms are compared on both outcomes.
        const auto failureOf = [this](const QString& insert) {
            try {
                fixtures::execute(m_connection, insert);
                return QString();
            } catch (const dal::EngineError& error) {
                return QString::fromUtf8(error.what());
            }
        };
        // The columns that take a value as it comes, then those that convert it.
        int n = 0;
        // The first pass fills b and c, the text and float columns. The second pass fills a, d and
        // e, which convert the value.
        for (const QString& columns : {QStringLiteral("b, c"), QStringLiteral("a, d, e")}) {
            // One copy of the literal per column and a closing parenthesis. For example, "a, d, e"
            // has two commas, which gives "0.1, 0.1, 0.1)" for the literal 0.1.
            const QString values = QStringList(columns.count(u',') + 1, literal).join(u", ") + u')';
            const QString into = QStringLiteral("INSERT INTO lit (n, %1)").arg(columns);
            // n numbers the rows 1 to 4: odd rows come from the plain INSERT, and even rows from
            // the same INSERT with a comment.
            const QString bound = failureOf(into + QStringLiteral(" VALUES (%1, ").arg(++n) + values);
            QCOMPARE(bound, failureOf(into + QStringLiteral(" /* as written */ VALUES (%1, ").arg(++n) + values));
        }
        // typeof and quote show both the storage class and the exact stored value, so a value
        // stored with the right text but the wrong type still fails the comparison.
        const QStringList rows = select(QStringLiteral(
            "SELECT typeof(a) || quote(a), typeof(b) || quote(b), typeof(c) || quote(c), typeof(d) || quote(d),"
            " typeof(e) || quote(e) FROM lit ORDER BY n"));
        // Each pass adds two rows, or none when both forms fail. The count is therefore even, and
        // row 2k is compared with row 2k+1.
        QVERIFY(rows.size() % 2 == 0);
        for (qsizetype row = 0; row < rows.size() / 2; ++row)
            QCOMPARE(rows.at(row * 2), rows.at(row * 2 + 1));
    }

    // A statement that breaks off anywhere fails at its own line, whichever way it is read.
    void brokenStatementsFailAtTheirLine_data()
    {
        QTest::addColumn<QString>("insert");
        // The only data row that is not an INSERT. It checks that a text column with an unclosed
        // size also fails at its line.
        QTest::newRow("text column of a table, size not closed") << "CREATE TABLE broken (b nvarchar(10";
        for (const char* insert : {"INSERT INTO", "INSERT INTO [ins", "INSERT INTO ins (a", "INSERT INTO ins (a,) VALUES (1)",
                                   "INSERT INTO ins (a) VALUES", "INSERT INTO ins (a) VALUES (1,", "INSERT INTO ins (a) VALUES (1) (2)",
                                   "INSERT INTO ins (a) VALUES (1.2.3)", "INSERT INTO ins (a) VALUES ('x''", "INSERT INTO \"\" VALUES (1)",
                                   "INSERT INTO ins (a) VALUES (1), ", "INSERT INTO ins (nope) VALUES (1)"})
            QTest::newRow(insert) << QString::fromLatin1(insert);
    }

    void brokenStatementsFailAtTheirLine()
    {
        QFETCH(QString, insert);
        fixtures::execute(m_connection, QStringLiteral("CREATE TABLE ins (a int)"));
        const auto dropTable = qScopeGuard([this] { fixtures::execute(m_connection, QStringLiteral("DROP TABLE ins")); });
        const QList<QStringList> sets = resultSets(QStringLiteral("INSERT INTO ins (a) VALUES (1);\n") + insert + QStringLiteral(";\nSELECT 2"));
        QCOMPARE(sets.size(), 1);
        QVERIFY2(sets.first().first().startsWith(QLatin1String("error at line 2: ")), qPrintable(sets.first().first()));
        QCOMPARE(select(QStringLiteral("SELECT a FROM ins")), QStringList{"1"});
    }

    // The statements of one template share a prepared statement: a failing one leaves it fit for
    // the next, and a table made anew under the same name takes the next rows by its new columns.
    void insertTemplatesOutliveFailuresAndNewTables()
    {
        fixtures::execute(m_connection, QStringLiteral("CREATE TABLE u (k int PRIMARY KEY)"));
        const auto dropTable = qScopeGuard([this] { fixtures::execute(m_connection, QStringLiteral("DROP TABLE u")); });
        QCOMPARE(resultSets(QStringLiteral("INSERT INTO u (k) VALUES (1);\nINSERT INTO u (k) VALUES (1);\nINSERT INTO u (k) VALUES (2)")).last().first(),
                 QStringLiteral("error at line 2: UNIQUE constraint failed: u.k"));
        // The same INSERT text runs again after the failure and succeeds.
        fixtures::execute(m_connection, QStringLiteral("INSERT INTO u (k) VALUES (3)"));
        QCOMPARE(select(QStringLiteral("SELECT k FROM u ORDER BY k")), (QStringList{"1", "3"}));
        fixtures::execute(m_connection, QStringLiteral("DROP TABLE u;\nCREATE TABLE u (k nvarchar(5), extra int)"));
        fixtures::execute(m_connection, QStringLiteral("INSERT INTO u (k) VALUES (4)"));
        // The new k is nvarchar, so "text4" shows the value was stored by the new table's column
        // type and not by the old int column.
        QCOMPARE(select(QStringLiteral("SELECT typeof(k) || k FROM u")), QStringList{"text4"});
    }

    void convertTypeWithAQuotedNameStaysOneStatement()
    {
        // The double-quoted name with an apostrophe sits inside the type of CONVERT, where the
        // apostrophe must not start a literal.
        const QList<QStringList> sets = resultSets(QStringLiteral("SELECT CONVERT(nvarchar(\"it's\"), 'abc') AS c"));
        QCOMPARE(sets.size(), 1);
        // Any error is accepted except a syntax or token error, which would show that the
        // statement had been torn apart.
        QVERIFY2(!sets.first().first().contains(QStringLiteral("syntax")) && !sets.first().first().contains(QStringLiteral("token")),
                 qPrintable(sets.first().first()));
    }

    // 2,000 columns of binary literals of 5,500 hex digits: an 11 MB statement.
    void manyRewrittenColumnsKeepTheirSpelling()
    {
        // 16 digits repeated 344 times make 5,504 hex digits per literal.
        const QString digits = QStringLiteral("0123456789ABCDEF").repeated(344);
        QString sql = QStringLiteral("SELECT ");
        for (int column = 0; column < 2000; ++column)
            sql += QStringLiteral("%1\n  0x%2%3").arg(column ? QStringLiteral(",") : QString(), digits).arg(column, 4, 16, QLatin1Char('0'));
        QVERIFY(sql.size() > 11'000'000);
        TMSQuery query(m_connection);
        query.setSql(sql);
        query.open();
        QCOMPARE(query.fieldCount(), 2000);
        // The column name is the literal exactly as written in the script, not a rewritten form.
        QCOMPARE(query.columnDescription(0).columnName, QStringLiteral("0x") + digits + QStringLiteral("0000"));
        QCOMPARE(query.columnDescription(1999).columnName, QStringLiteral("0x") + digits + QStringLiteral("07cf"));
        // The last two bytes of the value are the column number, so column 1999 was read as its
        // own literal.
        QCOMPARE(query.asBytes(1999).right(2), QByteArray::fromHex("07cf"));
    }

    // 20,000 result sets, each with a Unicode literal.
    void manyResultSetsWithRewrittenLiterals()
    {
        QString sql;
        for (int n = 0; n < 20000; ++n)
            sql += QStringLiteral("SELECT N'row %1' AS r, N'x';\n").arg(n);
        TMSQuery query(m_connection);
        query.setSql(sql);
        query.execute();
        int count = 0;
        // A do-while loop, because execute() already leaves the first result set open.
        do {
            QCOMPARE(query.columnDescription(1).columnName, QStringLiteral("N'x'"));
            QCOMPARE(query.asString(0), QStringLiteral("row %1").arg(count));
            ++count;
        } while (query.nextResultSet());
        QCOMPARE(count, 20000);
    }
};

TESSALY_TEST_MAIN(TestScriptText)
#include "tst_scripttext.moc"
