#pragma once

#include <QByteArray>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace dal {

// The prepared statements of the INSERT templates (InsertTemplate) that a
// connection ran last: a script runs one template thousands of times in a row,
// and a few tables in turn. The statements are the connection's; they are
// finalized before it closes.
class PreparedInserts
{
public:
    explicit PreparedInserts(sqlite3* db);
    ~PreparedInserts();
    PreparedInserts(const PreparedInserts&) = delete;
    PreparedInserts& operator=(const PreparedInserts&) = delete;

    // The statement prepared from sql, reset and without bindings; nullptr
    // when SQLite does not prepare it (the caller then prepares the user's
    // text, for SQLite's own message and position of the fault).
    sqlite3_stmt* statementFor(const QByteArray& sql);
    // After a step: ready for the next use.
    static void release(sqlite3_stmt* statement);

private:
    struct Entry
    {
        QByteArray sql;
        sqlite3_stmt* statement;
    };
    static constexpr std::size_t kept = 8;

    sqlite3* m_db;
    std::vector<Entry> m_entries; // the most recently used last
};

} // namespace dal
