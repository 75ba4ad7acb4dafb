// Runs each input as a script through the data access layer, on a fresh database, and
// checks that the dialect's rewrite of a statement is still exactly one statement.

#include "FuzzSupport.h"

#include "dialect/CommandText.h"
#include "dialect/StatementSplitter.h"
#include "engine/DalError.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"
#include "table/ResultSetCopier.h"
#include "table/TVirtualTable.h"

#include <QFile>

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

void checkStatementCount(const QByteArray& script)
{
    for (const dal::StatementSplitter::Statement& statement : dal::StatementSplitter::split(script)) {
        if (statement.unterminatedAt >= 0)
            continue;
        const QByteArray text = script.mid(statement.start, statement.end - statement.start);
        try {
            const dal::CommandText command(text, statement.line);
            const auto again = dal::StatementSplitter::split(command.sql());
            fuzz::require(again.size() == 1, "a rewritten statement is one statement", QString::fromUtf8(text),
                          QString::fromUtf8(command.sql()));
        } catch (const dal::DalError&) {
        }
    }
}

// A fresh database that the script can neither attach other files to nor make slow with syncs.
void openScratchDatabase(dal::TMSCompactConnection& connection)
{
    const QString path = fuzz::scratchPath(QStringLiteral("fuzz.sdf"));
    QFile::remove(path);
    dal::TMSCompactConnection::createDatabase(path, {});
    connection.setDatabase(path);
    connection.open();
    sqlite3* db = connection.handle();
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 10'000'000);
    sqlite3_exec(db, "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY", nullptr, nullptr, nullptr);
}

// Cancels the query when it runs longer than a second in all, fetching rows included
// (which the command time-out does not cover).
class Watchdog
{
public:
    explicit Watchdog(dal::TMSQuery& query)
        : m_thread([this, &query] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, std::chrono::seconds(1), [this] { return m_finished; }))
                query.breakExec();
        })
    {
    }
    ~Watchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

void copyEveryResultSet(dal::TMSQuery& query)
{
    const Watchdog watchdog(query);
    for (bool more = (query.execute(), query.isActive()); more; more = query.nextResultSet()) {
        dal::TVirtualTable table;
        dal::ResultSetCopier::copyAll(query, table);
        for (int row = 0; row < table.recordCount(); ++row) {
            for (int field = 0; field < table.fieldCount(); ++field)
                table.displayText(row, field);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray script = fuzz::bytesOf(data, size);
    checkStatementCount(script);
    dal::TMSCompactConnection connection;
    openScratchDatabase(connection);
    dal::TMSQuery query(connection);
    query.setSql(QString::fromUtf8(script));
    try {
        copyEveryResultSet(query);
    } catch (const dal::DalError&) {
    }
    return 0;
}
