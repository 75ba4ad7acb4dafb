#pragma once

struct sqlite3;
struct sqlite3_stmt;

namespace dal {

// The transaction one run of a command writes in, so that a script of many
// INSERT ... VALUES statements commits rarely instead of once per statement,
// while the user sees what autocommit shows: after a failing statement
// everything before it stays done and nothing of it remains.
//
// - An INSERT ... VALUES runs inside the run's transaction (begun when none is
//   open). SQLite undoes a failing single-row insert itself; one of several
//   rows runs under a savepoint of its own, rolled back to when it fails.
// - Any other writing statement may run long: earlier work is committed first
//   and the statement runs on its own, as in autocommit. SQLite answers an
//   interrupted write (cancel, time-out) by rolling back the whole
//   transaction, which then holds that statement only.
// - A transaction the script opened itself (BEGIN TRANSACTION) is the user's:
//   statements then run in it as they are, and the run never commits it.
// - commit() ends the run's own transaction; the owner calls it when the run
//   ends or fails, before a statement that reads, and before the script's own
//   transaction statements. A commit that fails (another connection reads past
//   the busy time-out, the disk is full) rolls the run's transaction back: it
//   holds finished statements, which the owner then runs again one at a time
//   (setCommitEach), so that the outcome is that of autocommit.
class RunTransaction
{
public:
    explicit RunTransaction(sqlite3* db);
    ~RunTransaction();
    RunTransaction(const RunTransaction&) = delete;
    RunTransaction& operator=(const RunTransaction&) = delete;

    enum class Write { MayRunLong, SingleRowInsert, RowsInsert };

    void beginStatement(Write write);
    void endStatement();
    // After a failure of the statement: undoes what is left of it.
    void failStatement();
    // Commits the run's transaction; when that fails, rolls it back and raises the error.
    void commit();
    // While on, each statement commits as it ends, and a failing commit is that statement's.
    void setCommitEach(bool on) { m_commitEach = on; }
    // At the end of a run that stops: commits, or rolls back the run's own
    // transaction when even that fails. Never throws.
    void finish() noexcept;
    // True while the run's own transaction holds work of earlier statements.
    bool holdsEarlierWork() const { return m_own && m_dirty; }
    // True while a transaction the script opened is active.
    bool inUserTransaction() const;

private:
    void step(sqlite3_stmt* statement);
    void rollBack() noexcept;
    sqlite3_stmt* prepare(const char* sql);

    sqlite3* m_db;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    sqlite3_stmt* m_savepoint = nullptr;
    sqlite3_stmt* m_release = nullptr;
    sqlite3_stmt* m_rollbackTo = nullptr;
    bool m_own = false;      // the run's transaction is open
    bool m_dirty = false;    // it holds work of finished statements
    bool m_inStatement = false; // the statement's savepoint is open
    bool m_commitEach = false;
};

} // namespace dal
