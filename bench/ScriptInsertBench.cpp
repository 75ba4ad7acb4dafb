/*
 * Times the script-insert figure. It builds 100,000 INSERT statements once and joins them into one
 * script with a GO line after every 1,000. Each round runs the statements straight through SQLite
 * and the script through TMSQuery, each on a database freshly made by freshDatabase. The least
 * wall and CPU time of each side is kept across rounds. After the rounds, the row count of the
 * layer's database is checked before the CPU ratio is reported.
 */
#include "ScriptInsertBench.h"

#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int statementCount = 100'000;
constexpr int batchLines = 1'000;
// Each side's least time of many alternating rounds: a busy machine only ever adds time.
constexpr int repetitions = 11;

const char* const tableSql = "CREATE TABLE items (id int NOT NULL PRIMARY KEY, name nvarchar(100) NOT NULL,"
                             " qty int NOT NULL, price money NOT NULL, placed datetime NOT NULL)";

// The statements of the script, each as SQLite reads it too.
std::vector<QByteArray> insertStatements()
{
    std::vector<QByteArray> statements;
    statements.reserve(statementCount);
    for (int i = 1; i <= statementCount; ++i) {
        // For i = 1 this gives id 1, name 'Item 1', qty 7 (i * 7 % 1000), price 1.25 and a day
        // part of 11 (10 + i % 20). Ids run from 1 to 100,000, so no primary key repeats within
        // one database.
        statements.push_back("INSERT INTO items (id, name, qty, price, placed) VALUES (" + QByteArray::number(i)
                             + ", 'Item " + QByteArray::number(i) + "', "
                             + QByteArray::number(i * 7 % 1000) + ", " + QByteArray::number(i % 10000) + ".25, '2008-01-"
                             + QByteArray::number(10 + i % 20) + "')");
    }
    return statements;
}

QString scriptOf(const std::vector<QByteArray>& statements)
{
    QByteArray script;
    // A guess of 120 bytes per statement and separator; 100,000 statements reserve 12,000,000
    // bytes, which stays within int.
    script.reserve(int(statements.size()) * 120);
    for (std::size_t i = 0; i < statements.size(); ++i) {
        script += statements[i] + ";\r\n";
        // i + 1 counts statements from one, so GO follows statements 1,000, 2,000 and so on up to
        // the last, giving 100 GO lines in all.
        if ((i + 1) % batchLines == 0)
            script += "GO\r\n";
    }
    return QString::fromUtf8(script);
}

struct Timing
{
    double wall = 0;
    double cpu = 0;
};

// Starts both clocks when constructed, so each run constructs it just before the work it times.
struct Clock
{
    QElapsedTimer wall;
    double cpuStart = BenchContext::cpuSeconds();
    Clock() { wall.start(); }
    Timing elapsed() const { return {wall.nsecsElapsed() / 1e9, BenchContext::cpuSeconds() - cpuStart}; }
};

QString freshDatabase(const QTemporaryDir& folder, int& counter)
{
    // ++counter gives each database its own file (script1.sdf, script2.sdf, ...), two per round.
    // Every run therefore starts from an empty items table, and its ids never meet a primary key
    // already taken.
    const QString path = folder.filePath(QStringLiteral("script%1.sdf").arg(++counter));
    dal::TMSCompactConnection::createDatabase(path, QString());
    dal::TMSCompactConnection connection;
    connection.setDatabase(path);
    connection.open();
    dal::TMSQuery query(connection);
    query.setSql(QString::fromLatin1(tableSql));
    query.execute();
    return path;
}

void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

Timing runDirectly(const QString& path, const std::vector<QByteArray>& statements)
{
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE this open fails unless freshDatabase has made the file.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open the baseline database");
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> closer(db, &sqlite3_close);
    // Opening is not timed; BEGIN, every statement and COMMIT are, all inside one transaction.
    const Clock clock;
    exec(db, "BEGIN");
    for (const QByteArray& sql : statements) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        const int rc = sqlite3_step(statement);
        // Finalized before rc is checked, so a failed step throws without leaving the statement
        // open.
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    exec(db, "COMMIT");
    return clock.elapsed();
}

Timing runThroughTheLayer(const QString& path, const QString& script)
{
    dal::TMSCompactConnection connection;
    connection.setDatabase(path);
    connection.open();
    dal::TMSQuery query(connection);
    // Only setSql and execute are timed, matching the direct side, whose open is not timed either.
    const Clock clock;
    query.setSql(script);
    query.execute();
    return clock.elapsed();
}

qint64 rowsIn(const QString& path)
{
    dal::TMSCompactConnection connection;
    connection.setDatabase(path);
    connection.open();
    dal::TMSQuery query(connection);
    query.setSql(QStringLiteral("SELECT count(*) FROM items"));
    query.open();
    return query.asInteger(0);
}

} // namespace

void runScriptInsertBenchmark(const BenchContext& context)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error("no temporary folder for the script databases");
    const std::vector<QByteArray> statements = insertStatements();
    const QString script = scriptOf(statements);
    int databases = 0;
    Timing direct{1e300, 1e300};
    Timing layer{1e300, 1e300};
    qint64 rows = 0;
    for (int round = 0; round < repetitions; ++round) {
        const Timing baseline = runDirectly(freshDatabase(folder, databases), statements);
        direct = {std::min(direct.wall, baseline.wall), std::min(direct.cpu, baseline.cpu)};
        const QString path = freshDatabase(folder, databases);
        const Timing run = runThroughTheLayer(path, script);
        layer = {std::min(layer.wall, run.wall), std::min(layer.cpu, run.cpu)};
        // Overwritten each round, so the check after the loop counts the rows of the last round's
        // layer database.
        rows = rowsIn(path);
    }
    if (rows != statementCount)
        throw std::runtime_error("the script did not insert every row");
    context.note(QStringLiteral("script-insert: %1 statements, %2 bytes of script; directly %3 s CPU, %4 s wall-clock;"
                                " through the layer %5 s CPU, %6 s wall-clock, wall-clock ratio %7")
                     .arg(statementCount)
                     .arg(script.toUtf8().size())
                     .arg(direct.cpu, 0, 'f', 3)
                     .arg(direct.wall, 0, 'f', 3)
                     .arg(layer.cpu, 0, 'f', 3)
                     .arg(layer.wall, 0, 'f', 3)
                     .arg(layer.wall / direct.wall, 0, 'f', 2));
    // A CPU ratio: for example, 3.00 s through the layer over 1.50 s directly prints
    // "script-insert 2.00".
    context.report("script-insert", layer.cpu / direct.cpu);
}
