#include "sqlite/EngineErrors.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace dal {

namespace {

constexpr std::uint8_t interruptedState = EngineError::interruptedState;
constexpr qint64 megabyte = 1024 * 1024;

// A one-number pragma of the main database; -1 when it cannot be read.
qint64 pragmaNumber(sqlite3* db, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        return -1;
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw, &sqlite3_finalize);
    return sqlite3_step(raw) == SQLITE_ROW ? sqlite3_column_int64(raw, 0) : -1;
}

// The maximum size in bytes of a database that a full error stopped at its size limit:
// SQLite says "full" alike for the limit and for a full disk, so the limit counts as the
// cause while the disk still has room for the database to grow to it. None otherwise.
std::optional<qint64> reachedMaximumSize(sqlite3* db)
{
    const char* file = sqlite3_db_filename(db, "main");
    if (!file || !*file)
        return std::nullopt;
    const qint64 maximum = pragmaNumber(db, "PRAGMA main.max_page_count") * pragmaNumber(db, "PRAGMA main.page_size");
    const QFileInfo database(QString::fromUtf8(file));
    const QStorageInfo volume(database.absolutePath());
    if (maximum <= 0 || !volume.isValid() || volume.bytesAvailable() < maximum - database.size())
        return std::nullopt;
    return maximum;
}

// A full error with the size limit as its cause names the setting that sets the limit,
// before the engine's own text.
QString fullMessage(sqlite3* db, const QString& engineText)
{
    const std::optional<qint64> maximum = reachedMaximumSize(db);
    if (!maximum)
        return engineText;
    return QStringLiteral("The database reached its maximum size of %1 MB, which the connection's \"Maximum database "
                          "size\" in the connect dialog sets. (%2)")
        .arg(*maximum / megabyte)
        .arg(engineText);
}

} // namespace

EngineError EngineErrors::fromConnection(sqlite3* db, int line)
{
    // A read-only file and a read-only folder are one case for the user.
    const int extended = sqlite3_extended_errcode(db);
    const int code = (extended & 0xFF) == SQLITE_READONLY ? SQLITE_READONLY : extended;
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    return EngineError(code, code == SQLITE_FULL ? fullMessage(db, message) : message, severityOf(code), 1, line);
}

EngineError EngineErrors::make(int resultCode, const QString& message, int line)
{
    return EngineError(resultCode, message, severityOf(resultCode), 1, line);
}

EngineError EngineErrors::inCommand(const DalError& error, int line)
{
    const auto* engine = dynamic_cast<const EngineError*>(&error);
    if (!engine)
        return make(SQLITE_ERROR, error.message(), line);
    return EngineError(engine->number(), engine->message(), engine->severity(), engine->state(),
                       engine->line() > 0 ? engine->line() : line, engine->errors());
}

EngineError EngineErrors::cancelled(int line)
{
    return EngineError(SQLITE_INTERRUPT, QStringLiteral("The command was cancelled."), 16, interruptedState,
                       line);
}

EngineError EngineErrors::timedOut(int seconds, int line)
{
    return EngineError(SQLITE_INTERRUPT, QStringLiteral("The command timed out after %1 seconds.").arg(seconds), 16,
                       interruptedState, line);
}

std::uint8_t EngineErrors::severityOf(int resultCode)
{
    switch (resultCode & 0xFF) {
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_IOERR:
        return 11;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return 14;
    case SQLITE_FULL:
        return 17;
    default:
        return 16;
    }
}

} // namespace dal
