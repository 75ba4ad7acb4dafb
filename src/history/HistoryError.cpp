/*
 * Sorts the engine's primary result codes into two cases: a damaged file and a held lock.
 */
#include "history/HistoryError.h"

#include <sqlite3.h>

bool HistoryError::isDamage() const
{
    return m_code == SQLITE_CORRUPT || m_code == SQLITE_NOTADB;
}

bool HistoryError::isBusy() const
{
    return m_code == SQLITE_BUSY || m_code == SQLITE_LOCKED;
}
