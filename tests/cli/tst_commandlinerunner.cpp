/*
 * Tests the command-line runner. Most tests drive TCommandLineRunner in process through runCli,
 * which stands string streams in for standard input, output and error. Two tests start the built
 * executable through QProcess. Every test works in one temporary folder: scripts are written there
 * with writeFile, and afterwards the test checks the exit status, the printed result sets, the
 * exact error text, and whether database or output files exist. Data-driven tests pair a *_data
 * function that fills the rows with a test function that fetches them.
 */
#include "FileSizeLimit.h"
#include "TestEnvironment.h"

#include "cli/TCommandLineRunner.h"
#include "platform/ProgramVersion.h"
#include "resultsets/TResultSetDataLink.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <sstream>

#include <sys/stat.h>

namespace {

// status holds run's return value: the tests expect 0 for success and 1 for every kind of failure.
struct RunResult
{
    int status = -1;
    QString output;
    QString errors;
};

// input is the runner's standard input, which serves as the script when the arguments name no
// script file. environmentPassword is empty by default, so those runs get no password from the
// environment.
RunResult runCli(const QStringList& arguments, const QByteArray& input = {}, const QString& environmentPassword = {})
{
    std::istringstream in(input.toStdString());
    std::ostringstream out;
    std::ostringstream err;
    TCommandLineRunner runner(in, out, err);
    runner.setEnvironmentPassword(environmentPassword);
    RunResult result;
    result.status = runner.run(arguments);
    // fromStdString decodes as UTF-8, so a comparison against a QString also checks that non-ASCII
    // text was written as UTF-8.
    result.output = QString::fromStdString(out.str());
    result.errors = QString::fromStdString(err.str());
    return result;
}

// Two SELECTs make two result sets. Name is declared nvarchar(10), which fixes its column width.
const QByteArray partsScript = "CREATE TABLE Parts (Id int, Name nvarchar(10));\n"
                               "INSERT INTO Parts (Id, Name) VALUES (1, 'Bolt');\n"
                               "INSERT INTO Parts (Id, Name) VALUES (2, '\xC3\x86r\xC3\xB8 nut');\n"
                               "SELECT Id, Name FROM Parts ORDER BY Id;\n"
                               "SELECT Name FROM Parts WHERE Id = 2;\n";

// In the text format each column is padded to its width plus one separating space: "Id" takes 11 +
// 1 = 12 characters for an int, "Name" 10 + 1 = 11. Lines end in CRLF, and a blank line follows
// each result set.
const QString partsOutput = QString::fromUtf8("Id          Name       \r\n"
                                              "----------- ---------- \r\n"
                                              "1           Bolt       \r\n"
                                              "2           Ærø nut    \r\n"
                                              "\r\n"
                                              "Name       \r\n"
                                              "---------- \r\n"
                                              "Ærø nut    \r\n"
                                              "\r\n");

} // namespace

class TestCommandLineRunner : public QObject
{
    Q_OBJECT

private:
    // All tests share one folder, so each test uses its own file names. This matters because
    // --create refuses a file that already exists.
    QString path(const QString& name) const { return m_folder.filePath(name); }

    // The content is written as raw bytes, so scripts keep their exact encoding, byte order marks
    // and broken sequences included.
    void writeFile(const QString& name, const QByteArray& content) const
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QString fileText(const QString& fileName) const
    {
        QFile file(fileName);
        // An unreadable or missing file gives an empty string, so a later startsWith check fails.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir m_folder;

private Q_SLOTS:
    void printsEveryResultSetFollowedByABlankLine()
    {
        writeFile(QStringLiteral("parts.sql"), partsScript);
        const RunResult created = runCli({QStringLiteral("--create"), path(QStringLiteral("parts.sdf")), path(QStringLiteral("parts.sql"))});
        QCOMPARE(created.errors, QString());
        QCOMPARE(created.status, 0);
        QCOMPARE(created.output, partsOutput);

        // With no script argument the script comes from standard input; it has no final semicolon.
        // The expected text is the tail of partsOutput from the second header on: that result set
        // and its blank line.
        const RunResult fromInput = runCli({path(QStringLiteral("parts.sdf"))}, "SELECT Name FROM Parts WHERE Id = 2");
        QCOMPARE(fromInput.status, 0);
        QCOMPARE(fromInput.output, partsOutput.mid(partsOutput.lastIndexOf(QStringLiteral("Name       \r\n---"))));
    }

    // Rows are written chunk by chunk as they are read, with the widths fixed before the first
    // row: every line of a long result is as wide as the header, and a value longer than its
    // column (here one of an undeclared column that comes after the first chunk) is cut.
    void writesALongResultInChunksWithWidthsFixedBeforeTheFirstRow()
    {
        // Word has no declared width, so the first chunk of "short" values makes it 5 wide. Row
        // 4000's 'a much longer text' is then cut to "a muc".
        const QByteArray script = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)"
                                  " SELECT i AS Id, CASE WHEN i = 4000 THEN 'a much longer text' ELSE 'short' END AS Word"
                                  " FROM n";
        const RunResult result = runCli({QStringLiteral("--create"), path(QStringLiteral("long.sdf"))}, script);
        QCOMPARE(result.errors, QString());
        QCOMPARE(result.status, 0);
        QStringList lines = result.output.split(QStringLiteral("\r\n"));
        // After the last CRLF, split yields one more, empty string. The count is header + dashes +
        // 5000 rows + blank line + that empty end, which is 5004.
        QCOMPARE(lines.size(), 5000 + 2 + 2); // header, dashes, rows, the blank line, the end
        QCOMPARE(lines.at(0), QStringLiteral("Id          Word  "));
        for (qsizetype line = 1; line < 5002; ++line)
            QCOMPARE(lines.at(line).size(), lines.at(0).size());
        // Rows start at index 2, so row 4000 sits at 2 + 3999.
        QCOMPARE(lines.at(2 + 3999), QStringLiteral("4000        a muc "));
        QCOMPARE(lines.at(2 + 4999), QStringLiteral("5000        short "));
    }

    // Wide and combining characters are padded by the cells they take on a terminal, so the
    // columns after them line up; a column widens to show its declared count of characters whole.
    void alignsColumnsByDisplayWidth()
    {
        const QByteArray script = "CREATE TABLE Cities (Name nvarchar(8), Code nvarchar(3));\n"
                                  "INSERT INTO Cities VALUES ('\xE6\x9D\xB1\xE4\xBA\xAC', 'TYO');\n"
                                  "INSERT INTO Cities VALUES ('Ko\xCC\x88ln', 'CGN');\n"
                                  "INSERT INTO Cities VALUES ('\xF0\x9F\x98\x80 Oslo', 'OSL');\n"
                                  "INSERT INTO Cities VALUES ('\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4\xEC\x9E\x85\xEB\x8B\x88', 'SEL');\n"
                                  "SELECT Name, Code FROM Cities;\n";
        const RunResult result = runCli({QStringLiteral("--create"), path(QStringLiteral("cities.sdf"))}, script);
        QCOMPARE(result.errors, QString());
        // Each name plus its padding spans the same number of terminal cells, though the character
        // counts differ. The combining mark in the second name adds no cell. Code is 4 wide
        // because its header is longer than its declared 3 characters.
        QCOMPARE(result.output, QStringLiteral("Name       Code \r\n"
                                               "---------- ---- \r\n"
                                               "東京       TYO  \r\n"
                                               "Ko\u0308ln       CGN  \r\n"
                                               "\U0001F600 Oslo    OSL  \r\n"
                                               "한국어입니 SEL  \r\n"
                                               "\r\n"));
    }

    void readsScriptsWithAByteOrderMark()
    {
        // These two bytes are the UTF-16 little-endian byte order mark. The script's UTF-16 code
        // units follow, two bytes each.
        QByteArray utf16 = "\xFF\xFE";
        const QString script = QString::fromUtf8(partsScript);
        utf16.append(reinterpret_cast<const char*>(script.utf16()), script.size() * 2);
        writeFile(QStringLiteral("utf16.sql"), utf16);
        const RunResult result = runCli({QStringLiteral("--create"), path(QStringLiteral("utf16.sdf")), path(QStringLiteral("utf16.sql"))});
        QCOMPARE(result.status, 0);
        // Decoded through the mark, the script must print exactly what the UTF-8 script prints.
        QCOMPARE(result.output, partsOutput);
    }

    void refusesAScriptThatIsNotText()
    {
        // The bytes are not valid UTF-8 and carry no mark. The run must stop before any database
        // is created.
        writeFile(QStringLiteral("latin1.sql"), "SELECT '\xE6r\xF8'");
        const RunResult result = runCli({QStringLiteral("--create"), path(QStringLiteral("latin1.sdf")), path(QStringLiteral("latin1.sql"))});
        QCOMPARE(result.status, 1);
        QVERIFY(result.errors.contains(QStringLiteral("not valid UTF-8")));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("latin1.sdf"))));
    }

    // Nothing of a script may reach the engine changed or be dropped: each fault stops the
    // run, naming the offset of its first byte (marks included).
    void refusesBrokenTextNamingTheByteOffset_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("problem");
        // Giving QByteArray an explicit length keeps the embedded zero bytes, where a plain
        // literal would end at the first one.
        QTest::newRow("UTF-16 lone surrogate") << QByteArray("\xFF\xFES\0\x00\xD8;\0", 8)
                                               << QStringLiteral("not valid UTF-16 text: a surrogate without its pair at byte offset 4");
        QTest::newRow("UTF-16 odd byte") << QByteArray("\xFF\xFES\0E\0L", 7)
                                         << QStringLiteral("not valid UTF-16 text: a trailing odd byte at byte offset 6");
        QTest::newRow("UTF-8 cut at the end") << QByteArray("SELECT 'caf\xC3")
                                              << QStringLiteral("not valid UTF-8 text: a UTF-8 sequence cut short at byte offset 11");
        QTest::newRow("UTF-8 without a mark") << QByteArray("SELECT '\xE6r\xF8'")
                                              << QStringLiteral("not valid UTF-8 text: an invalid UTF-8 sequence at byte offset 8");
        QTest::newRow("UTF-32 past U+10FFFF") << QByteArray("\xFF\xFE\0\0S\0\0\0\0\0\x11\0", 12)
                                              << QStringLiteral("not valid UTF-32 text: a code point past U+10FFFF at byte offset 8");
    }

    void refusesBrokenTextNamingTheByteOffset()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, problem);
        writeFile(QStringLiteral("broken.sql"), script);
        const RunResult result = runCli({QStringLiteral("--create"), path(QStringLiteral("broken.sdf")), path(QStringLiteral("broken.sql"))});
        QCOMPARE(result.status, 1);
        // The whole error output must be this single line and nothing more.
        QCOMPARE(result.errors, QStringLiteral("The script %1 is %2.\n").arg(path(QStringLiteral("broken.sql")), problem));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("broken.sdf"))));
    }

    void reportsAnEngineErrorWithItsLinesAfterEarlierResultSets()
    {
        const QByteArray script = "CREATE TABLE Numbers (N int);\n"
                                  "SELECT N FROM Numbers;\n"
                                  "SELECT NoSuchColumn FROM Numbers;\n"
                                  "INSERT INTO Numbers (N) VALUES (1);\n";
        const RunResult result = runCli({QStringLiteral("--create"), path(QStringLiteral("error.sdf"))}, script);
        QCOMPARE(result.status, 1);
        QCOMPARE(result.output, QStringLiteral("N           \r\n----------- \r\n\r\n"));
        const QStringList lines = result.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("Level 16, State 1, Line 3"));
        QVERIFY2(lines[1].startsWith(QStringLiteral("SQL error ")) && lines[1].contains(QStringLiteral("NoSuchColumn")),
                 qPrintable(lines[1]));
    }

    void removesTheDatabaseItCreatedWhenTheRunFails()
    {
        const RunResult result = runCli({QStringLiteral("--create"), path(QStringLiteral("failed.sdf"))}, "SELECT * FROM Missing");
        QCOMPARE(result.status, 1);
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("failed.sdf"))));
    }

    void createRefusesAnExistingFileAndLeavesItAlone()
    {
        // A plain file, not a database; it is compared byte for byte afterwards.
        writeFile(QStringLiteral("existing.sdf"), "not a database, but the user's file");
        const RunResult result = runCli({QStringLiteral("--create"), path(QStringLiteral("existing.sdf"))}, "SELECT 1");
        QCOMPARE(result.status, 1);
        QVERIFY(!result.errors.isEmpty());
        QFile file(path(QStringLiteral("existing.sdf")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("not a database, but the user's file"));
    }

    void reportsAnErrorPastLine65535AtItsLine()
    {
        const QByteArray script = "CREATE TABLE Numbers (N int);\n" + QByteArray("\n").repeated(69998)
            + "SELECT NoSuchColumn FROM Numbers;\n";
        const RunResult result = runCli({QStringLiteral("--create"), path(QStringLiteral("long-script.sdf"))}, script);
        QCOMPARE(result.status, 1);
        QCOMPARE(result.errors.split(QLatin1Char('\n')).first(), QStringLiteral("Level 16, State 1, Line 70000"));
    }

    void refusesADatabaseThatIsAPipeWithoutWaiting()
    {
        const QString pipe = path(QStringLiteral("pipe.sdf"));
        // Opening a FIFO for reading blocks until a writer appears. The test can only finish if
        // the runner checks the file type before it opens the file.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // Opening the pipe and creating over it must both be refused, and the pipe must stay where
        // it is, still not a regular file.
        for (const QStringList& arguments : {QStringList{pipe}, QStringList{QStringLiteral("--create"), pipe}}) {
            const RunResult result = runCli(arguments, "SELECT 1");
            QCOMPARE(result.status, 1);
            QVERIFY2(result.errors.contains(pipe), qPrintable(result.errors));
            QVERIFY(QFileInfo::exists(pipe) && !QFileInfo(pipe).isFile());
        }
    }

    void failsOnAMissingDatabaseOrScript()
    {
        // Without --create a missing database is an error, and no file is made in its place.
        const RunResult missingDatabase = runCli({path(QStringLiteral("missing.sdf"))}, "SELECT 1");
        QCOMPARE(missingDatabase.status, 1);
        QVERIFY(missingDatabase.errors.contains(QStringLiteral("missing.sdf")));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("missing.sdf"))));

        // With --create, a missing script also leaves no database behind.
        const RunResult missingScript = runCli({QStringLiteral("--create"), path(QStringLiteral("noscript.sdf")), path(QStringLiteral("missing.sql"))});
        QCOMPARE(missingScript.status, 1);
        QVERIFY(missingScript.errors.contains(QStringLiteral("missing.sql")));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("noscript.sdf"))));
    }

    void encryptedDatabaseRoundTripNeverShowsThePassword()
    {
        const QString database = path(QStringLiteral("secret.sdf"));
        const QString password = QStringLiteral("Tr0ub4dor&3");
        const RunResult created = runCli({QStringLiteral("--password"), password, QStringLiteral("--create"), database},
                                         "CREATE TABLE Notes (Line nvarchar(20)); INSERT INTO Notes (Line) VALUES ('hidden')");
        QCOMPARE(created.status, 0);

        // The database opens with the password given only through the environment.
        const RunResult fromEnvironment = runCli({database}, "SELECT Line FROM Notes", password);
        QCOMPARE(fromEnvironment.status, 0);
        QVERIFY(fromEnvironment.output.contains(QStringLiteral("hidden")));

        const RunResult withoutPassword = runCli({database}, "SELECT Line FROM Notes");
        QCOMPARE(withoutPassword.status, 1);

        const QString wrong = QStringLiteral("--password=wrong-Tr0ub4dor");
        // The explicit wrong password overrides the correct environment one, and the misspelled
        // option is an unknown option. Both runs fail. Since the wrong value and the real password
        // share "Tr0ub4dor", neither may be echoed in output or errors.
        for (const QStringList& arguments : {QStringList{wrong, database}, QStringList{QStringLiteral("--pasword=wrong-Tr0ub4dor"), database}}) {
            const RunResult result = runCli(arguments, "SELECT Line FROM Notes", password);
            QCOMPARE(result.status, 1);
            QVERIFY(!result.errors.isEmpty());
            QVERIFY(!(result.output + result.errors).contains(QStringLiteral("Tr0ub4dor")));
        }
    }

    void writesEveryResultSetInTheChosenFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // CSV ends lines in CRLF and separates result sets with a blank line, with none after the
        // last. JSON Lines writes one object per row, ending in LF, with nothing between sets.
        QTest::newRow("csv") << "csv" << QString::fromUtf8("Id,Name\r\n1,Bolt\r\n2,Ærø nut\r\n\r\nName\r\nÆrø nut\r\n");
        QTest::newRow("jsonl") << "jsonl"
                               << QString::fromUtf8("{\"Id\": 1, \"Name\": \"Bolt\"}\n{\"Id\": 2, \"Name\": \"Ærø nut\"}\n"
                                                    "{\"Name\": \"Ærø nut\"}\n");
        QTest::newRow("text") << "text" << partsOutput;
    }

    void writesEveryResultSetInTheChosenFormat()
    {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        writeFile(QStringLiteral("formats.sql"), partsScript);
        // A separate database for each format row, because every row uses --create.
        const QString database = path(QStringLiteral("formats-%1.sdf").arg(format));
        const RunResult result = runCli({QStringLiteral("--create"), QStringLiteral("--format"), format, database,
                                         path(QStringLiteral("formats.sql"))});
        QCOMPARE(result.errors, QString());
        QCOMPARE(result.status, 0);
        QCOMPARE(result.output, expected);
    }

    void writesALongResultInChunksAsTheWholeResultSetIsWritten_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("csv") << "csv";
        QTest::newRow("json") << "json";
        QTest::newRow("sql") << "sql";
    }

    // Rows go out chunk by chunk as they are read, and yet give the bytes of the whole result
    // set written at once: JSON's commas run on across chunks, and SQL's CREATE TABLE sizes a
    // column by its longest value, here one in the third chunk that also needs CSV's quotes.
    void writesALongResultInChunksAsTheWholeResultSetIsWritten()
    {
        QFETCH(QString, format);
        const QString database = path(QStringLiteral("chunks-%1.sdf").arg(format));
        // 3000 rows of mixed column types, with every seventh note NULL.
        const QByteArray rows =
            "CREATE TABLE t (id int, price money, stamp datetime, flag bit, note ntext);\n"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
            " INSERT INTO t SELECT i, i / 100.0, strftime('%Y-%m-%d %H:%M:%f', 1199972707.123 + i * 61.5, 'unixepoch'),"
            " i % 2, CASE WHEN i % 7 = 0 THEN NULL ELSE 'Note ' || i END FROM n;";
        QCOMPARE(runCli({QStringLiteral("--create"), database}, rows).status, 0);
        const QString query = QStringLiteral(
            "SELECT id AS Id, 'row ' || id || CASE WHEN id = 2500 THEN ', the \"longest\" one' ELSE '' END AS Label,"
            " id / 8.0 AS Ratio, price, stamp, flag, note FROM t");
        dal::TMSCompactConnection connection;
        connection.setDatabase(database);
        connection.open();
        dal::TMSQuery whole(connection);
        whole.setSql(query);
        whole.execute();
        TResultSetDataLink store;
        store.store(whole);
        store.finishDefinitions();
        // The expected bytes come from the whole result set, loaded into one store and written in
        // one pass. The runner, which writes chunk by chunk, must match them exactly.
        QByteArray expected;
        ResultSetWriter(store, ExportLayout::natural(store))
            .write(*ResultSetWriter::formatOfName(format), [&expected](QByteArrayView bytes) { expected += bytes; });

        // The same query, fed through standard input.
        const RunResult result = runCli({QStringLiteral("--format"), format, database}, query.toUtf8());
        QCOMPARE(result.errors, QString());
        QCOMPARE(result.status, 0);
        // One result set is a file of its format as it stands.
        QCOMPARE(result.output.toUtf8(), expected);
    }

    void anOutputFileAppearsOnlyWhenTheWholeScriptRan()
    {
        writeFile(QStringLiteral("out.sql"), partsScript);
        const QString target = path(QStringLiteral("out.csv"));
        // With --output given as a separate value, standard output stays empty and the CSV goes to
        // the file.
        const RunResult made = runCli({QStringLiteral("--create"), QStringLiteral("--format=csv"), QStringLiteral("--output"),
                                       target, path(QStringLiteral("out.sdf")), path(QStringLiteral("out.sql"))});
        QCOMPARE(made.status, 0);
        QCOMPARE(made.output, QString());
        QVERIFY(fileText(target).startsWith(QStringLiteral("Id,Name\r\n1,Bolt\r\n")));

        // The joined "--output=" form. The second statement fails, yet the file must still hold
        // the first run's contents: the first SELECT's rows must not replace it.
        const RunResult failed = runCli({QStringLiteral("--format=csv"), QStringLiteral("--output=") + target,
                                         path(QStringLiteral("out.sdf"))},
                                        "SELECT Id FROM Parts; SELECT nothing FROM nowhere;");
        QCOMPARE(failed.status, 1);
        QVERIFY(fileText(target).startsWith(QStringLiteral("Id,Name\r\n1,Bolt\r\n")));
    }

    // The disk filling up while the results are written: the run stops, says why, and leaves
    // no file.
    void anOutputTheDiskCannotTakeNamesTheCauseAndLeavesNoFile()
    {
        const QString database = path(QStringLiteral("limited.sdf"));
        QCOMPARE(runCli({QStringLiteral("--create"), database}, "CREATE TABLE t (i int)").status, 0);
        const QString target = path(QStringLiteral("limited.csv"));
        RunResult result;
        {
            // Scoped by this block to the one run. 50000 CSV rows of over ten bytes each exceed
            // 200000 bytes.
            const FileSizeLimit limit(200000);
            result = runCli({QStringLiteral("--format=csv"), QStringLiteral("--output"), target, database},
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000)"
                            " SELECT i, 'some text ' || i AS t FROM n");
        }
        QCOMPARE(result.status, 1);
        // The error must be exactly the target path and the system's text for EFBIG.
        QCOMPARE(result.errors, QStringLiteral("%1 cannot be written: %2\n").arg(target, qt_error_string(EFBIG)));
        QVERIFY(!QFile::exists(target));
        // Hidden files are listed too, so no temporary file left beside the target can slip past.
        QCOMPARE(QDir(m_folder.path()).entryList({QStringLiteral("limited.csv*")}, QDir::Files | QDir::Hidden), QStringList());
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("none") << QStringList{} << "no database file given";
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--verbose"), QStringLiteral("a.sdf")} << "unknown option --verbose";
        QTest::newRow("too many") << QStringList{QStringLiteral("a.sdf"), QStringLiteral("b.sql"), QStringLiteral("c.sql")} << "too many arguments";
        QTest::newRow("password without value") << QStringList{QStringLiteral("a.sdf"), QStringLiteral("--password")} << "--password needs a value";
        QTest::newRow("time-out not a number") << QStringList{QStringLiteral("--timeout"), QStringLiteral("soon"), QStringLiteral("a.sdf")} << "time-out";
        QTest::newRow("negative time-out") << QStringList{QStringLiteral("--timeout=-1"), QStringLiteral("a.sdf")} << "time-out";
        // A single empty argument, not no arguments.
        QTest::newRow("empty database name") << QStringList{QString()} << "database file name is empty";
        QTest::newRow("unknown format") << QStringList{QStringLiteral("--format=xlsx"), QStringLiteral("a.sdf")} << "unknown format xlsx";
    }

    void badArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const RunResult result = runCli(arguments, "SELECT 1");
        QCOMPARE(result.status, 1);
        QCOMPARE(result.output, QString());
        // The specific message and the full usage text must both appear on standard error, with
        // nothing on standard output.
        QVERIFY2(result.errors.contains(message), qPrintable(result.errors));
        QVERIFY(result.errors.contains(TCommandLineRunner::usageText()));
    }

    void parsesEveryOption()
    {
        std::istringstream in;
        std::ostringstream out;
        TCommandLineRunner runner(in, out, out);
        runner.setEnvironmentPassword(QStringLiteral("from-environment"));
        // The value follows --timeout as a separate argument, the password is joined with "=", and
        // "-" is taken as the script name.
        CommandLineOptions options = runner.parseArguments({QStringLiteral("--create"), QStringLiteral("--timeout"), QStringLiteral("30"),
                                                            QStringLiteral("--password=given"), QStringLiteral("db.sdf"), QStringLiteral("-")});
        QVERIFY(options.create);
        QCOMPARE(options.timeoutSeconds, 30);
        QCOMPARE(options.password, QStringLiteral("given"));
        QCOMPARE(options.database, QStringLiteral("db.sdf"));
        QCOMPARE(options.script, QStringLiteral("-"));

        // After "--", "-odd name.sdf" is a file name, not an option. Options not given come back
        // unset, and the password falls back to the environment's.
        options = runner.parseArguments({QStringLiteral("--"), QStringLiteral("-odd name.sdf")});
        QCOMPARE(options.password, QStringLiteral("from-environment"));
        QCOMPARE(options.database, QStringLiteral("-odd name.sdf"));
        QVERIFY(!options.create);
    }

    void helpExplainsTheProgram()
    {
        const RunResult result = runCli({QStringLiteral("--help")});
        QCOMPARE(result.status, 0);
        QVERIFY(result.output.startsWith(TCommandLineRunner::usageText()));
        for (const char* topic : {"--create", "--timeout", "TESSALY_PASSWORD", "Level", "SQL error", "Exit status"})
            QVERIFY2(result.output.contains(QLatin1String(topic)), topic);
    }

    void versionNamesTheProgram()
    {
        const RunResult result = runCli({QStringLiteral("--version")});
        QCOMPARE(result.status, 0);
        QCOMPARE(result.errors, QString());
        QCOMPARE(result.output, QStringLiteral("tessaly-cli %1\n").arg(platform::programVersionText()));
    }

    void hidesThePasswordInTheProcessArguments()
    {
        char program[] = "tessaly-cli";
        char option[] = "--password";
        char value[] = "secret";
        char joined[] = "--password=other";
        char database[] = "db.sdf";
        char* argv[] = {program, option, value, joined, database};
        // The arrays are writable copies because the call changes the argument strings in place.
        // Each character of a value becomes 'x', so "secret" gives six and "other" five, and the
        // lengths stay the same.
        TCommandLineRunner::hidePasswordArguments(5, argv);
        QCOMPARE(QByteArray(argv[2]), QByteArray("xxxxxx"));
        QCOMPARE(QByteArray(argv[3]), QByteArray("--password=xxxxx"));
        QCOMPARE(QByteArray(argv[4]), QByteArray("db.sdf"));
    }

    void programExitStatus()
    {
        // The executable is looked for in ../src beside the test's folder; the test is skipped
        // when it is absent.
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/tessaly-cli");
        if (!QFileInfo(program).isExecutable())
            QSKIP("tessaly-cli is not built");
        QProcess process;
        process.start(program, {QStringLiteral("--create"), path(QStringLiteral("program.sdf"))});
        process.write(partsScript);
        // Closing the write channel ends standard input, which ends the script.
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), partsOutput);

        // The same QProcess is reused: an unknown option must exit with 1 and print the usage on
        // standard error.
        process.start(program, {QStringLiteral("--no-such-option")});
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(process.readAllStandardError().contains("Usage: tessaly-cli"));
    }

    // The rows of an INSERT that ran while its file was removed went nowhere: not a success.
    void aFileRemovedDuringALongInsertFailsTheRun()
    {
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/tessaly-cli");
        if (!QFileInfo(program).isExecutable())
            QSKIP("tessaly-cli is not built");
        const QString database = path(QStringLiteral("removed.sdf"));
        dal::TMSCompactConnection::createDatabase(database, {});
        QCOMPARE(runCli({database}, "CREATE TABLE t (id int, name nvarchar(40))").status, 0);
        QProcess process;
        process.start(program, {database});
        // Three million rows keep the INSERT running long enough for the file to be removed during
        // it.
        process.write("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000000) "
                      "INSERT INTO t SELECT i, 'a row of some length to write' FROM n;\n");
        process.closeWriteChannel();
        // The journal appears once the INSERT writes.
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(database + QStringLiteral("-journal")); }, 60000));
        // On POSIX a removed file stays usable by a process that has it open, so the writes alone
        // need not fail. The run must notice the removal itself.
        QVERIFY(QFile::remove(database));
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(process.readAllStandardError().contains("has been removed or replaced since it was opened"));
    }
};

TESSALY_TEST_MAIN(TestCommandLineRunner)
#include "tst_commandlinerunner.moc"
