#pragma once

#include "engine/OleDbError.h"

#include <cstdint>

namespace dal {

// An error of the database engine (the SQL Server error of the dialect): its
// native number and message are those of the first individual error; severity
// class and state are 8-bit, the line counts from 1 within the command text
// the user sent, whatever its length (0 when the failure belongs to no command, as on
// opening a connection).
//
// When no individual errors are given, the collection holds the error itself.
class EngineError : public OleDbError
{
public:
    EngineError(int number, QString message, std::uint8_t severity, std::uint8_t state, int line,
                QList<EngineErrorItem> errors = {});

    // An error in the text of a statement at a line of the command (counted from 1):
    // error statementErrorNumber of severity 16, state 1.
    static EngineError inStatement(const QString& message, int line);
    // The number of an error in a statement's text that no engine reported (SQLite's
    // generic error, SQLITE_ERROR).
    static constexpr int statementErrorNumber = 1;

    // Native error number: SQLite's extended result code (14 for a file that
    // cannot be opened, 26 for a wrong password or a file that is not a
    // database, 9 for a cancel or time-out, 13 for a full database...).
    int number() const { return m_number; }
    // Severity class: 16 for errors in the command, 14 for refused access
    // (read-only file), 11 for a missing, unusable or undecryptable file.
    std::uint8_t severity() const { return m_severity; }
    // State: 1, or 2 (interruptedState) when the command was interrupted (cancel or time-out).
    static constexpr std::uint8_t interruptedState = 2;
    std::uint8_t state() const { return m_state; }
    // Line of the command on which the failing statement or token stands, from 1.
    int line() const { return m_line; }

private:
    int m_number;
    std::uint8_t m_severity;
    std::uint8_t m_state;
    int m_line;
};

} // namespace dal
