/*
 * Tests ResultSetWriter by making a fresh database file for each test, copying a query's rows into
 * a TResultSetDataLink and writing that store in a chosen format. Each test calls database, then
 * stored, then written: the query is executed and stored, and its definitions finished, before any
 * writer reads the store. The checks cover CSV and TSV quoting, JSON types, a layout that picks
 * and reorders columns and rows, an SQL script that rebuilds the table in a second database,
 * cancellation, and choosing a format from a file name.
 */
#include "TestEnvironment.h"

#include "resultsets/ResultSetWriter.h"
#include "resultsets/TResultSetDataLink.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"

#include <QDir>

using dal::TMSCompactConnection;
using dal::TMSQuery;

namespace {

// One column of every kind, a row of awkward values and a row of NULLs.
const QString everyType = QStringLiteral(
    "CREATE TABLE T (i int, b bigint, s smallint, t tinyint, f float, r real, m money, d numeric(12, 4),"
    " dt datetime, g uniqueidentifier, vb varbinary(10), bn binary(4), im image, nv nvarchar(40), vc varchar(10),"
    " nt ntext, bt bit);"
    "INSERT INTO T VALUES (-1, 9223372036854775807, -3, 255, 1e-300, 1.5, 12.5, 12345678.1234,"
    " '2001-02-03 04:05:06.789', '6F9619FF-8B86-D011-B42D-00C04FC964FF', 0x00FF, 0x01020304, 0xABCD,"
    " N'a,\"b\" ä☃', '', N'line1\r\nline2', 1);"
    "INSERT INTO T (i) VALUES (NULL);");

} // namespace

class TestResultSetWriter : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;
    // Counts the databases made so far, so that each call to database gets its own file (w1.sdf,
    // w2.sdf, ...) and no test opens another test's data.
    int m_databases = 0;

    // Creates an empty database file, opens it, and runs the script only when one is given. An
    // empty script leaves the database with no tables, which the SQL test needs for its target.
    // The returned connection owns the open database.
    std::unique_ptr<TMSCompactConnection> database(const QString& script)
    {
        const QString path = m_files.scratchPath(QStringLiteral("w%1.sdf").arg(++m_databases));
        TMSCompactConnection::createDatabase(path, {});
        auto connection = std::make_unique<TMSCompactConnection>();
        connection->setDatabase(path);
        connection->open();
        if (!script.isEmpty()) {
            TMSQuery query(*connection);
            query.setSql(script);
            query.execute();
        }
        return connection;
    }

    static std::unique_ptr<TResultSetDataLink> stored(TMSCompactConnection& connection, const QString& sql)
    {
        TMSQuery query(connection);
        query.setSql(sql);
        query.execute();
        auto store = std::make_unique<TResultSetDataLink>();
        // The store is filled first and its definitions are finished after; every test relies on
        // this order before a writer reads the store.
        store->store(query);
        store->finishDefinitions();
        return store;
    }

    static QString written(const TResultSetDataLink& store, ExportFormat format, ExportLayout layout)
    {
        QByteArray bytes;
        // The writer hands over its output in chunks. Joining them and decoding the result as
        // UTF-8 gives the whole text, so non-ASCII values such as 'ä☃' compare as written.
        ResultSetWriter(store, std::move(layout)).write(format, [&bytes](QByteArrayView chunk) { bytes += chunk; });
        return QString::fromUtf8(bytes);
    }

    static QString written(const TResultSetDataLink& store, ExportFormat format)
    {
        // With the natural layout, the expected texts list every column in query order and every
        // row in stored order.
        return written(store, format, ExportLayout::natural(store));
    }

private Q_SLOTS:
    void csvAndTsvQuoteWhatWouldSplitAValue_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("expected");
        // A value holding a comma, a quote or a line break is quoted, and its inner quotes are
        // doubled. The empty varchar and the NULLs of the second row both write nothing, so the
        // NULL row is only three separators. Every line, the header included, ends with CRLF.
        QTest::newRow("csv") << int(ExportFormat::Csv)
                             << QStringLiteral("nv,vc,nt,i\r\n\"a,\"\"b\"\" ä☃\",,\"line1\r\nline2\",-1\r\n,,,\r\n");
        // TSV separates values by tab, yet it still quotes the value with the comma and quotes,
        // and the value with the embedded CRLF.
        QTest::newRow("tsv") << int(ExportFormat::Tsv)
                             << QStringLiteral("nv\tvc\tnt\ti\r\n\"a,\"\"b\"\" ä☃\"\t\t\"line1\r\nline2\"\t-1\r\n\t\t\t\r\n");
    }

    void csvAndTsvQuoteWhatWouldSplitAValue()
    {
        QFETCH(int, format);
        QFETCH(QString, expected);
        auto connection = database(everyType);
        const auto store = stored(*connection, QStringLiteral("SELECT nv, vc, nt, i FROM T"));
        QCOMPARE(written(*store, ExportFormat(format)), expected);
    }

    void jsonKeepsEveryKindAsWhatItIs()
    {
        auto connection = database(everyType);
        const auto store = stored(*connection, QStringLiteral("SELECT * FROM T"));
        const QString json = written(*store, ExportFormat::JsonLines);
        const QStringList lines = json.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        // Each kind keeps a JSON type. Integers and exact numerics are numbers, money keeps its
        // four decimals, the GUID is braced, binary values are 0x hex strings, bit is true, and
        // text has its quotes and CR/LF escaped.
        QCOMPARE(lines[0], QStringLiteral(
            "{\"i\": -1, \"b\": 9223372036854775807, \"s\": -3, \"t\": 255, \"f\": 1e-300, \"r\": 1.5, \"m\": 12.5000,"
            " \"d\": 12345678.1234, \"dt\": \"2001-02-03 04:05:06.789\", \"g\": \"{6F9619FF-8B86-D011-B42D-00C04FC964FF}\","
            " \"vb\": \"0x00FF\", \"bn\": \"0x01020304\", \"im\": \"0xABCD\", \"nv\": \"a,\\\"b\\\" ä☃\", \"vc\": \"\","
            " \"nt\": \"line1\\r\\nline2\", \"bt\": true}"));
        // In the row that was inserted with only i given, every column comes out as null.
        QVERIFY(lines[1].startsWith(QStringLiteral("{\"i\": null, \"b\": null,")));
        // The Json format wraps the same objects in an array that opens with '[' and a line break.
        QVERIFY(written(*store, ExportFormat::Json).startsWith(QStringLiteral("[\n{\"i\": -1,")));
    }

    void exactDigitsBeyondADoubleStayText()
    {
        auto connection = database(QStringLiteral("CREATE TABLE N (d numeric(38, 4)); INSERT INTO N VALUES (1234567890123456.25);"));
        const auto store = stored(*connection, QStringLiteral("SELECT d FROM N"));
        // 1234567890123456.25 has more significant digits than a double holds exactly, so it is
        // written as a quoted string and not as a number.
        QVERIFY(written(*store, ExportFormat::JsonLines).contains(QStringLiteral("\"d\": \"")));
    }

    void theLayoutChoosesColumnsAndRows()
    {
        auto connection = database(QStringLiteral("CREATE TABLE L (a int, b int); INSERT INTO L VALUES (1, 10);"
                                                  "INSERT INTO L VALUES (2, 20); INSERT INTO L VALUES (3, 30);"));
        const auto store = stored(*connection, QStringLiteral("SELECT a, b FROM L"));
        // The layout's first list picks columns by index (b, then a), and the second list picks
        // rows (the third, then the first). The second row is not listed, so it is left out.
        QCOMPARE(written(*store, ExportFormat::Csv, {{1, 0}, {2, 0}}), QStringLiteral("b,a\r\n30,3\r\n10,1\r\n"));
    }

    void theSqlScriptRecreatesEveryValue()
    {
        auto source = database(everyType);
        const auto original = stored(*source, QStringLiteral("SELECT * FROM T"));
        ResultSetWriter writer(*original, ExportLayout::natural(*original));
        // The bracket in the name checks that the script quotes the table name. The copy is read
        // back through a double-quoted identifier.
        writer.setTableName(QStringLiteral("Copy]Of"));
        QByteArray script;
        writer.write(ExportFormat::Sql, [&script](QByteArrayView chunk) { script += chunk; });

        auto target = database(QString());
        TMSQuery run(*target);
        run.setSql(QString::fromUtf8(script));
        run.execute();
        const auto copy = stored(*target, QStringLiteral("SELECT * FROM \"Copy]Of\""));
        // Comparing the CSV of the copy and the original shows that every value survives the
        // script. The loop below checks that each column kept its type.
        QCOMPARE(written(*copy, ExportFormat::Csv), written(*original, ExportFormat::Csv));
        for (int field = 0; field < original->rowsTable().fieldCount(); ++field)
            QCOMPARE(copy->columnDefinitions().asString(field, TResultSetDataLink::fldType),
                     original->columnDefinitions().asString(field, TResultSetDataLink::fldType));
    }

    void aCancelledExportStops()
    {
        auto connection = database(QStringLiteral(
            "CREATE TABLE Big (x int);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) INSERT INTO Big SELECT i FROM n;"));
        const auto store = stored(*connection, QStringLiteral("SELECT x FROM Big"));
        // The flag is already set when writing starts, so the writer must check it and throw
        // ExportCancelled rather than write all 10000 rows.
        std::atomic_bool cancelled = true;
        ResultSetWriter writer(*store, ExportLayout::natural(*store));
        writer.setCancelFlag(&cancelled);
        QVERIFY_THROWS_EXCEPTION(ExportCancelled, writer.write(ExportFormat::Csv, [](QByteArrayView) {}));
    }

    void formatsByNameAndExtension_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("format");
        // An extension matches whatever its case.
        QTest::newRow("csv") << "out.CSV" << int(ExportFormat::Csv);
        // A .txt file chooses TSV.
        QTest::newRow("txt") << "out.txt" << int(ExportFormat::Tsv);
        // The dot in the directory name is not taken as the extension.
        QTest::newRow("jsonl") << "/a.b/out.jsonl" << int(ExportFormat::JsonLines);
        QTest::newRow("sql") << "out.sql" << int(ExportFormat::Sql);
        // An unknown extension gives no format, which this test compares as -1.
        QTest::newRow("unknown") << "out.xlsx" << -1;
    }

    void formatsByNameAndExtension()
    {
        QFETCH(QString, fileName);
        QFETCH(int, format);
        const std::optional<ExportFormat> found = ResultSetWriter::formatOfFileName(fileName);
        QCOMPARE(found ? int(*found) : -1, format);
    }
};

TESSALY_TEST_MAIN(TestResultSetWriter)
#include "tst_resultsetwriter.moc"
