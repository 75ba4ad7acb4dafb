#include "history/THistoryStore.h"

#include "core/Trace.h"
#include "engine/EngineError.h"
#include "history/HistorySearchText.h"
#include "platform/ProgramFolder.h"
#include "platform/UserOnlyFile.h"
#include "sqlite/EngineErrors.h"
#include "sqlite/SqliteStatement.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>

namespace {

// How long a writer waits for another connection (also of another running copy).
constexpr int BusyTimeoutMs = 5000;

// Switching a new file to the write-ahead log needs it to itself, and the engine does not
// wait for that with the busy timeout: a copy that opens the history while another copy is
// setting it up tries again.
void useWriteAheadLog(sqlite3* db)
{
    const QDeadlineTimer deadline(BusyTimeoutMs);
    for (;;) {
        const int rc = sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            return;
        if ((rc & 0xFF) != SQLITE_BUSY || deadline.hasExpired())
            throw dal::EngineErrors::fromConnection(db, 0);
        sqlite3_sleep(10);
    }
}

void run(sqlite3* db, const char* sql)
{
    dal::SqliteStatement::run(db, sql);
}

qint64 singleValue(sqlite3* db, const char* sql)
{
    dal::SqliteStatement statement(db, sql);
    return statement.step() ? statement.integer(0) : 0;
}

// Rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(sqlite3* db) : m_db(db) { run(db, "BEGIN IMMEDIATE"); }
    ~Transaction()
    {
        if (!m_committed)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit()
    {
        run(m_db, "COMMIT");
        m_committed = true;
    }

private:
    sqlite3* m_db;
    bool m_committed = false;
};

QString rowsText(const QList<qint64>& rows)
{
    QStringList numbers;
    for (const qint64 count : rows)
        numbers << QString::number(count);
    return numbers.join(QLatin1Char(','));
}

QList<qint64> rowsOf(const QString& text)
{
    QList<qint64> rows;
    for (const QString& number : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        rows << number.toLongLong();
    return rows;
}

constexpr char columns[] = "r.id, r.text, r.database_file, r.started_at, r.duration_ms, r.result_rows, r.failed, "
                           "r.error_line";

THistoryEntry entryOf(const dal::SqliteStatement& row)
{
    THistoryEntry entry;
    entry.id = row.integer(0);
    entry.text = row.text(1);
    entry.databaseFile = row.text(2);
    entry.startedAt = QDateTime::fromMSecsSinceEpoch(row.integer(3));
    entry.durationMs = row.integer(4);
    entry.resultRows = rowsOf(row.text(5));
    entry.failed = row.integer(6) != 0;
    entry.errorLine = row.text(7);
    return entry;
}

} // namespace

THistoryStore::THistoryStore(const QString& fileName, Damage damage) : m_fileName(fileName)
{
    try {
        open();
    } catch (const dal::EngineError& error) {
        if (damage == Damage::Raise || !isDamage(error))
            throw;
        setAside(m_fileName, error.message());
        open();
    }
}

THistoryStore::~THistoryStore()
{
    close();
}

QString THistoryStore::defaultFileName()
{
    return platform::programFolder() + QStringLiteral("history.db");
}

bool THistoryStore::isDamage(const dal::EngineError& error)
{
    const int code = error.number() & 0xFF;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

QString THistoryStore::setAsideName(const QString& fileName)
{
    return fileName + QStringLiteral(".damaged-")
           + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
}

// A new file is the user's alone; the engine gives its journals the file's mode.
void THistoryStore::open()
{
    const platform::UserOnlyFile userOnly(m_fileName);
    const int rc = sqlite3_open_v2(QFile::encodeName(m_fileName).constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    try {
        if (rc != SQLITE_OK)
            throw dal::EngineErrors::fromConnection(m_db, 0);
        sqlite3_busy_timeout(m_db, BusyTimeoutMs);
        useWriteAheadLog(m_db);
        run(m_db, "PRAGMA synchronous = NORMAL");
        createTables();
    } catch (const dal::EngineError&) {
        close();
        throw;
    }
}

void THistoryStore::close() noexcept
{
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

// The index holds the texts of the runs table (external content), kept by the triggers.
// A file that has them already is only read here, so that opening never waits for another
// copy's write.
void THistoryStore::createTables()
{
    if (singleValue(m_db, "SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' AND name = 'runs_removed'") > 0)
        return;
    Transaction transaction(m_db);
    run(m_db, "CREATE TABLE IF NOT EXISTS runs("
              " id INTEGER PRIMARY KEY,"
              " text TEXT NOT NULL,"
              " database_file TEXT NOT NULL,"
              " started_at INTEGER NOT NULL,"
              " duration_ms INTEGER NOT NULL,"
              " result_rows TEXT NOT NULL,"
              " failed INTEGER NOT NULL,"
              " error_line TEXT NOT NULL)");
    run(m_db, "CREATE INDEX IF NOT EXISTS runs_of_database ON runs(database_file, id)");
    run(m_db, "CREATE VIRTUAL TABLE IF NOT EXISTS runs_text USING fts5(text, content='runs', content_rowid='id')");
    run(m_db, "CREATE TRIGGER IF NOT EXISTS runs_added AFTER INSERT ON runs BEGIN"
              " INSERT INTO runs_text(rowid, text) VALUES (new.id, new.text); END");
    run(m_db, "CREATE TRIGGER IF NOT EXISTS runs_removed AFTER DELETE ON runs BEGIN"
              " INSERT INTO runs_text(runs_text, rowid, text) VALUES ('delete', old.id, old.text); END");
    transaction.commit();
}

// The damaged file and its journals move aside together, so that the new file never meets
// a journal of the old one.
void THistoryStore::setAside(const QString& fileName, const QString& reason)
{
    const QString aside = setAsideName(fileName);
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::rename(fileName + suffix, aside + suffix);
    if (TraceEnabled())
        WriteTrace(QStringLiteral("THistoryStore: %1 cannot be used (%2); set aside as %3, a new history starts")
                       .arg(fileName, reason, aside));
}

void THistoryStore::add(const std::vector<THistoryEntry>& entries)
{
    Transaction transaction(m_db);
    dal::SqliteStatement insert(m_db, "INSERT INTO runs(text, database_file, started_at, duration_ms, result_rows, failed,"
                           " error_line) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    for (const THistoryEntry& entry : entries) {
        insert.bind(1, entry.text);
        insert.bind(2, entry.databaseFile);
        insert.bind(3, entry.startedAt.toMSecsSinceEpoch());
        insert.bind(4, entry.durationMs);
        insert.bind(5, rowsText(entry.resultRows));
        insert.bind(6, entry.failed ? 1 : 0);
        insert.bind(7, entry.errorLine);
        insert.step();
        insert.reset();
    }
    transaction.commit();
}

qint64 THistoryStore::usedBytes() const
{
    const qint64 pages = singleValue(m_db, "PRAGMA page_count") - singleValue(m_db, "PRAGMA freelist_count");
    return pages * singleValue(m_db, "PRAGMA page_size");
}

qint64 THistoryStore::runCount() const
{
    return singleValue(m_db, "SELECT count(*) FROM runs");
}

void THistoryStore::trimTo(qint64 maxBytes)
{
    constexpr int MaxPasses = 4;
    for (int pass = 0; pass < MaxPasses && usedBytes() > maxBytes; ++pass) {
        if (!removeOldest(maxBytes))
            return;
    }
}

// Takes out the oldest share of the runs by which the file is over the cap, with a fifth
// of the cap to spare, so that a trim is not needed again at the next run; then merges the
// full-text index, whose deleted entries would otherwise keep their pages. False when only
// the newest run is left.
bool THistoryStore::removeOldest(qint64 maxBytes)
{
    const qint64 used = usedBytes();
    const qint64 runs = runCount();
    const double share = double(used - maxBytes * 4 / 5) / double(used);
    const qint64 removed = std::min(runs - 1, std::max<qint64>(1, qint64(double(runs) * share)));
    if (removed <= 0)
        return false;
    Transaction transaction(m_db);
    dal::SqliteStatement remove(m_db, "DELETE FROM runs WHERE id IN (SELECT id FROM runs ORDER BY id LIMIT ?1)");
    remove.bind(1, removed);
    remove.step();
    run(m_db, "INSERT INTO runs_text(runs_text) VALUES ('optimize')");
    transaction.commit();
    return true;
}

std::vector<THistoryEntry> THistoryStore::find(const QString& typed, const std::optional<QString>& databaseFile,
                                               int limit) const
{
    const QString match = HistorySearchText::matchExpression(typed);
    const QString trimmed = typed.trimmed();
    QByteArray sql = QByteArray("SELECT ") + columns + " FROM runs r WHERE ";
    if (!match.isEmpty())
        sql += "r.id IN (SELECT rowid FROM runs_text WHERE runs_text MATCH ?1)";
    else if (!trimmed.isEmpty())
        sql += "instr(r.text, ?1) > 0";
    else
        sql += "?1 IS NOT NULL";
    sql += databaseFile ? " AND r.database_file = ?2" : " AND ?2 IS NOT NULL";
    sql += " ORDER BY r.id DESC LIMIT ?3";

    dal::SqliteStatement query(m_db, sql);
    query.bind(1, match.isEmpty() ? trimmed : match);
    query.bind(2, databaseFile.value_or(QString()));
    query.bind(3, qint64(limit));
    std::vector<THistoryEntry> entries;
    while (query.step())
        entries.push_back(entryOf(query));
    return entries;
}

QStringList THistoryStore::databaseFiles() const
{
    dal::SqliteStatement query(m_db, "SELECT DISTINCT database_file FROM runs ORDER BY database_file");
    QStringList files;
    while (query.step())
        files << query.text(0);
    return files;
}
