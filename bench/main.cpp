// tessaly-bench: the heavy paths of a result set against a bare engine loop.
//
// Builds a fixture table of a million rows (or as many as "--rows N" asks) in
// a temporary database, measures
// a bare sqlite3_step loop over SELECT * FROM t (best of three), and prints each
// figure as "<name> <ratio>" over that baseline:
//   copy         ResultSetCopier::copyAll of the result set
//   copy-memory  memory the copied table adds, over the raw value bytes
//   render       rendering the copied table as fixed-width UTF-8 text
// followed by the result set figures (ResultSetBench.h), the streaming figures
// (StreamingBench.h), script-insert (ScriptInsertBench.h) and expr (ExpressionBench.h).
// Other lines start with "# ". Figure names given as arguments measure only those;
// "--help" prints the usage.

#include "BenchContext.h"
#include "ExpressionBench.h"
#include "ResultSetBench.h"
#include "ScriptInsertBench.h"
#include "StreamingBench.h"

#include "resultsets/TResultSetToTextRenderEngine.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"
#include "table/ResultSetCopier.h"
#include "table/TVirtualTable.h"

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
#include <stdexcept>
#include <memory>

namespace {

// Fixture rows when "--rows" is not given; parseArguments replaces it and printUsage prints it as
// the default.
constexpr int defaultRowCount = 1'000'000;
// Rounds that measure runs; each figure keeps its fastest round. So with copy and render wanted, a
// value of 3 means three bare loops, three copies and three renders of each kind.
constexpr int repetitions = 3;

// buildFixture fills %1 with the row count through QString::arg. The strftime patterns have no
// digit after "%", so arg leaves them alone. The recursive CTE counts i from 1 to the row count
// and derives every column from i, so each run builds the same table. Every tenth row (i % 10 = 0)
// gets a NULL note. For example, i = 7 gives the first 17 characters of the name text followed by
// "7", quantity 55433, price 0.07, ratio 1.0 and flag 1.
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

// Reads the second field of /proc/self/statm (resident pages) and multiplies it by the page size;
// for example, 25000 pages of 4096 bytes give 102400000. It returns 0 when the file cannot be
// opened or has fewer than two fields. In that case the resident growth is 0, and copy-memory
// rests on memoryUsage alone.
std::size_t residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? std::size_t(fields[1].toULongLong()) * std::size_t(sysconf(_SC_PAGESIZE)) : 0;
}

// Creates the database file with an empty password, then runs the whole fixture script as one
// command. Whatever the connection or query throws leaves runBenchmarks before anything is
// measured.
void buildFixture(const QString& path, int rowCount)
{
    dal::TMSCompactConnection::createDatabase(path, QString());
    dal::TMSCompactConnection connection;
    connection.setDatabase(path);
    connection.open();
    dal::TMSQuery query(connection);
    query.setSql(QString::fromLatin1(fixtureSql).arg(rowCount));
    query.execute();
}

// Wall-clock and CPU seconds of one measured step.
struct Timing
{
    double wall = 0;
    double cpu = 0;
};

// Both clocks start at construction. elapsed() is const, so a const Stopwatch can be read any
// number of times, each reading measured from construction.
class Stopwatch
{
public:
    Stopwatch()
        : m_cpuStart(BenchContext::cpuSeconds())
    {
        m_wall.start();
    }
    // Wall time is nanoseconds over 1e9. CPU time is the difference of two
    // BenchContext::cpuSeconds readings.
    Timing elapsed() const { return {m_wall.nsecsElapsed() / 1e9, BenchContext::cpuSeconds() - m_cpuStart}; }

private:
    QElapsedTimer m_wall;
    double m_cpuStart;
};

// The smallest wall and CPU times seen over several runs, each on its own.
struct BestTiming
{
    // Starts far above any real time, so the first add always replaces it. A BestTiming that is
    // never added to keeps 1e300, as copy and render do when measure skips them.
    double wall = 1e300;
    double cpu = 1e300;

    // Takes the two minima independently, so they may come from different rounds: rounds of (1.2 s
    // wall, 0.9 s CPU) and (1.1 s, 1.0 s) give 1.1 s wall and 0.9 s CPU.
    void add(const Timing& timing)
    {
        wall = std::min(wall, timing.wall);
        cpu = std::min(cpu, timing.cpu);
    }
};

struct BareLoopResult
{
    Timing timing;
    // The bytes of the values as the engine holds them; they are the divisor of the copy-memory
    // figure.
    std::size_t rawValueBytes = 0;
    std::uint64_t checksum = 0;
};

// The baseline: every column of every row read in the form the engine holds it.
BareLoopResult runBareLoop(const QString& path, const QString& sql)
{
    // Opens the fixture read-only through the SQLite C API, without the program's connection
    // classes, so the baseline carries none of their cost. sqlite3_errmsg supplies the message
    // when opening or preparing fails.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    // From here the handle is closed on every way out of the function, including the throw after a
    // failed prepare.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> closer(db, &sqlite3_close);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> finalizer(statement, &sqlite3_finalize);

    BareLoopResult result;
    // The stopwatch starts after opening and preparing, so neither is part of the baseline time.
    const Stopwatch stopwatch;
    const int columns = sqlite3_column_count(statement);
    // Any step result other than SQLITE_ROW ends the loop, SQLITE_DONE and errors alike, without a
    // throw.
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int column = 0; column < columns; ++column) {
            switch (sqlite3_column_type(statement, column)) {
            case SQLITE_INTEGER:
                result.checksum += std::uint64_t(sqlite3_column_int64(statement, column));
                // Integers and reals count 8 bytes each, as the note printed in runBenchmarks
                // says.
                result.rawValueBytes += 8;
                break;
            case SQLITE_FLOAT:
                result.checksum += std::uint64_t(sqlite3_column_double(statement, column));
                result.rawValueBytes += 8;
                break;
            case SQLITE_TEXT: {
                const unsigned char* text = sqlite3_column_text(statement, column);
                const int bytes = sqlite3_column_bytes(statement, column);
                // A text adds its length and its first byte. A zero-length text adds 0, and its
                // pointer is not read.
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
            // A NULL adds nothing and counts 0 raw bytes.
            default:
                break;
            }
        }
    }
    result.timing = stopwatch.elapsed();
    return result;
}

struct CopyResult
{
    Timing timing;
    std::size_t tableBytes = 0;
    std::size_t residentGrowth = 0;
};

// The timing covers executing the query and the whole copy. The query is closed after the
// stopwatch stops, but before the second resident reading, so the growth covers the close as well.
CopyResult copyInto(dal::TVirtualTable& table, dal::TMSCompactConnection& connection, const QString& sql)
{
    CopyResult result;
    const std::size_t residentBefore = residentBytes();
    const Stopwatch stopwatch;
    dal::TMSQuery query(connection);
    query.setSql(sql);
    query.execute();
    dal::ResultSetCopier::copyAll(query, table);
    result.timing = stopwatch.elapsed();
    query.close();
    const std::size_t residentAfter = residentBytes();
    // Clamped at 0 when the resident set shrank, because the unsigned subtraction would otherwise
    // wrap.
    result.residentGrowth = residentAfter > residentBefore ? residentAfter - residentBefore : 0;
    // Read after the query is closed; the table still holds every copied row.
    result.tableBytes = table.memoryUsage();
    return result;
}

// Renders table as UTF-8 text, as the text view takes it, into a sink that
// only counts what it gets.
Timing renderOnce(const dal::TVirtualTable& table, std::size_t& bytes)
{
    TResultSetToTextRenderEngine engine;
    bytes = 0;
    const Stopwatch stopwatch;
    // The sink only adds up chunk sizes, so the time covers rendering and UTF-8 encoding without
    // writing anywhere. bytes is reset first, so it holds this run's count alone.
    engine.renderUtf8(table, [&bytes](QByteArrayView chunk) { bytes += std::size_t(chunk.size()); });
    return stopwatch.elapsed();
}

// The same into UTF-16 chunks, for a note.
Timing renderUtf16Once(const dal::TVirtualTable& table)
{
    TResultSetToTextRenderEngine engine;
    const Stopwatch stopwatch;
    // The empty sink drops every chunk, so only rendering into UTF-16 is timed.
    engine.render(table, [](QStringView) {});
    return stopwatch.elapsed();
}

// The best of each measurement over rounds that take turns (baseline, copy,
// render), so that a busy moment of the machine does not favour one of them.
// The memory figures come from the first copy, made on a heap that holds no
// freed table yet.
struct Measurements
{
    BestTiming baseline;
    BestTiming copy;
    BestTiming render;
    BestTiming renderUtf16;
    std::size_t rawValueBytes = 0;
    std::size_t tableBytes = 0;
    std::size_t residentGrowth = 0;
    std::size_t renderedBytes = 0;
    int copiedRows = 0;
};

// Without copyAndRender only the baseline is measured.
Measurements measure(const QString& path, const QString& sql, bool copyAndRender)
{
    // One connection serves the copies of all rounds, while runBareLoop opens its own handle every
    // round.
    dal::TMSCompactConnection connection;
    connection.setDatabase(path);
    connection.open();
    Measurements best;
    for (int round = 0; round < repetitions; ++round) {
        const BareLoopResult bare = runBareLoop(path, sql);
        best.baseline.add(bare.timing);
        // Overwritten each round with the same query's count, so the last round's value is kept.
        best.rawValueBytes = bare.rawValueBytes;
        if (!copyAndRender)
            continue;

        // A new table each round, destroyed at the end of the iteration, so rounds after the first
        // copy onto a heap that has held a freed table.
        dal::TVirtualTable table;
        const CopyResult copy = copyInto(table, connection, sql);
        best.copy.add(copy.timing);
        // Taken from the last round that copied.
        best.copiedRows = table.recordCount();
        if (round == 0) {
            best.tableBytes = copy.tableBytes;
            best.residentGrowth = copy.residentGrowth;
        }
        // renderedBytes is reset and recounted by renderOnce in each round.
        best.render.add(renderOnce(table, best.renderedBytes));
        best.renderUtf16.add(renderUtf16Once(table));
    }
    return best;
}

QString timingText(const BestTiming& timing)
{
    // Both times are printed with three decimals, CPU first.
    return QStringLiteral("%1 s CPU, %2 s wall-clock").arg(timing.cpu, 0, 'f', 3).arg(timing.wall, 0, 'f', 3);
}

// A time figure is the ratio of CPU times; the wall-clock ratio goes on a note.
void reportTime(const BenchContext& context, const char* name, const BestTiming& timing, const QString& detail)
{
    // The note divides wall time by baselineSeconds, while the reported figure divides CPU time by
    // baselineCpuSeconds. For example, a copy taking 2.4 s CPU over a 0.8 s CPU baseline reports
    // 3.
    context.note(QStringLiteral("%1: %2, wall-clock ratio %3%4")
                     .arg(QLatin1String(name), timingText(timing))
                     .arg(timing.wall / context.baselineSeconds, 0, 'f', 2)
                     .arg(detail));
    context.report(name, timing.cpu / context.baselineCpuSeconds);
}

// The three figures this file measures itself. measure copies and renders only when the context
// wants at least one of them.
const QStringList ownFigures = {QStringLiteral("copy"), QStringLiteral("copy-memory"), QStringLiteral("render")};

QStringList allFigureNames()
{
    // This order is the order printUsage lists the figures in.
    return ownFigures + resultSetFigureNames() + streamingFigureNames()
        + QStringList{QStringLiteral("script-insert"), QStringLiteral("expr")};
}

void printUsage()
{
    // %d is filled with defaultRowCount.
    std::printf("Usage: tessaly-bench [--rows N] [FIGURE...]\n"
                "Measures the heavy paths of a result set against a bare SQLite loop over a fixture table and\n"
                "prints one line \"<figure> <ratio>\" per figure; other lines start with \"# \".\n\n"
                "  --rows N   rows of the fixture table (default %d)\n"
                "  --help     this text\n"
                "  FIGURE     measure only the named figures (default: all):\n",
                defaultRowCount);
    for (const QString& name : allFigureNames())
        std::printf("             %s\n", qUtf8Printable(name));
}

struct Arguments
{
    int rowCount = defaultRowCount;
    QStringList figures;
    bool help = false;
};

// Throws std::invalid_argument for a bad row count or an unknown figure.
Arguments parseArguments(const QStringList& arguments)
{
    Arguments parsed;
    // Starts at 1 to skip the program name.
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString& argument = arguments[index];
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            parsed.help = true;
        } else if (argument == QLatin1String("--rows")) {
            bool valid = false;
            // value(++index) returns an empty string when "--rows" is the last argument. That
            // fails toInt, so a missing count is refused like "--rows 0" or "--rows ten".
            parsed.rowCount = arguments.value(++index).toInt(&valid);
            if (!valid || parsed.rowCount < 1)
                throw std::invalid_argument("--rows needs a positive number of rows");
        } else if (allFigureNames().contains(argument)) {
            parsed.figures.append(argument);
        } else {
            throw std::invalid_argument("unknown figure or option \"" + argument.toStdString()
                                        + "\" (see --help)");
        }
    }
    return parsed;
}

int runBenchmarks(int rowCount, const QStringList& figures)
{
    // QTemporaryDir removes the folder, and the fixture in it, when runBenchmarks returns or
    // throws.
    const QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error("no temporary folder for the fixture database");
    BenchContext context;
    context.databasePath = folder.filePath(QStringLiteral("bench.sdf"));
    context.query = QStringLiteral("SELECT * FROM t");
    context.rowCount = rowCount;
    context.figures = figures;

    const Stopwatch fixtureStopwatch;
    buildFixture(context.databasePath, rowCount);
    context.note(QStringLiteral("fixture: %1 rows in %2, built in %3 s")
                     .arg(rowCount).arg(context.databasePath).arg(fixtureStopwatch.elapsed().wall, 0, 'f', 1));
    context.note(QStringLiteral("times: best of %1 rounds that alternate baseline, copy and render; "
                                "copy and render are ratios of CPU seconds of this process")
                     .arg(repetitions));

    // The baseline is measured even when no figure of this file is wanted, because its times and
    // raw bytes are stored in the context handed to the later benchmarks.
    const Measurements best = measure(context.databasePath, context.query, context.wantsAny(ownFigures));
    context.baselineSeconds = best.baseline.wall;
    context.baselineCpuSeconds = best.baseline.cpu;
    context.rawValueBytes = best.rawValueBytes;
    context.note(QStringLiteral("baseline: bare sqlite3_step loop reading every column of \"%1\": %2")
                     .arg(context.query, timingText(best.baseline)));
    context.note(QStringLiteral("raw value bytes: %1 (8 per integer or real, UTF-8 bytes of a text, "
                                "bytes of a blob, 0 for a null)")
                     .arg(context.rawValueBytes));

    if (context.wants("copy"))
        reportTime(context, "copy", best.copy, QStringLiteral(", %1 rows").arg(best.copiedRows));
    if (context.wants("copy-memory")) {
        context.note(QStringLiteral("copy-memory: memoryUsage() %1 bytes, resident set growth %2 bytes; the larger counts")
                         .arg(best.tableBytes).arg(best.residentGrowth));
        // The larger of the two memory estimates over the raw value bytes: a 180 MB table over 60
        // MB of raw values reports 3.
        context.report("copy-memory",
                       double(std::max(best.tableBytes, best.residentGrowth)) / double(context.rawValueBytes));
    }
    if (context.wants("render")) {
        reportTime(context, "render", best.render, QStringLiteral(", %1 bytes of UTF-8 text").arg(best.renderedBytes));
        context.note(QStringLiteral("render into UTF-16 chunks: %1, ratio %2")
                         .arg(timingText(best.renderUtf16))
                         .arg(best.renderUtf16.cpu / context.baselineCpuSeconds, 0, 'f', 2));
    }
    // These two are called unconditionally and pick their figures from the context. script-insert
    // and expr are checked here instead.
    runResultSetBenchmarks(context);
    runStreamingBenchmarks(context);
    if (context.wants("script-insert"))
        runScriptInsertBenchmark(context);
    if (context.wants("expr"))
        runExpressionBenchmark(context);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed to take effect, so the benchmarks can create
    // widgets without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    try {
        // Bad arguments thrown as std::invalid_argument end with status 2, other exceptions with
        // 1.
        const Arguments arguments = parseArguments(QApplication::arguments());
        if (arguments.help) {
            printUsage();
            return 0;
        }
        // script-insert makes its own database: alone it needs no fixture.
        if (arguments.figures == QStringList{QStringLiteral("script-insert")}) {
            // A default-constructed context carries no fixture path and no baseline.
            runScriptInsertBenchmark(BenchContext());
            return 0;
        }
        return runBenchmarks(arguments.rowCount, arguments.figures);
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "tessaly-bench: %s\n", error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tessaly-bench: %s\n", error.what());
        return 1;
    }
}
