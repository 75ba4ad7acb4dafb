/*
 * Measures the expr figure by timing two loops in each of five rounds. The first is a bare
 * read-only SQLite loop over SELECT name, name, ratio. The second reads the same rows through
 * TMSQuery with the concatenation and the money cast. The rounds alternate, so load on the machine
 * falls on both sides alike. measureInto keeps each side's least wall and CPU time, and readRows
 * does the reading for both, so the reported ratio compares only the work of producing the values.
 */
#include "ExpressionBench.h"

#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

constexpr int repetitions = 5;

struct Timing
{
    double wall = 1e300;
    double cpu = 1e300;
};

// Reads the text and the real of every row; returns a checksum so that nothing is skipped.
double readRows(sqlite3_stmt* statement, bool standing)
{
    double checksum = 0;
    // When standing is true the statement already stands on its first row, so that row is read
    // before any step; otherwise the loop steps first. Only column 0 and the last column are read.
    for (bool row = standing || sqlite3_step(statement) == SQLITE_ROW; row; row = sqlite3_step(statement) == SQLITE_ROW) {
        checksum += sqlite3_column_bytes(statement, 0);
        sqlite3_column_text(statement, 0);
        checksum += sqlite3_column_double(statement, sqlite3_column_count(statement) - 1);
    }
    return checksum;
}

template <typename Work>
void measureInto(Timing& best, Work work)
{
    QElapsedTimer wall;
    wall.start();
    const double cpuStart = BenchContext::cpuSeconds();
    work();
    best.cpu = std::min(best.cpu, BenchContext::cpuSeconds() - cpuStart);
    best.wall = std::min(best.wall, wall.nsecsElapsed() / 1e9);
}

double bareLoop(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> closer(db, &sqlite3_close);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, name, ratio FROM t", -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    // Declared after closer, so it is destroyed first: the statement is finalized before its
    // connection is closed.
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> finalizer(statement, &sqlite3_finalize);
    return readRows(statement, false);
}

double layerLoop(dal::TMSCompactConnection& connection)
{
    dal::TMSQuery query(connection);
    query.setSql(QStringLiteral("SELECT name + name, CAST(ratio AS money) FROM t"));
    query.open();
    // open() leaves the statement on its first row unless the result is empty, and readRows must
    // not step past that row.
    return readRows(query.statement(), !query.eof());
}

} // namespace

void runExpressionBenchmark(const BenchContext& context)
{
    dal::TMSCompactConnection connection;
    connection.setDatabase(context.databasePath);
    connection.open();
    Timing bare;
    Timing layer;
    double bareSum = 0;
    double layerSum = 0;
    for (int round = 0; round < repetitions; ++round) {
        measureInto(bare, [&] { bareSum = bareLoop(context.databasePath); });
        measureInto(layer, [&] { layerSum = layerLoop(connection); });
    }
    context.note(QStringLiteral("expr: bare loop %1 s CPU (%2 s wall), layer %3 s CPU (%4 s wall), checksums %5 and %6")
                     .arg(bare.cpu, 0, 'f', 3)
                     .arg(bare.wall, 0, 'f', 3)
                     .arg(layer.cpu, 0, 'f', 3)
                     .arg(layer.wall, 0, 'f', 3)
                     .arg(bareSum, 0, 'f', 0)
                     .arg(layerSum, 0, 'f', 0));
    // A ratio of CPU times: for example, 0.30 s for the layer over 0.20 s bare prints "expr 1.50".
    context.report("expr", layer.cpu / bare.cpu);
}
