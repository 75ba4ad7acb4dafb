// tessaly-bench: the heavy paths of a result set against a bare engine loop.
//
// Builds a fixture table of a million rows in a temporary database, measures
// a bare sqlite3_step loop over SELECT * FROM t (best of three), and prints each
// figure as "<name> <ratio>" over that baseline:
//   copy         TVirtualTable::copyFrom of the result set (best of three)
//   copy-memory  memory the copied table adds, over the raw value bytes
//   render       rendering the copied table as fixed-width text (best of three)
// Other lines start with "# ".

#include "BenchContext.h"

#include "dal/TMSCompactConnection.h"
#include "dal/TMSQuery.h"
#include "dal/TVirtualTable.h"
#include "resultsets/TResultSetToTextRenderEngine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>

namespace {

constexpr int rowCount = 1'000'000;
constexpr int repetitions = 3;

const char* const fixtureSql = R"(
CREATE TABLE t (
    id INTEGER PRIMARY KEY,
    name nvarchar(40) NOT NULL,
    quantity int NOT NULL,
    price money NOT NULL,
    ratio float NOT NULL,
    stamp datetime NOT NULL,
    flag bit NOT NULL,
    note ntext NULL
);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
INSERT INTO t (id, name, quantity, price, ratio, stamp, flag, note)
SELECT i,
       substr('Customer with a rather long name, no. ', 1, 10 + i % 25) || i,
       (i * 7919) % 100000,
       (i % 100000) / 100.0,
       i / 7.0,
       strftime('%Y-%m-%d %H:%M:%f', 1199972707.123 + i * 61.5, 'unixepoch'),
       i % 2,
       CASE WHEN i % 10 = 0 THEN NULL
            ELSE 'Note ' || i || ': ' || substr('Delivered to the side entrance, please ring twice.', 1, i % 50) END
FROM n;
)";

std::size_t residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? std::size_t(fields[1].toULongLong()) * std::size_t(sysconf(_SC_PAGESIZE)) : 0;
}

void buildFixture(const QString& path)
{
    dal::TMSCompactConnection::createDatabase(path, QString());
    dal::TMSCompactConnection connection;
    connection.setDatabase(path);
    connection.open();
    dal::TMSQuery query(connection);
    query.setSql(QString::fromLatin1(fixtureSql).arg(rowCount));
    query.execute();
}

struct BareLoopResult
{
    double seconds = 0;
    std::size_t rawValueBytes = 0;
    std::uint64_t checksum = 0;
};

// The baseline: every column of every row read in the form the engine holds it.
BareLoopResult runBareLoop(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> closer(db, &sqlite3_close);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> finalizer(statement, &sqlite3_finalize);

    BareLoopResult result;
    QElapsedTimer timer;
    timer.start();
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int column = 0; column < columns; ++column) {
            switch (sqlite3_column_type(statement, column)) {
            case SQLITE_INTEGER:
                result.checksum += std::uint64_t(sqlite3_column_int64(statement, column));
                result.rawValueBytes += 8;
                break;
            case SQLITE_FLOAT:
                result.checksum += std::uint64_t(sqlite3_column_double(statement, column));
                result.rawValueBytes += 8;
                break;
            case SQLITE_TEXT: {
                const unsigned char* text = sqlite3_column_text(statement, column);
                const int bytes = sqlite3_column_bytes(statement, column);
                result.checksum += std::uint64_t(bytes) + (bytes > 0 ? text[0] : 0);
                result.rawValueBytes += std::size_t(bytes);
                break;
            }
            case SQLITE_BLOB: {
                const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
                const int bytes = sqlite3_column_bytes(statement, column);
                result.checksum += std::uint64_t(bytes) + (bytes > 0 ? blob[0] : 0);
                result.rawValueBytes += std::size_t(bytes);
                break;
            }
            default:
                break;
            }
        }
    }
    result.seconds = timer.nsecsElapsed() / 1e9;
    return result;
}

BenchContext measureBaseline(const QString& path)
{
    BenchContext context;
    context.databasePath = path;
    context.query = QStringLiteral("SELECT * FROM t");
    context.rowCount = rowCount;
    context.baselineSeconds = 1e300;
    for (int run = 0; run < repetitions; ++run) {
        const BareLoopResult result = runBareLoop(path, context.query);
        context.baselineSeconds = std::min(context.baselineSeconds, result.seconds);
        context.rawValueBytes = result.rawValueBytes;
    }
    return context;
}

struct CopyResult
{
    std::unique_ptr<dal::TVirtualTable> table;
    double seconds = 0;
    std::size_t tableBytes = 0;
    std::size_t residentGrowth = 0;
};

CopyResult copyOnce(dal::TMSCompactConnection& connection, const QString& sql)
{
    CopyResult result;
    const std::size_t residentBefore = residentBytes();
    QElapsedTimer timer;
    timer.start();
    result.table = std::make_unique<dal::TVirtualTable>();
    dal::TMSQuery query(connection);
    query.setSql(sql);
    query.execute();
    result.table->copyFrom(query);
    result.seconds = timer.nsecsElapsed() / 1e9;
    query.close();
    const std::size_t residentAfter = residentBytes();
    result.residentGrowth = residentAfter > residentBefore ? residentAfter - residentBefore : 0;
    result.tableBytes = result.table->memoryUsage();
    return result;
}

// Copies the result set three times; the memory figures come from the first
// copy, made on a heap that holds no freed table yet. Returns the last table.
std::unique_ptr<dal::TVirtualTable> benchmarkCopy(const BenchContext& context)
{
    dal::TMSCompactConnection connection;
    connection.setDatabase(context.databasePath);
    connection.open();
    double bestSeconds = 1e300;
    std::size_t tableBytes = 0;
    std::size_t residentGrowth = 0;
    std::unique_ptr<dal::TVirtualTable> table;
    for (int run = 0; run < repetitions; ++run) {
        table.reset();
        CopyResult result = copyOnce(connection, context.query);
        bestSeconds = std::min(bestSeconds, result.seconds);
        if (run == 0) {
            tableBytes = result.tableBytes;
            residentGrowth = result.residentGrowth;
        }
        table = std::move(result.table);
    }
    context.note(QStringLiteral("copy: %1 s (best of %2), %3 rows")
                     .arg(bestSeconds, 0, 'f', 3).arg(repetitions).arg(table->recordCount()));
    context.note(QStringLiteral("copy-memory: memoryUsage() %1 bytes, resident set growth %2 bytes")
                     .arg(tableBytes).arg(residentGrowth));
    context.report("copy", bestSeconds / context.baselineSeconds);
    context.report("copy-memory", double(std::max(tableBytes, residentGrowth)) / double(context.rawValueBytes));
    return table;
}

void benchmarkRender(const BenchContext& context, const dal::TVirtualTable& table)
{
    TResultSetToTextRenderEngine engine;
    double bestSeconds = 1e300;
    std::size_t characters = 0;
    for (int run = 0; run < repetitions; ++run) {
        characters = 0;
        QElapsedTimer timer;
        timer.start();
        engine.render(table, [&characters](QStringView chunk) { characters += std::size_t(chunk.size()); });
        bestSeconds = std::min(bestSeconds, timer.nsecsElapsed() / 1e9);
    }
    context.note(QStringLiteral("render: %1 s (best of %2), %3 UTF-16 code units")
                     .arg(bestSeconds, 0, 'f', 3).arg(repetitions).arg(characters));
    context.report("render", bestSeconds / context.baselineSeconds);
}

int runBenchmarks()
{
    QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error("no temporary folder for the fixture database");
    const QString path = folder.filePath(QStringLiteral("bench.sdf"));

    QElapsedTimer timer;
    timer.start();
    buildFixture(path);
    std::printf("# fixture: %d rows in %s, built in %.1f s\n", rowCount, qUtf8Printable(path),
                timer.nsecsElapsed() / 1e9);

    const BenchContext context = measureBaseline(path);
    context.note(QStringLiteral("baseline: bare sqlite3_step loop over \"%1\", %2 s (best of %3)")
                     .arg(context.query).arg(context.baselineSeconds, 0, 'f', 3).arg(repetitions));
    context.note(QStringLiteral("raw value bytes: %1 (8 per integer or real, UTF-8 bytes of a text, "
                                "bytes of a blob, 0 for a null)")
                     .arg(context.rawValueBytes));

    const std::unique_ptr<dal::TVirtualTable> table = benchmarkCopy(context);
    benchmarkRender(context, *table);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    try {
        return runBenchmarks();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tessaly-bench: %s\n", error.what());
        return 1;
    }
}
