/*
 * Tests how TMSCompactConnection carries out the dialect statements that SQLite lacks: index and
 * constraint changes, table rebuilds, sp_rename, IDENTITY columns and SET IDENTITY_INSERT. Before
 * each test function and each data row, init opens a new database file holding table t with the
 * rows 1|x and 2|y, and cleanup drops that connection. Scripts go through run, which drains every
 * result set, and failureOf turns a failing script into the EngineError the layer threw. Results
 * are compared as the row strings of fixtures::selectRows, with columns joined by '|' and NULL
 * spelled out. Where a sqlite3 shell is installed, runShell lets it write the closed file, to show
 * that identity tables still work outside the layer.
 */
#include "TestEnvironment.h"
#include "TestFixtures.h"

#include "engine/EngineError.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"
#include "table/TVirtualTable.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sqlite3.h>

#include <memory>

using namespace dal;

namespace {

// One row per indexed column, as name|primary key|unique|column, ordered by index name and then by
// the column's position. %1 goes into quotes as it is, so callers pass a plain table name.
const QString indexesOf = QStringLiteral(
    "SELECT INDEX_NAME, PRIMARY_KEY, [UNIQUE], COLUMN_NAME FROM INFORMATION_SCHEMA.INDEXES WHERE TABLE_NAME = '%1'"
    " ORDER BY INDEX_NAME, ORDINAL_POSITION");
// One row per column in table order. The last field is the value an identity column draws next; it
// is NULL for other columns, as in a|int|NULL|NO|NULL|NULL.
const QString columnsOf = QStringLiteral(
    "SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, IS_NULLABLE, COLUMN_DEFAULT, AUTOINC_NEXT"
    " FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = '%1' ORDER BY ORDINAL_POSITION");

} // namespace

// The statements of the dialect that the layer carries out itself, each
// checked by its effect on a fresh database.
class TestCompactProcedures : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;
    std::unique_ptr<TMSCompactConnection> m_connection;
    // Counts the files made, so each init names a new one: procedures1.sdf, procedures2.sdf and so
    // on.
    int m_databases = 0;

    QStringList select(const QString& sql) { return fixtures::selectRows(*m_connection, sql); }

    // Executes a whole script and steps past every result set it yields, so callers see only the
    // side effects or a thrown EngineError.
    void run(const QString& sql)
    {
        TMSQuery query(*m_connection);
        query.setSql(sql);
        query.execute();
        while (query.nextResultSet()) {
        }
    }

    // The engine error of a command that must fail.
    EngineError failureOf(const QString& sql)
    {
        // Only EngineError is caught. Any other exception passes through to the test framework.
        try {
            run(sql);
        } catch (const EngineError& error) {
            return error;
        }
        // qFatal aborts the process, so a command that should have failed stops every test instead
        // of handing back an error that was never thrown.
        qFatal("the command did not fail: %s", qPrintable(sql));
    }

    // A snapshot of every schema object with its SQL, ordered by name. Comparing two snapshots
    // shows whether anything was created, dropped or rewritten.
    QStringList schema() { return select(QStringLiteral("SELECT type, name, sql FROM sqlite_schema ORDER BY name")); }

    // Runs script with the sqlite3 shell on the closed database; its standard output.
    QString runShell(const QByteArray& script)
    {
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        // With no shell installed the result is empty; the one test that calls this checks for the
        // shell first and skips.
        if (shell.isEmpty())
            return {};
        const QString path = m_connection->database();
        // The layer's connection is closed while the shell writes, so the shell works on the file
        // alone. It is reopened afterwards, so the layer reads what the shell wrote.
        m_connection->close();
        QProcess sqlite;
        sqlite.start(shell, {path});
        sqlite.waitForStarted();
        sqlite.write(script);
        // Closing stdin gives the shell the end of its input, so it runs the script and exits, and
        // waitForFinished can return.
        sqlite.closeWriteChannel();
        sqlite.waitForFinished();
        const QString output = QString::fromUtf8(sqlite.readAllStandardOutput());
        const QString errors = QString::fromUtf8(sqlite.readAllStandardError());
        m_connection->open();
        // Any output on stderr replaces stdout, prefixed with "error: ", so a comparison against
        // expected output fails and shows the shell's message.
        return errors.isEmpty() ? output : QStringLiteral("error: ") + errors;
    }

private Q_SLOTS:
    void init()
    {
        const QString path = m_files.scratchPath(QStringLiteral("procedures%1.sdf").arg(++m_databases));
        TMSCompactConnection::createDatabase(path, {});
        m_connection = std::make_unique<TMSCompactConnection>();
        m_connection->setDatabase(path);
        m_connection->open();
        // Every test starts from this table: column a is NOT NULL, and b holds 'x' and 'y'.
        run(QStringLiteral("CREATE TABLE t (a int NOT NULL, b nvarchar(10));\nINSERT INTO t VALUES (1, 'x'), (2, 'y');"));
    }

    // Resetting the connection before the next init means no connection ever holds the previous
    // file.
    void cleanup() { m_connection.reset(); }

    void statementEffects_data()
    {
        QTest::addColumn<QString>("statements");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QStringList>("rows");
        const QString rowsOfT = QStringLiteral("SELECT a, b FROM t ORDER BY a");
        // The N prefix on a string literal is accepted and the value is stored as plain 'z'.
        QTest::newRow("INSERT without INTO") << "INSERT t VALUES (3, N'z')" << rowsOfT << QStringList{"1|x", "2|y", "3|z"};
        QTest::newRow("INSERT [t] with columns") << "INSERT [t] (b, a) VALUES ('w', 4)" << rowsOfT
                                                  << QStringList{"1|x", "2|y", "4|w"};
        QTest::newRow("DELETE without FROM") << "DELETE t WHERE a = 1" << rowsOfT << QStringList{"2|y"};
        // An index named as table.index is dropped, leaving t with no index rows at all.
        QTest::newRow("DROP INDEX table.index") << "CREATE INDEX ix ON t (b);\nDROP INDEX t.ix" << indexesOf.arg("t")
                                                << QStringList();
        // The table and index names match without regard to case: [Ix B] is dropped as [T].[ix b].
        QTest::newRow("DROP INDEX [table].[index], any case") << "CREATE INDEX [Ix B] ON t (b);\nDROP INDEX [T].[ix b]"
                                                               << indexesOf.arg("t") << QStringList();
        // NONCLUSTERED and DESC are accepted. The index lists as not primary and unique, over
        // column b.
        QTest::newRow("CREATE UNIQUE NONCLUSTERED INDEX") << "CREATE UNIQUE NONCLUSTERED INDEX ux ON t (b DESC)"
                                                          << indexesOf.arg("t") << QStringList{"ux|False|True|b"};
        QTest::newRow("DEFAULT N'...'") << "CREATE TABLE d (a int, b nvarchar(5) DEFAULT N'ab');\nINSERT d (a) VALUES (1)"
                                        << "SELECT a, b FROM d" << QStringList{"1|ab"};
        // Both defaults fill 23-character values. The count of 0 shows that no schema SQL keeps
        // the text getdate, in any case, since LIKE ignores ASCII case.
        QTest::newRow("DEFAULT GETDATE() is stored without a function of the layer")
            << "CREATE TABLE d (a int, c datetime DEFAULT GETDATE(), e datetime DEFAULT (getdate()));\nINSERT d (a) VALUES (1)"
            << "SELECT LEN(c), LEN(e), (SELECT count(*) FROM sqlite_schema WHERE sql LIKE '%getdate%') FROM d"
            << QStringList{"23|23|0"};
        // Two inserts draw two distinct 36-character ids, and the smallest 15th character among
        // them is '4'.
        QTest::newRow("ROWGUIDCOL DEFAULT NEWID()")
            << "CREATE TABLE g (id uniqueidentifier ROWGUIDCOL NOT NULL DEFAULT NEWID(), a int);\nINSERT g (a) VALUES (1);\n"
               "INSERT g (a) VALUES (2)"
            << "SELECT count(DISTINCT id), min(LEN(id)), min(substr(id, 15, 1)) FROM g" << QStringList{"2|36|4"};
        QTest::newRow("ALTER COLUMN SET DEFAULT")
            << "ALTER TABLE t ALTER COLUMN b SET DEFAULT N'dflt';\nINSERT t (a) VALUES (3)" << rowsOfT
            << QStringList{"1|x", "2|y", "3|dflt"};
        QTest::newRow("ALTER COLUMN DROP DEFAULT")
            << "CREATE TABLE d (a int, b int DEFAULT 5);\nALTER TABLE d ALTER COLUMN b DROP DEFAULT;\nINSERT d (a) VALUES (1)"
            << "SELECT a, b FROM d" << QStringList{"1|NULL"};
        // Widening b to nvarchar(40) keeps a NOT NULL (NO) and b nullable. LIMIT 2 restricts the
        // check to those two columns.
        QTest::newRow("ALTER COLUMN type keeps rows and NOT NULL")
            << "ALTER TABLE t ALTER COLUMN b nvarchar(40)" << columnsOf.arg("t") + QStringLiteral(" LIMIT 2 OFFSET 0")
            << QStringList{"a|int|NULL|NO|NULL|NULL", "b|nvarchar|40|YES|NULL|NULL"};
        QTest::newRow("ADD CONSTRAINT PRIMARY KEY")
            << "ALTER TABLE t ADD CONSTRAINT PK_t_a PRIMARY KEY (a)" << indexesOf.arg("t") << QStringList{"PK_t_a|True|True|a"};
        QTest::newRow("PRIMARY KEY NONCLUSTERED, also added later")
            << "CREATE TABLE k (a int NOT NULL, b int NOT NULL, CONSTRAINT PK_k PRIMARY KEY NONCLUSTERED (a));\n"
               "ALTER TABLE k ADD CONSTRAINT UQ_k UNIQUE CLUSTERED (b)"
            << indexesOf.arg("k") << QStringList{"PK_k|True|True|a", "UQ_k|False|True|b"};
        // A primary key declared without a name is dropped under the name PK_k, built from its
        // table's name.
        QTest::newRow("DROP CONSTRAINT of an unnamed primary key")
            << "CREATE TABLE k (a int PRIMARY KEY, b int);\nALTER TABLE k DROP CONSTRAINT PK_k" << indexesOf.arg("k")
            << QStringList();
        QTest::newRow("ADD and DROP a UNIQUE constraint")
            << "ALTER TABLE t ADD CONSTRAINT UQ_b UNIQUE (b);\nALTER TABLE t ADD CONSTRAINT UQ_a UNIQUE (a);\n"
               "ALTER TABLE t DROP CONSTRAINT UQ_b"
            << indexesOf.arg("t") << QStringList{"UQ_a|False|True|a"};
        // A NOT NULL column whose default is GETDATE() is added anyway, and each existing row gets
        // a 23-character value.
        QTest::newRow("ADD a column SQLite's ADD COLUMN refuses")
            << "ALTER TABLE t ADD c datetime NOT NULL DEFAULT GETDATE()" << "SELECT a, LEN(c) FROM t ORDER BY a"
            << QStringList{"1|23", "2|23"};
        QTest::newRow("plain ADD stays SQLite's") << "ALTER TABLE t ADD c int DEFAULT 4" << "SELECT a, c FROM t ORDER BY a"
                                                  << QStringList{"1|4", "2|4"};
        QTest::newRow("sp_rename a table") << "sp_rename 't', 'renamed'" << "SELECT a, b FROM renamed ORDER BY a"
                                           << QStringList{"1|x", "2|y"};
        // Renaming b to c also renames the column in index ix, which keeps its name.
        QTest::newRow("EXEC sp_rename a column")
            << "CREATE INDEX ix ON t (b);\nEXEC sp_rename N't.b', N'c', N'COLUMN'" << indexesOf.arg("t")
            << QStringList{"ix|False|False|c"};
        // Changing b's type rebuilds t, and view v still reads the rows afterwards.
        QTest::newRow("a view over a rebuilt table stays")
            << "CREATE VIEW v AS SELECT a FROM t;\nALTER TABLE t ALTER COLUMN b nvarchar(20)" << "SELECT a FROM v ORDER BY a"
            << QStringList{"1", "2"};
        QTest::newRow("SQLite's own statements pass") << "PRAGMA user_version = 7" << "PRAGMA user_version"
                                                      << QStringList{"7"};
    }

    void statementEffects()
    {
        QFETCH(QString, statements);
        QFETCH(QString, check);
        QFETCH(QStringList, rows);
        // The checks below follow whatever the statements left behind. After every row the file
        // must also pass SQLite's integrity check.
        run(statements);
        QCOMPARE(select(check), rows);
        QCOMPARE(select(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    }

    void knownStatementsThatCannotRunNameThemselves_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("message");
        QTest::newRow("ALTER COLUMN ROWGUIDCOL") << "ALTER TABLE t ALTER COLUMN b ROWGUIDCOL"
                                                 << "ALTER COLUMN ... ROWGUIDCOL is not supported.";
        QTest::newRow("DROP INDEX of another table") << "CREATE TABLE u (a int);\nCREATE INDEX ix ON u (a);\nDROP INDEX t.ix"
                                                     << "The specified index does not exist. [ t.ix ]";
        QTest::newRow("DROP CONSTRAINT that is not there") << "ALTER TABLE t DROP CONSTRAINT nothing"
                                                           << "The constraint does not exist. [ nothing ]";
        QTest::newRow("SET IDENTITY_INSERT without ON or OFF")
            << "SET IDENTITY_INSERT t" << "The SET IDENTITY_INSERT statement is not written in a form the engine knows.";
        QTest::newRow("sp_rename of a missing table") << "sp_rename 'nothing', 'x'" << "The specified table does not exist. [ nothing ]";
    }

    void knownStatementsThatCannotRunNameThemselves()
    {
        QFETCH(QString, statement);
        QFETCH(QString, message);
        const EngineError error = failureOf(statement);
        QCOMPARE(error.message(), message);
        QCOMPARE(int(error.line()), statement.count(QLatin1Char('\n')) + 1);
    }

    void foreignKeysCascadeAndRefuse()
    {
        run(QStringLiteral("CREATE TABLE parent (id int NOT NULL, name nvarchar(10));\n"
                           "ALTER TABLE parent ADD CONSTRAINT PK_parent PRIMARY KEY (id);\n"
                           "CREATE TABLE child (id int, parent_id int);\n"
                           "ALTER TABLE child ADD CONSTRAINT FK_child_parent FOREIGN KEY (parent_id) REFERENCES parent (id)"
                           " ON DELETE CASCADE ON UPDATE CASCADE;\n"
                           "INSERT parent VALUES (1, 'a'), (2, 'b');\n"
                           "INSERT child VALUES (10, 1), (11, 1), (20, 2)"));
        // Deleting parent 1 removes children 10 and 11. Changing parent 2's id to 3 moves child 20
        // to parent_id 3, so only 20|3 is left.
        run(QStringLiteral("DELETE parent WHERE id = 1;\nUPDATE parent SET id = 3 WHERE id = 2"));
        QCOMPARE(select(QStringLiteral("SELECT id, parent_id FROM child")), QStringList{"20|3"});
        // A child pointing at the missing parent 99 is refused, and the count of 1 below shows the
        // row was not kept.
        const EngineError orphan = failureOf(QStringLiteral("INSERT child VALUES (30, 99)"));
        QVERIFY(orphan.message().contains(QLatin1String("FOREIGN KEY")));
        QCOMPARE(select(QStringLiteral("SELECT count(*) FROM child")), QStringList{"1"});
    }

    void failingRebuildLeavesTheFileUnchanged_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("foreign key that existing rows break")
            << "ALTER TABLE t ADD CONSTRAINT FK_t_u FOREIGN KEY (a) REFERENCES u (id)";
        QTest::newRow("primary key over duplicate values") << "ALTER TABLE t ADD CONSTRAINT PK_t PRIMARY KEY (b)";
        QTest::newRow("constraint that does not parse") << "ALTER TABLE t ADD CONSTRAINT c CHECK (a >)";
    }

    void failingRebuildLeavesTheFileUnchanged()
    {
        QFETCH(QString, statement);
        // Every b becomes 'same', so a primary key on b meets duplicates. u holds only id 1, so a
        // foreign key from a to u.id cannot hold for a = 2. The index and trigger give the rebuild
        // more than the bare table to preserve.
        run(QStringLiteral("CREATE TABLE u (id int PRIMARY KEY);\nINSERT INTO u VALUES (1);\nUPDATE t SET b = 'same';\n"
                           "CREATE INDEX ix ON t (b);\nCREATE TRIGGER tr AFTER DELETE ON t BEGIN DELETE FROM u; END"));
        const QStringList before = schema();
        const EngineError error = failureOf(QStringLiteral("INSERT INTO t VALUES (3, 'same');\n") + statement);
        QCOMPARE(int(error.line()), 2);
        QCOMPARE(schema(), before);
        QCOMPARE(select(QStringLiteral("SELECT a, b FROM t ORDER BY a")), QStringList({"1|same", "2|same", "3|same"}));
        QCOMPARE(select(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
        // Foreign key enforcement is still on after the failed statement.
        QCOMPARE(select(QStringLiteral("PRAGMA foreign_keys")), QStringList{"1"});
    }

    void rebuildRefusedInsideTheScriptsTransaction()
    {
        // A rebuild is refused while a transaction begun by the script is open, and the error
        // points at its line, 3.
        const EngineError error = failureOf(QStringLiteral("BEGIN TRANSACTION;\nINSERT INTO t VALUES (3, 'z');\n"
                                                           "ALTER TABLE t ADD CONSTRAINT UQ_b UNIQUE (b)"));
        QCOMPARE(error.message(), QStringLiteral("ALTER TABLE ... ADD CONSTRAINT cannot run inside a transaction the script began."));
        QCOMPARE(int(error.line()), 3);
        // The script's transaction is still open after the error, so ROLLBACK undoes the INSERT of
        // row 3 and the count returns to 2.
        run(QStringLiteral("ROLLBACK"));
        QCOMPARE(select(QStringLiteral("SELECT count(*) FROM t")), QStringList{"2"});
        QCOMPARE(select(indexesOf.arg("t")), QStringList());
    }

    void identityInsertOnAndOff()
    {
        // IDENTITY(1, 1): row 'a' draws id 1.
        run(QStringLiteral("CREATE TABLE n (id int IDENTITY(1, 1) PRIMARY KEY, v nvarchar(5));\nINSERT n (v) VALUES ('a')"));
        // Without IDENTITY_INSERT, writing the identity column is refused.
        const EngineError refused = failureOf(QStringLiteral("INSERT n (id, v) VALUES (5, 'b')"));
        QCOMPARE(refused.message(), QStringLiteral("The column cannot be modified. [ Column name = id ]"));
        // With IDENTITY_INSERT ON, ids 10 and 7 are written directly, the second with no column
        // list. After OFF, 'e' draws 11, one step past the highest id 10, and VALUES ('f') fills
        // only v and draws 12.
        run(QStringLiteral("SET IDENTITY_INSERT n ON;\nINSERT n (id, v) VALUES (10, 'c');\nINSERT INTO n VALUES (7, 'd');\n"
                           "SET IDENTITY_INSERT n OFF;\nINSERT n (v) VALUES ('e');\nINSERT n VALUES ('f')"));
        QCOMPARE(select(QStringLiteral("SELECT id, v FROM n ORDER BY id")),
                 QStringList({"1|a", "7|d", "10|c", "11|e", "12|f"}));
        // After 12 the next value is 13.
        QCOMPARE(select(columnsOf.arg("n")).first(), QStringLiteral("id|int|NULL|NO|NULL|13"));
        // Once IDENTITY_INSERT is OFF again, an explicit id is refused with the same message as
        // before.
        QCOMPARE(failureOf(QStringLiteral("INSERT n (id, v) VALUES (20, 'g')")).message(), refused.message());
    }

    void identityInsertIsForOneTableWithAnIdentity()
    {
        run(QStringLiteral("CREATE TABLE n (id int IDENTITY, v int);\nCREATE TABLE m (id int IDENTITY, v int);\n"
                           "SET IDENTITY_INSERT n ON"));
        // IDENTITY_INSERT can be ON for only one table at a time. The message names the table that
        // holds it, n.
        QVERIFY(failureOf(QStringLiteral("SET IDENTITY_INSERT m ON")).message().contains(QLatin1String("already ON for table n")));
        // Table t has no identity column, so it cannot take IDENTITY_INSERT.
        QVERIFY(failureOf(QStringLiteral("SET IDENTITY_INSERT t ON")).message().contains(QLatin1String("identity property")));
        // After n is switched OFF, m can be switched ON.
        run(QStringLiteral("SET IDENTITY_INSERT n OFF;\nSET IDENTITY_INSERT m ON"));
    }

    void renamingATableKeepsItsIdentityDrawing()
    {
        // IDENTITY(100, 10): 'a' draws 100, 'b' draws 110 after the table rename, and 'c' draws
        // 120 after the column rename.
        run(QStringLiteral("CREATE TABLE n (id int IDENTITY(100, 10), v nvarchar(5));\nINSERT n (v) VALUES ('a');\n"
                           "sp_rename 'n', 'Numbers';\nINSERT Numbers (v) VALUES ('b');\n"
                           "EXEC sp_rename 'Numbers.id', 'Key', 'COLUMN';\nINSERT Numbers (v) VALUES ('c')"));
        QCOMPARE(select(QStringLiteral("SELECT [Key], v FROM Numbers ORDER BY 1")), QStringList({"100|a", "110|b", "120|c"}));
        // The renamed table and column keep counting from the same place: the next value is 130.
        QCOMPARE(select(columnsOf.arg("Numbers")).first(), QStringLiteral("Key|int|NULL|NO|NULL|130"));
    }

    void identityColumnsAddedAndReseeded()
    {
        // Adding an identity column numbers the existing rows 1 and 2 as 100 and 110, and the new
        // row 3 gets 120.
        run(QStringLiteral("ALTER TABLE t ADD id int IDENTITY(100, 10) NOT NULL;\nINSERT t (a, b) VALUES (3, 'z')"));
        QCOMPARE(select(QStringLiteral("SELECT a, id FROM t ORDER BY a")), QStringList({"1|100", "2|110", "3|120"}));
        // Reseeding to IDENTITY (500, -1) starts a new count, so row 4 draws 500 and the next
        // value falls to 499.
        run(QStringLiteral("ALTER TABLE t ALTER COLUMN id IDENTITY (500, -1);\nINSERT t (a) VALUES (4)"));
        QCOMPARE(select(QStringLiteral("SELECT AUTOINC_SEED, AUTOINC_INCREMENT, AUTOINC_NEXT FROM INFORMATION_SCHEMA.COLUMNS"
                                       " WHERE TABLE_NAME = 't' AND COLUMN_NAME = 'id'")),
                 QStringList{"500|-1|499"});
        // A with no seed becomes an identity column that continues past its highest value 4, so
        // the new row gets a = 5, while id draws 499.
        run(QStringLiteral("ALTER TABLE t ALTER COLUMN a IDENTITY;\nINSERT t (b) VALUES ('n')"));
        QCOMPARE(select(QStringLiteral("SELECT a, id FROM t WHERE b = 'n'")), QStringList{"5|499"});
        QCOMPARE(failureOf(QStringLiteral("ALTER TABLE t ALTER COLUMN id bigint")).message(),
                 QStringLiteral("The type of an identity column cannot be changed. [ Column name = id ]"));
    }

    // An identity table stays writable by any SQLite tool: the shell's INSERT
    // draws the next value as the layer does, the layer's next value moves
    // past a value the shell gave, and neither can set the column to NULL.
    void identityTablesAreWritableByTheSqliteShell_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("plain name") << "Numbers";
        // The name holds a single quote, double quotes and brackets, so every way the tests quote
        // it gets exercised.
        QTest::newRow("quotes and brackets") << "O'Brien's \"x\" [y]";
    }

    void identityTablesAreWritableByTheSqliteShell()
    {
        // The shell test is skipped, not failed, on machines without sqlite3.
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            QSKIP("no sqlite3 shell on this machine");
        QFETCH(QString, table);
        // The name goes in SQL double quotes, with each embedded double quote doubled. The same
        // text serves as the shell's identifier and the layer's.
        const QByteArray quoted = "\"" + table.toUtf8().replace("\"", "\"\"") + "\"";
        const QString name = QString::fromUtf8(quoted);
        run(QStringLiteral("CREATE TABLE %1 (id int IDENTITY(100, 10) NOT NULL PRIMARY KEY, v nvarchar(5));\n"
                           "INSERT %1 (v) VALUES ('a')").arg(name));
        // The layer drew 100 for 'a'. The shell's plain INSERT draws 110, and its explicit 500 is
        // kept.
        QCOMPARE(runShell("INSERT INTO " + quoted + " (v) VALUES ('b');\nINSERT INTO " + quoted + " VALUES (500, 'c');\n"
                          "SELECT id FROM " + quoted + " ORDER BY id;\nPRAGMA integrity_check;\n"),
                 QStringLiteral("100\n110\n500\nok\n"));
        // The layer's next value moves past the shell's 500, giving 510.
        QCOMPARE(select(QStringLiteral("INSERT %1 (v) VALUES ('d'); SELECT @@IDENTITY").arg(name)), QStringList{"510"});
        // The name sits inside a string literal here, so single quotes are doubled. The next value
        // after 510 is 520, and the column still reports NOT NULL.
        QCOMPARE(select(QStringLiteral("SELECT IS_NULLABLE, AUTOINC_NEXT FROM INFORMATION_SCHEMA.COLUMNS"
                                       " WHERE TABLE_NAME = N'%1' AND COLUMN_NAME = 'id'").arg(QString(table).replace(QLatin1Char('\''), QStringLiteral("''")))),
                 QStringList{"NO|520"});

        // sp_rename takes names as string literals, so the quotes in the old name are doubled.
        run(QStringLiteral("sp_rename '%1', 'Renamed';\nEXEC sp_rename 'Renamed.id', 'Key', 'COLUMN'")
                .arg(QString(table).replace(QLatin1Char('\''), QStringLiteral("''"))));
        // The schema SQL goes last in the script, so the expected start of the output is the drawn
        // value and the integrity result.
        const QString shellOutput = runShell("INSERT INTO Renamed (v) VALUES ('e');\nSELECT \"Key\" FROM Renamed WHERE v = 'e';\n"
                                             "PRAGMA integrity_check;\nSELECT sql FROM sqlite_schema;\n");
        // After both renames the shell still draws the next value, 520.
        QVERIFY2(shellOutput.startsWith(QLatin1String("520\nok\n")), qPrintable(shellOutput));
        // No schema SQL may call a function named tessaly_..., since the shell would not know it.
        QVERIFY2(!shellOutput.contains(QRegularExpression(QStringLiteral("\\btessaly_\\w*\\s*\\("))), qPrintable(shellOutput));
        run(QStringLiteral("INSERT Renamed (v) VALUES ('f')"));
        // The column takes no NULL, from the layer or the shell, though SQLite's column allows it.
        QVERIFY(failureOf(QStringLiteral("UPDATE Renamed SET [Key] = NULL WHERE v = 'a'")).message().contains(QLatin1String("NOT NULL")));
        // The shell gets the same NOT NULL refusal as the layer.
        const QString refused = runShell("UPDATE Renamed SET \"Key\" = NULL WHERE v = 'b';\n");
        QVERIFY2(refused.contains(QLatin1String("NOT NULL constraint failed")), qPrintable(refused));
        QCOMPARE(select(QStringLiteral("SELECT [Key], v FROM Renamed ORDER BY 1")),
                 QStringList({"100|a", "110|b", "500|c", "510|d", "520|e", "530|f"}));

        run(QStringLiteral("DROP TABLE Renamed"));
        // Dropping the table also removes its row from the layer's identity table.
        QCOMPARE(select(QStringLiteral("SELECT count(*) FROM __tessaly_identity WHERE table_name = 'Renamed'")), QStringList{"0"});
    }

    // SQLite's own rename (of another tool, or of a script) leaves the table its identity and
    // the old name free for a new table with an identity of its own.
    void aTableRenamedBySqliteKeepsItsIdentityAndFreesItsName()
    {
        run(QStringLiteral("CREATE TABLE Orders (id int IDENTITY(1, 1), v int);\nINSERT Orders (v) VALUES (1)"));
        // The rename runs straight on SQLite's handle, so the layer takes no part in it.
        QCOMPARE(sqlite3_exec(m_connection->handle(), "ALTER TABLE Orders RENAME TO OldOrders", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        // The new Orders has its own IDENTITY(100, 1) and draws 100. OldOrders continues from its
        // own count.
        run(QStringLiteral("CREATE TABLE Orders (id int IDENTITY(100, 1), v int);\n"
                           "INSERT Orders (v) VALUES (2);\nINSERT OldOrders (v) VALUES (3)"));
        QCOMPARE(select(QStringLiteral("SELECT id, v FROM Orders")), QStringList{"100|2"});
        // OldOrders' row 3 draws 2, the step after 1.
        QCOMPARE(select(QStringLiteral("SELECT id, v FROM OldOrders ORDER BY id")), QStringList({"1|1", "2|3"}));
    }

    // The identity trigger finds each row by its rowid, under a name no column hides.
    void identityColumnsNeedARowid()
    {
        // Columns named rowid and oid hide those two names of SQLite's rowid. IDENTITY(3, 2) still
        // numbers rows 3 and 5.
        run(QStringLiteral("CREATE TABLE r (rowid int, oid int, id int IDENTITY(3, 2), v int);\n"
                           "INSERT r (rowid, v) VALUES (70, 1), (80, 2)"));
        QCOMPARE(select(QStringLiteral("SELECT rowid, id, v FROM r ORDER BY v")), QStringList({"70|3|1", "80|5|2"}));
        // A WITHOUT ROWID table cannot hold an identity column.
        QCOMPARE(failureOf(QStringLiteral("CREATE TABLE w (k int PRIMARY KEY, id int IDENTITY) WITHOUT ROWID")).message(),
                 QStringLiteral("An IDENTITY column needs a table with a rowid that no column hides. [ Table name = w ]"));
        // The refused CREATE TABLE leaves no table w behind.
        QCOMPARE(select(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = 'w'")), QStringList{"0"});
    }

    // A file of the earlier form, whose identity columns draw through a column
    // default calling the layer's function, still takes inserts.
    void identityDefaultsOfTheEarlierFormStillDraw()
    {
        // Builds by hand the identity table and a column whose default calls
        // tessaly_next_identity, with seed 5, increment 5 and next value 5.
        run(QStringLiteral("CREATE TABLE __tessaly_identity(table_name TEXT NOT NULL COLLATE NOCASE,"
                           " column_name TEXT NOT NULL COLLATE NOCASE, seed INTEGER NOT NULL, increment INTEGER NOT NULL,"
                           " next_value INTEGER NOT NULL, PRIMARY KEY (table_name, column_name));\n"
                           "INSERT INTO __tessaly_identity VALUES ('old', 'id', 5, 5, 5);\n"
                           "CREATE TABLE old (id int NOT NULL DEFAULT(tessaly_next_identity('old', 'id')), v int)"));
        // The first insert draws 5, and @@IDENTITY reports it.
        QCOMPARE(select(QStringLiteral("INSERT old (v) VALUES (1); SELECT @@IDENTITY")), QStringList{"5"});
        // After the rename the old-style default still draws, giving 10.
        run(QStringLiteral("sp_rename 'old', 'older';\nINSERT older (v) VALUES (2)"));
        QCOMPARE(select(QStringLiteral("SELECT id, v FROM older ORDER BY id")), QStringList({"5|1", "10|2"}));
        // The count stays at 15 after the rename.
        QCOMPARE(select(columnsOf.arg("older")).first(), QStringLiteral("id|int|NULL|NO|NULL|15"));
    }

    void rebuildKeepsIdentityAndIndexes()
    {
        // Adding the primary key rebuilds n between the two inserts. 'b' then draws 2 rather than
        // starting over at 1.
        run(QStringLiteral("CREATE TABLE n (id int IDENTITY(1, 1), v nvarchar(5));\nCREATE INDEX ix_v ON n (v);\n"
                           "INSERT n (v) VALUES ('a');\nALTER TABLE n ADD CONSTRAINT PK_n PRIMARY KEY (id);\n"
                           "INSERT n (v) VALUES ('b')"));
        QCOMPARE(select(QStringLiteral("SELECT id, v FROM n ORDER BY id")), QStringList({"1|a", "2|b"}));
        // After the rebuild, both the new key PK_n and the earlier index ix_v are listed.
        QCOMPARE(select(indexesOf.arg("n")), QStringList({"PK_n|True|True|id", "ix_v|False|False|v"}));
    }
};

TESSALY_TEST_MAIN(TestCompactProcedures)
#include "tst_compactprocedures.moc"
