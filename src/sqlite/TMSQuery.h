#pragma once

#include "dialect/CommandText.h"
#include "dialect/StatementSplitter.h"
#include "engine/ColumnDescription.h"
#include "engine/Command.h"
#include "engine/EngineError.h"
#include "engine/FieldDef.h"
#include "sqlite/IdentityColumns.h"
#include "sqlite/InsertTemplate.h"
#include "sqlite/RunTransaction.h"
#include "sqlite/StatementHandle.h"
#include "sqlite/StopSignal.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace dal {

class TMSCompactConnection;
class CompactStatement;

// A command on one connection to a database file, in the Compact dialect (see Command for
// the lifecycle).
//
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
//   When the commit of such a batch fails, it was rolled back, and its
//   statements run again, each committed on its own, so that the error names
//   the statement that failed and those before it stay.
// - The command time-out counts while a statement runs up to its first row;
//   fetching further rows is not timed.
//
// Threads: one thread uses the query; breakExec() alone may be called from
// another thread while it runs.
class TMSQuery : public Command
{
public:
    explicit TMSQuery(TMSCompactConnection& connection);
    ~TMSQuery() override;
    TMSQuery(const TMSQuery&) = delete;
    TMSQuery& operator=(const TMSQuery&) = delete;

    TMSCompactConnection& connection() const { return m_connection; }

    void setSql(const QString& sql) override;
    const QString& sql() const override { return m_sql; }
    void setCommandTimeout(int seconds) override { m_commandTimeout = seconds; }
    int commandTimeout() const override { return m_commandTimeout; }

    // Runs the command (see the class comment). Raises EngineError on failure,
    // also for a cancel (state 2, "The command was cancelled.") and a time-out
    // (state 2, "The command timed out after %1 seconds.").
    void execute() override;
    void open() override;
    bool nextResultSet() override;
    void close() override;
    bool isActive() const override { return bool(m_statement); }
    bool isExecuting() const override { return m_executing.load(); }
    // An INSERT ... VALUES that shares the run's transaction with earlier work is
    // let finish (it is short), and the cancel stops the command before the
    // next statement: interrupting it would make SQLite roll back that earlier
    // work too.
    void breakExec() override;

    const std::vector<FieldDef>& fieldDefs() const override { return m_fields; }
    const ColumnDescription& columnDescription(int field) const override { return m_descriptions[std::size_t(field)]; }

    bool eof() const override { return !m_hasRow; }
    void next() override;

    bool isNull(int field) const override;
    QVariant value(int field) const override;
    qint64 asInteger(int field) const override;
    double asFloat(int field) const override;
    // A large value is read only when asked for.
    QByteArray asBytes(int field) const override;
    int dataSize(int field) const override;
    void rawRow(std::span<Value> values) const override;
    QByteArray engineText(int field) const override;

    std::vector<int> rowsChangedByStatement() const override { return m_rowsChanged; }

    // The prepared statement of the current result set, standing on the current row, for
    // the benchmarks that compare the layer with a bare SQLite loop.
    sqlite3_stmt* statement() const { return m_statement.get(); }

private:
    // The run's transaction failed to commit and was rolled back with its batch.
    struct BatchRolledBack
    {
    };

    void runUntilResultSet();
    // Reads the next statement of the command into statement; false at its end.
    bool nextStatement(StatementSplitter::Statement& statement);
    // Commits the run's transaction; raises BatchRolledBack when that fails
    // while it holds finished statements.
    void commitRun();
    // After a batch was rolled back before the statement at byte offset end of the command
    // (its size at the end): runs the batch's statements again, one at a time.
    void redoBatch(int end);
    // Parses the statement and either carries it out as a procedure or makes
    // it the current CommandText.
    void startStatement(const StatementSplitter::Statement& statement);
    void runProcedure(const CompactStatement& statement, int line);
    // Prepares the SQLite statement at byte offset start of the current CommandText (a
    // plain INSERT's kept template statement, with its literals bound, where there is one)
    // and moves m_position past it; empty when only blanks or comments were left.
    StatementHandle prepareStatement(int start);
    // Prepares and runs the SQLite statement at byte offset start of the current
    // CommandText; true when it returned columns and became the current result set.
    bool runStatement(int start);
    void describeColumns();
    // The current statement has run to its end: its changed rows are counted.
    void finishStatement();
    // Ends the command: finalizes the statement, ends the run's transaction,
    // clears the executing state.
    void finishCommand();
    // The engine error for the failure of the statement starting at start.
    EngineError statementError(int start, int errorOffset) const;
    // A statement of the command starts: its time-out runs from now, and GETDATE() takes a
    // new time at its first call (ConnectionState::statementTime).
    void startStatement();
    static int progress(void* stop);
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
    // Where the run's transaction last began, for a redo of its batch: the splitter
    // before the batch's first statement and @@IDENTITY before it.
    struct BatchStart
    {
        StatementSplitter splitter;
        IdentityColumns::Snapshot identity;
        std::size_t rowsChangedCounts = 0; // entries of m_rowsChanged before the batch
    };
    std::optional<BatchStart> m_batchStart;
    int m_statementOffset = 0; // byte offset in m_text of the statement being run
    int m_redoEnd = 0;         // statements before this byte offset of m_text commit one at a time
    StatementHandle m_statement; // the current result set's
    bool m_hasRow = false;
    std::vector<int> m_rowsChanged; // per finished INSERT, UPDATE or DELETE of the run
    int m_commandRowsChanged = -1;  // rows the current statement's SQLite statements changed; -1: no such statement
    std::vector<FieldDef> m_fields;
    std::vector<ColumnDescription> m_descriptions;
    std::atomic<bool> m_executing{false};
    // A short write runs in a transaction holding earlier work: interrupting it
    // would make SQLite roll all of that back, so the signal is held until its end.
    StopSignal m_stop;
};

} // namespace dal
