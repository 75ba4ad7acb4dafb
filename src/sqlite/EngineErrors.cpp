#include "sqlite/EngineErrors.h"

#include <sqlite3.h>

#include <algorithm>

namespace dal {

namespace {

constexpr std::uint8_t interruptedState = EngineError::interruptedState;

} // namespace

EngineError EngineErrors::fromConnection(sqlite3* db, int line)
{
    // A read-only file and a read-only folder are one case for the user.
    const int extended = sqlite3_extended_errcode(db);
    const int code = (extended & 0xFF) == SQLITE_READONLY ? SQLITE_READONLY : extended;
    return EngineError(code, QString::fromUtf8(sqlite3_errmsg(db)), severityOf(code), 1, line);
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
