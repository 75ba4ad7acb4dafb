#pragma once

#include "engine/ColumnDescription.h"
#include "sqlite/CommandText.h"
#include "engine/EngineError.h"
#include "engine/FieldDef.h"
#include "sqlite/InsertTemplate.h"
#include "sqlite/RunTransaction.h"
#include "dialect/StatementSplitter.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace dal {

class TMSCompactConnection;
class CompactStatement;

// A command on one connection: one or more SQL statements, run in order.
//
// Lifecycle: setSql() → execute() or open() → read the current result set
// (fields, eof()/next(), values) → nextResultSet() ... → close().
// - The command is split into statements at ";" and at GO lines
//   (StatementSplitter). execute() runs them in order up to the first one that
//   returns columns, which becomes the current result set, standing on its
//   first row; statements without columns are simply run. With no such
//   statement the query ends inactive (fieldCount() 0).
// - nextResultSet() drops the current result set and continues with the rest
//   of the command the same way.
// - Parameter parsing is off. Each statement is parsed (CompactStatement):
//   the dialect's DDL that SQLite lacks (DROP INDEX t.i, ALTER TABLE ... ADD|DROP
//   CONSTRAINT, ALTER COLUMN, sp_rename, SET IDENTITY_INSERT) is carried out by
//   CompactProcedures; everything else reaches SQLite as written, apart from
//   the rewrites of CommandText. IDENTITY(seed, increment) columns draw from the
//   layer's identity table (__tessaly_identity, hidden from the catalogue; see
//   IdentityColumns). Error lines always refer to the text given to setSql().
// - INSERT ... VALUES statements share one transaction per run, other writes
//   run on their own (RunTransaction): a failing statement raises EngineError
//   and leaves nothing behind; statements before it in the command stay done.
// - The command time-out counts while a statement runs up to its first row;
//   fetching further rows is not timed.
//
// Threads: one thread uses the query; breakExec() alone may be called from
// another thread while it runs.
class TMSQuery
{
public:
    explicit TMSQuery(TMSCompactConnection& connection);
    ~TMSQuery();
    TMSQuery(const TMSQuery&) = delete;
    TMSQuery& operator=(const TMSQuery&) = delete;

    TMSCompactConnection& connection() const { return m_connection; }

    // The command text (Unicode). Closes the query when it is active.
    void setSql(const QString& sql);
    const QString& sql() const { return m_sql; }
    // Time-out in seconds for each statement; 0 means none.
    void setCommandTimeout(int seconds) { m_commandTimeout = seconds; }
    int commandTimeout() const { return m_commandTimeout; }

    // Runs the command (see the class comment). Raises EngineError on failure,
    // also for a cancel (state 2, "The command was cancelled.") and a time-out
    // (state 2, "The command timed out after %1 seconds.").
    void execute();
    // Like execute(), but a command that yields no result set raises DalError
    // with exactly "Query must return exactly one result set - use Execute".
    void open();
    // Continues the command to its next result set; false (and the query closed)
    // when the command has none left.
    bool nextResultSet();
    // Drops the current result set and the rest of the command.
    void close();
    // True while a result set is current.
    bool isActive() const { return m_statement != nullptr; }

    // True from execute()/open() until the command is finished, failed or closed,
    // including while the caller reads rows. Safe from any thread.
    bool isExecuting() const { return m_executing.load(); }
    // Stops the running command as soon as possible: the statement that runs
    // fails with the cancel error and the rest of the command is not run. An
    // INSERT ... VALUES that shares the run's transaction with earlier work is
    // let finish (it is short), and the cancel stops the command before the
    // next statement: interrupting it would make SQLite roll back that earlier
    // work too. Safe from any thread; does nothing when nothing executes.
    void breakExec();
    // Whether the statement running now is to stop: cancelled, or past the
    // time-out. Asked by SQLite's progress handler and by the layer's long SQL
    // functions (FunctionInterruption), on the thread that runs the command.
    bool stopRequested();

    // Fields of the current result set (empty when inactive).
    int fieldCount() const { return int(m_fields.size()); }
    const FieldDef& fieldDef(int field) const { return m_fields[std::size_t(field)]; }
    const std::vector<FieldDef>& fieldDefs() const { return m_fields; }
    const ColumnDescription& columnDescription(int field) const { return m_descriptions[std::size_t(field)]; }
    // Index of the field with that name (case-insensitive), -1 when there is none.
    int fieldIndex(const QString& name) const;

    // True when no row is current (past the last row, or inactive).
    bool eof() const { return !m_hasRow; }
    // Moves to the next row; rows are read once (unidirectional).
    void next();

    // Values of the current row; field is the index. A null gives isNull() true,
    // an invalid QVariant from value(), 0 / empty from the typed readers.
    bool isNull(int field) const;
    // The value in the field's kind: qint64 (integer kinds), bool, double (Float,
    // Currency), QString (strings, GUID "{...}", memo text, FmtBcd digits),
    // QDateTime (UTC timespec, no zone conversion), QByteArray (binary, blob).
    QVariant value(int field) const;
    qint64 asInteger(int field) const;
    double asFloat(int field) const;
    // Text values as stored; other kinds in their default text form.
    QString asString(int field) const;
    // The raw bytes of a binary, blob or memo value (memo as UTF-8); a large
    // value is read only when asked for.
    QByteArray asBytes(int field) const;
    // The value's size in bytes as stored (UTF-8 for text), without reading it.
    int dataSize(int field) const;
    // The default text form of the value (see ValueText.h); empty for null.
    QString displayText(int field) const;

    // Rows changed by the last statement that changed rows.
    int rowsAffected() const { return m_rowsAffected; }

    // For the in-memory table's fast copy: the prepared statement of the current
    // result set, standing on the current row.
    sqlite3_stmt* statement() const { return m_statement; }

private:
    void runUntilResultSet();
    // Parses the statement and either carries it out as a procedure or makes
    // it the current CommandText.
    void startStatement(const StatementSplitter::Statement& statement);
    void runProcedure(const CompactStatement& statement, int line);
    // Prepares and runs the SQLite statement at byte offset start of the current
    // CommandText; true when it returned columns and became the current result set.
    bool runStatement(int start);
    void describeColumns();
    // Ends the command: finalizes the statement, ends the run's transaction,
    // clears the executing state.
    void finishCommand();
    // The engine error for the failure of the statement starting at start.
    EngineError statementError(int start, int errorOffset) const;
    void startTimer();
    static int progress(void* query);
    sqlite3* db() const;

    TMSCompactConnection& m_connection;
    QString m_sql;
    int m_commandTimeout = 0;
    QByteArray m_text;                                   // the command in UTF-8
    std::optional<StatementSplitter> m_splitter; // over m_text
    int m_lastLine = 0;                          // where the last statement started
    std::optional<CommandText> m_command; // the statement being run
    // A plain INSERT being run: its template, whose prepared statement the connection keeps.
    std::optional<InsertTemplate> m_insertTemplate;
    int m_position = 0;       // byte offset in m_command where its next SQLite statement starts
    int m_statementStart = 0; // byte offset in m_command of the current SQLite statement
    QString m_insertTable;    // the table the current statement inserts into, if any
    bool m_insertDraws = false; // that table has IDENTITY columns of the layer
    bool m_schemaSeen = false; // the layer's schema caches are current, since INSERT statements alone ran in the run's transaction
    RunTransaction::Write m_write = RunTransaction::Write::MayRunLong; // what kind of write the current statement is
    std::unique_ptr<RunTransaction> m_transaction;
    sqlite3_stmt* m_statement = nullptr;
    bool m_hasRow = false;
    int m_rowsAffected = 0;
    std::vector<FieldDef> m_fields;
    std::vector<ColumnDescription> m_descriptions;
    std::atomic<bool> m_executing{false};
    std::atomic<bool> m_cancelRequested{false};
    // A short write runs in a transaction holding earlier work: interrupting it
    // would make SQLite roll all of that back, so cancel waits for its end.
    bool m_holdInterrupt = false;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_timing = false;
    bool m_timedOut = false;
};

} // namespace dal
