#pragma once

#include <QString>

namespace dal {

// A connection to one database of an engine. The engine's own classes set it up (a file and
// its password, a server and its login) and make its commands (Command); the rest of the
// program opens and closes it, and runs the commands, through the contracts.
//
// The connection and its commands are used by one thread at a time; only
// Command::breakExec() may be called from another thread.
class Connection
{
public:
    virtual ~Connection() = default;

    // Opens the database; every failure raises EngineError. Closes an open connection first.
    virtual void open() = 0;
    // Closes the connection; commands on it must be closed before. Idempotent.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // After open(): the version text the user sees, e.g. "3.5 (SQLite 3.53.4)".
    virtual QString serverVersion() const = 0;
};

} // namespace dal
