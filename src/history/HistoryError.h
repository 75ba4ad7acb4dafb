#pragma once

#include <QString>

#include <stdexcept>

// A failure of the history database, with the engine's result code.
class HistoryError : public std::runtime_error
{
public:
    HistoryError(int code, const QString& message) : std::runtime_error(message.toStdString()), m_code(code) {}
    // The engine's primary result code (SQLITE_BUSY, SQLITE_CORRUPT, ...).
    int code() const { return m_code; }
    // The file is damaged or no database: it cannot be used again.
    bool isDamage() const;
    // Another connection holds the lock longer than the busy timeout.
    bool isBusy() const;

private:
    int m_code;
};
