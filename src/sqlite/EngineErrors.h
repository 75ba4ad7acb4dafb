#pragma once

#include "engine/EngineError.h"

struct sqlite3;

namespace dal {

// Builds the layer's EngineErrors from SQLite's state and from the layer's own
// checks, with the severity classes that EngineError documents.
class EngineErrors
{
public:
    // The connection's last error (extended code and message) at a line of the command; a
    // database full at its maximum size says so and names the setting of that size.
    static EngineError fromConnection(sqlite3* db, int line);
    // A failure of the layer with a SQLite result code and its own message.
    static EngineError make(int resultCode, const QString& message, int line = 0);
    // A failure while the layer carried out a statement of a command, at its line: an
    // engine error keeps its number and severity (and a line it has), any other failure
    // of the layer is error 1.
    static EngineError inCommand(const DalError& error, int line);
    // The interrupted command: cancelled by the user, or timed out after seconds.
    static EngineError cancelled(int line);
    static EngineError timedOut(int seconds, int line);
    // Severity class for a SQLite result code.
    static std::uint8_t severityOf(int resultCode);
};

} // namespace dal
