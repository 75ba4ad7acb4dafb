/*
 * Keeps up to kept prepared statements, keyed by exact SQL text, least recently used first.
 * statementFor() moves a hit to the back, or else prepares and appends, evicting the front when
 * full; release() after each step keeps cached statements reset and unbound.
 */
#include "sqlite/PreparedInserts.h"

#include <sqlite3.h>

#include <algorithm>

namespace dal {

PreparedInserts::PreparedInserts(sqlite3* db)
    : m_db(db)
{
}

PreparedInserts::~PreparedInserts()
{
    for (const Entry& entry : m_entries)
        sqlite3_finalize(entry.statement);
}

sqlite3_stmt* PreparedInserts::statementFor(const QByteArray& sql)
{
    const auto found = std::find_if(m_entries.rbegin(), m_entries.rend(), [&](const Entry& entry) { return entry.sql == sql; });
    if (found != m_entries.rend()) {
        // Moves the hit to the back and leaves the rest in order: with A B C D and B found, the
        // order becomes A C D B.
        std::rotate(found.base() - 1, found.base(), m_entries.end());
        return m_entries.back().statement;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK
        || !statement) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    if (m_entries.size() == kept) {
        sqlite3_finalize(m_entries.front().statement);
        m_entries.erase(m_entries.begin());
    }
    m_entries.push_back({sql, statement});
    return statement;
}

void PreparedInserts::release(sqlite3_stmt* statement)
{
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

} // namespace dal
