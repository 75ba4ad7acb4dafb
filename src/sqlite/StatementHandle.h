#pragma once

struct sqlite3_stmt;

namespace dal {

// Owns one prepared statement that a query runs. What releasing it means is its kind: a
// statement of the connection's kept INSERT templates (PreparedInserts) is reset for its
// next use, any other one is finalised. Move-only; empty after a move or release().
class StatementHandle
{
public:
    enum class Kind { Owned, Kept };

    StatementHandle() = default;
    StatementHandle(sqlite3_stmt* statement, Kind kind) : m_statement(statement), m_kind(kind) {}
    ~StatementHandle() { release(); }
    StatementHandle(StatementHandle&& other) noexcept;
    StatementHandle& operator=(StatementHandle&& other) noexcept;
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;

    sqlite3_stmt* get() const { return m_statement; }
    explicit operator bool() const { return m_statement != nullptr; }
    bool isKept() const { return m_kind == Kind::Kept; }
    // Resets a kept statement, finalises an owned one; then empty.
    void release() noexcept;

private:
    sqlite3_stmt* m_statement = nullptr;
    Kind m_kind = Kind::Owned;
};

} // namespace dal
