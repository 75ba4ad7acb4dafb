/*
 * Runs a command text of one or more statements on a TMSCompactConnection and gives access to the
 * rows of each result set. execute() splits the text with StatementSplitter, and
 * runUntilResultSet() walks the pieces. Each statement is parsed as a CompactStatement, possibly
 * rewritten (identity columns, kept INSERT templates, transaction words, procedures), then
 * prepared and stepped under the run's RunTransaction and a StatementGuard. The walk stops at the
 * first statement that returns rows; next() and the accessors read it, and nextResultSet() resumes
 * after it. When the commit of held work fails, the batch since the last commit is run again from
 * m_batchStart, and finishCommand() ends every way out.
 */
#include "sqlite/TMSQuery.h"

#include "dialect/CommandText.h"
#include "dialect/CompactStatement.h"
#include "dialect/SqlQuoting.h"
#include "engine/FieldKinds.h"
#include "sqlite/CompactProcedures.h"
#include "sqlite/ConnectionState.h"
#include "sqlite/EngineErrors.h"
#include "sqlite/RunTransaction.h"
#include "sqlite/SqliteStatement.h"
#include "sqlite/SqliteValue.h"
#include "sqlite/StatementGuard.h"
#include "sqlite/TMSCompactConnection.h"

#include <sqlite3.h>

#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace dal {

namespace {

constexpr int progressInterval = 1000; // virtual machine steps between checks for cancel and time-out

const QString noResultSetMessage = QStringLiteral("Query must return exactly one result set - use Execute");

// INSERT's column list of the layer: names quoted, after the table name.
QByteArray columnList(const std::vector<QString>& columns)
{
    // list.size() > 2 tells whether a name has already been added, because the list starts with
    // the two bytes " (". For columns a and b the result is " (" + name(a) + ", " + name(b) + ")".
    QByteArray list = " (";
    for (const QString& column : columns)
        list += (list.size() > 2 ? ", " : "") + SqlQuoting::name(column);
    return list + ")";
}

// Keeps only the identity definitions whose offset lies in [start, end), the stretch of the
// command that one prepare consumed.
std::vector<IdentityDefinition> identitiesBetween(const CommandText& command, int start, int end)
{
    std::vector<IdentityDefinition> found;
    for (const IdentityDefinition& identity : command.identities()) {
        if (identity.offset >= start && identity.offset < end)
            found.push_back(identity);
    }
    return found;
}

QString utf8OrEmpty(const char* text)
{
    // SQLite's column metadata calls return null for an expression column, and that becomes an
    // empty string here.
    return text ? QString::fromUtf8(text) : QString();
}

// An INSERT, UPDATE, DELETE or REPLACE, whose changed rows sqlite3_changes() counts; the
// layer's texts start at the statement's first word.
bool isRowChange(sqlite3_stmt* statement)
{
    const char* text = sqlite3_sql(statement);
    // Leading whitespace is skipped, and the comparison ignores case, so "insert" counts as well.
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    const auto startsWith = [text](const char* word) { return sqlite3_strnicmp(text, word, int(std::strlen(word))) == 0; };
    return startsWith("INSERT") || startsWith("UPDATE") || startsWith("DELETE") || startsWith("REPLACE");
}

} // namespace

TMSQuery::TMSQuery(TMSCompactConnection& connection)
    : m_connection(connection)
{
}

TMSQuery::~TMSQuery()
{
    close();
}

sqlite3* TMSQuery::db() const
{
    return m_connection.handle();
}

void TMSQuery::setSql(const QString& sql)
{
    close();
    m_sql = sql;
}

void TMSQuery::execute()
{
    // An earlier command is finished before anything else.
    close();
    if (!db())
        throw EngineErrors::make(SQLITE_MISUSE, QStringLiteral("The connection is not open."));
    // A file replaced since open is refused before any statement runs.
    m_connection.requireSameFile();
    // m_text holds the UTF-8 bytes for the whole run; the splitter and each statement's raw-data
    // text point into it.
    m_text = m_sql.toUtf8();
    m_splitter.emplace(m_text);
    m_lastLine = 0;
    m_transaction = std::make_unique<RunTransaction>(db());
    m_rowsChanged.clear();
    // -1 means no statement of the current command has changed rows yet.
    m_commandRowsChanged = -1;
    m_stop.reset();
    m_executing = true;
    // Registering the stop signal in the connection state lets the layer's SQL functions check it.
    // finishCommand() unregisters it only while it still belongs to this query.
    m_connection.state().executingStop = &m_stop;
    // SQLite calls progress() every 1000 virtual machine steps; a non-zero return interrupts the
    // statement with SQLITE_INTERRUPT.
    sqlite3_progress_handler(db(), progressInterval, &TMSQuery::progress, &m_stop);
    try {
        runUntilResultSet();
    } catch (...) {
        finishCommand();
        throw;
    }
}

void TMSQuery::open()
{
    execute();
    // A command none of whose statements returns rows still runs to its end, and only then raises
    // this error.
    if (!isActive())
        throw DalError(noResultSetMessage);
}

bool TMSQuery::nextResultSet()
{
    // With no statement in progress, the command has already run to its end.
    if (!m_command)
        return false;
    // The statement whose rows were being read is reset or finalised before the rest of the text
    // runs.
    m_statement.release();
    m_hasRow = false;
    m_fields.clear();
    m_descriptions.clear();
    try {
        runUntilResultSet();
    } catch (...) {
        finishCommand();
        throw;
    }
    return isActive();
}

void TMSQuery::close()
{
    finishCommand();
}

void TMSQuery::finishCommand()
{
    // Order matters here: the open statement is released before the transaction is finished.
    m_statement.release();
    m_hasRow = false;
    m_fields.clear();
    m_descriptions.clear();
    m_command.reset();
    m_insertTemplate.reset();
    m_splitter.reset();
    m_text.clear();
    if (m_transaction)
        m_transaction->finish();
    m_transaction.reset();
    m_stop.stopTimer();
    // The progress handler is removed only while the connection's stop pointer still refers to
    // this query, so a handler registered by another query stays in place.
    if (m_connection.isOpen() && m_connection.state().executingStop == &m_stop) {
        sqlite3_progress_handler(db(), 0, nullptr, nullptr);
        m_connection.state().executingStop = nullptr;
    }
    m_executing = false;
}

void TMSQuery::runUntilResultSet()
{
    // Each pass either runs the next piece of the current statement's text or starts the next
    // statement from the splitter. m_position marks where the last prepare stopped.
    while (true) {
        try {
            if (m_command) {
                const int start = m_command->nextTokenAt(m_position);
                if (start < m_command->sql().size()) {
                    if (m_stop.cancelled())
                        throw EngineErrors::cancelled(m_command->lineAt(start));
                    // true means a result set is ready to read; the walk resumes on
                    // nextResultSet().
                    if (runStatement(start))
                        return;
                    continue;
                }
                // The statement's text is used up, so its changed-row count is recorded.
                finishStatement();
            }
            // What a statement wrote went to the file it ran on: not there, it did not succeed.
            // Work the run's own transaction still holds reaches the file at its commit, which
            // is checked the same way.
            if (!m_transaction->holdsEarlierWork())
                m_connection.requireSameFile(m_lastLine);
            StatementSplitter::Statement statement;
            if (!nextStatement(statement)) {
                try {
                    commitRun();
                } catch (const DalError& error) {
                    throw EngineErrors::inCommand(error, m_lastLine);
                }
                // Checked again after the commit, because held work reaches the file only then.
                m_connection.requireSameFile(m_lastLine);
                finishCommand();
                return;
            }
            if (m_stop.cancelled())
                throw EngineErrors::cancelled(statement.line);
            startStatement(statement);
        } catch (const BatchRolledBack&) {
            redoBatch(m_statementOffset);
        }
    }
}

bool TMSQuery::nextStatement(StatementSplitter::Statement& statement)
{
    // A batch begins at each statement reached with nothing held. The splitter position, the
    // identity values and the number of recorded row counts are saved for redoBatch().
    if (!m_transaction->holdsEarlierWork())
        m_batchStart.emplace(BatchStart{*m_splitter, m_connection.state().identities->snapshot(), m_rowsChanged.size()});
    if (!m_splitter->next(statement)) {
        // At the end of the text the offset is the text's length, so a replay commits every
        // statement of the batch one by one.
        m_statementOffset = int(m_text.size());
        return false;
    }
    m_statementOffset = statement.start;
    m_lastLine = statement.line;
    // During a replay, statements before m_redoEnd each commit on their own, and are no longer
    // held together with the statement at m_redoEnd.
    m_transaction->setCommitEach(statement.start < m_redoEnd);
    return true;
}

void TMSQuery::commitRun()
{
    // What happens on failure depends on whether the commit covers earlier statements. Held work
    // of a recorded batch is replayed (BatchRolledBack); any other failure passes on.
    const bool holdsBatch = m_transaction->holdsEarlierWork();
    try {
        m_transaction->commit();
    } catch (const DalError&) {
        if (holdsBatch && m_batchStart)
            throw BatchRolledBack();
        throw;
    }
}

void TMSQuery::redoBatch(int end)
{
    IdentityColumns& identities = *m_connection.state().identities;
    // Returns each piece of state the batch changed to what m_batchStart recorded: identity
    // values, pending row versions, cached column rules, row counts and splitter position. The
    // current statement and template are dropped.
    identities.restore(m_batchStart->identity);
    identities.rowVersions().discard();
    m_connection.state().storedValues->forget();
    m_schemaSeen = false;
    m_rowsChanged.resize(m_batchStart->rowsChangedCounts);
    m_command.reset();
    m_insertTemplate.reset();
    m_splitter.emplace(m_batchStart->splitter);
    m_redoEnd = end;
}

void TMSQuery::startStatement(const StatementSplitter::Statement& statement)
{
    // An unclosed quote, bracket or comment is reported at the line where it opened.
    if (statement.unterminatedAt >= 0) {
        throw EngineErrors::make(SQLITE_ERROR, QStringLiteral("Unclosed quotation mark, bracket or comment."),
                                 statement.unterminatedLine);
    }
    // The statement's bytes stay in m_text, which outlives the statement's CommandText.
    QByteArray text = QByteArray::fromRawData(m_text.constData() + statement.start, statement.end - statement.start);
    m_insertTable.clear();
    m_insertTemplate.reset();
    m_insertDraws = false;
    m_commandRowsChanged = -1;
    m_write = RunTransaction::Write::MayRunLong;
    // The schema seen by an earlier INSERT still holds only while the run's transaction keeps
    // earlier work.
    m_schemaSeen = m_schemaSeen && m_transaction->holdsEarlierWork();
    try {
        const CompactStatement parsed = CompactStatement::parse(text);
        // A plain INSERT runs as its template unless the layer adds to its text.
        bool asTemplate = parsed.verbatim;
        if (parsed.form != CompactStatement::Form::Insert) {
            m_schemaSeen = false;
            // Any statement other than an INSERT may change tables, so the cached column rules are
            // dropped.
            m_connection.state().storedValues->forget();
        }
        switch (parsed.form) {
        case CompactStatement::Form::Other:
            break;
        case CompactStatement::Form::Insert: {
            IdentityColumns& identities = *m_connection.state().identities;
            // While the run's transaction holds earlier work, no other connection can
            // change the schema, and INSERT statements do not.
            if (!m_schemaSeen || !m_transaction->holdsEarlierWork()) {
                identities.beforeWrite();
                m_connection.state().storedValues->forget();
            }
            m_schemaSeen = true;
            if (identities.hasDeclaredIdentity(parsed.table)) {
                m_insertDraws = true;
                // prepareInsert() returns the column list that the INSERT must name. When the list
                // is not empty, it is spliced in after the table name, and the text no longer runs
                // as a template.
                const std::vector<QString> columns = identities.prepareInsert(parsed.table, parsed.insertColumns(text));
                if (!columns.empty()) {
                    text.insert(parsed.afterTable, columnList(columns));
                    asTemplate = false;
                }
            }
            m_insertTable = parsed.table;
            // Work after the insert (identity values, row versions) can fail too: then the
            // statement needs its savepoint even for one row.
            const bool workAfter = identities.identityInsertIsOn(parsed.table) || identities.rowVersions().covers(parsed.table);
            // Only a VALUES-only insert gets a lighter write mode. One row with no work after it
            // gets SingleRowInsert; more rows, or work after, gets RowsInsert; any other insert
            // stays MayRunLong.
            if (parsed.valuesOnly)
                m_write = parsed.singleRow && !workAfter ? RunTransaction::Write::SingleRowInsert : RunTransaction::Write::RowsInsert;
            break;
        }
        case CompactStatement::Form::BeginTransaction:
        case CompactStatement::Form::CommitTransaction:
        case CompactStatement::Form::RollbackTransaction:
            // A transaction statement first commits what the run holds, then runs its clause as
            // the text.
            commitRun();
            text = parsed.clause;
            break;
        default:
            // A procedure builds no CommandText, so m_command stays empty and the loop moves on to
            // the next statement.
            runProcedure(parsed, statement.line);
            return;
        }
        if (asTemplate) {
            m_insertTemplate.emplace(text, parsed.literals);
            // If its columns' rules would convert its literals, the template is not kept, and the
            // statement goes through the full CommandText rewrite instead.
            if (!m_connection.state().storedValues->keepLiterals(m_insertTemplate->sql(), parsed, text))
                m_insertTemplate.reset();
        }
        if (m_insertTemplate) {
            m_command.emplace(text, statement.line, CommandText::Verbatim());
        } else {
            m_command.emplace(text, statement.line, m_connection.state().schema.get(), m_connection.state().storedValues.get());
        }
    } catch (const DalError& error) {
        // Errors raised while preparing the statement carry the statement's line.
        throw EngineErrors::inCommand(error, statement.line);
    }
    // Preparing starts at the first byte of the command text.
    m_position = 0;
}

void TMSQuery::runProcedure(const CompactStatement& statement, int line)
{
    startStatement();
    IdentityColumns& identities = *m_connection.state().identities;
    const IdentityColumns::Snapshot identityBefore = identities.snapshot();
    // The scope guard puts the identity values back when the procedure ends, whether it succeeds
    // or throws.
    const auto restoreIdentity = qScopeGuard([&] { identities.restore(identityBefore); });
    CompactProcedures procedures(db(), identities);
    try {
        // Held work is committed first, so the procedure starts with nothing held.
        commitRun();
    } catch (const DalError& error) {
        throw EngineErrors::inCommand(error, line);
    }
    // A procedure that needs its own transaction is refused inside a transaction the script began.
    // Otherwise it runs outside the run's statement bracket.
    if (procedures.needsOwnTransaction(statement)) {
        if (m_transaction->inUserTransaction())
            throw EngineErrors::make(SQLITE_ERROR, procedures.describe(statement)
                                         + QStringLiteral(" cannot run inside a transaction the script began."), line);
        try {
            procedures.run(statement);
        } catch (const DalError& error) {
            throw EngineErrors::inCommand(error, line);
        }
        m_stop.stopTimer();
        return;
    }
    // Any other procedure runs as one statement of the run: endStatement() on success,
    // failStatement() on error.
    m_transaction->beginStatement(RunTransaction::Write::MayRunLong);
    try {
        procedures.run(statement);
        m_transaction->endStatement();
    } catch (const DalError& error) {
        m_transaction->failStatement();
        throw EngineErrors::inCommand(error, line);
    }
    m_stop.stopTimer();
}

StatementHandle TMSQuery::prepareStatement(int start)
{
    if (m_insertTemplate) {
        // A kept template's statement is bound to this statement's literals and consumes the whole
        // text, so m_position jumps to its end.
        if (sqlite3_stmt* kept = m_connection.state().inserts->statementFor(m_insertTemplate->sql())) {
            m_insertTemplate->bind(kept);
            m_position = int(m_command->sql().size());
            return StatementHandle(kept, StatementHandle::Kind::Kept);
        }
    }
    const char* text = m_command->sql().constData();
    const char* tail = nullptr;
    sqlite3_stmt* statement = nullptr;
    // sqlite3_prepare_v3 prepares one statement and sets tail to where the next one begins. A
    // remainder of only whitespace or comments yields a null statement, and the caller then
    // returns false.
    if (sqlite3_prepare_v3(db(), text + start, int(m_command->sql().size()) - start, 0, &statement, &tail) != SQLITE_OK)
        throw statementError(start, sqlite3_error_offset(db()));
    m_position = int(tail - text);
    return StatementHandle(statement, StatementHandle::Kind::Owned);
}

bool TMSQuery::runStatement(int start)
{
    m_statementStart = start;
    startStatement();
    StatementHandle statement = prepareStatement(start);
    if (!statement)
        return false;
    // Statements that return rows are treated as reads. A writing INSERT, UPDATE, DELETE or
    // REPLACE also adds to the changed-row count.
    const bool returnsRows = sqlite3_column_count(statement.get()) > 0;
    const bool writes = !returnsRows && !sqlite3_stmt_readonly(statement.get());
    const bool changesRows = writes && isRowChange(statement.get());
    const std::vector<IdentityDefinition> identities = identitiesBetween(*m_command, start, m_position);
    IdentityColumns& identityColumns = *m_connection.state().identities;
    // From here on, a throw unwinds through the guard, which undoes this statement.
    StatementGuard guard(statement, identityColumns, *m_transaction);
    // A CREATE TABLE with IDENTITY columns is finished after it ran (the identity rows and
    // trigger): it runs under a savepoint, so that a failure there leaves no table behind.
    const RunTransaction::Write write = identities.empty() ? m_write : RunTransaction::Write::RowsInsert;
    try {
        // A read, or a write that may run long, first commits what earlier statements hold; a
        // short insert joins the held batch instead.
        if (!writes || write == RunTransaction::Write::MayRunLong)
            commitRun();
        if (writes) {
            m_transaction->beginStatement(write);
            // Identity work for an INSERT goes through prepareInsert() and finishInsert(); any
            // other write gets the beforeWrite() and afterWrite() bracket.
            if (m_insertTable.isEmpty())
                identityColumns.beforeWrite();
        }
        if (!identities.empty())
            identityColumns.prepareCreate(identities);
    } catch (const DalError& error) {
        throw EngineErrors::inCommand(error, m_command->lineAt(start));
    }
    // Interruption is held off only for a short insert on top of held work, since interrupting it
    // would roll that earlier work back too.
    m_stop.setHeld(writes && m_write != RunTransaction::Write::MayRunLong && m_transaction->holdsEarlierWork());
    const int rc = sqlite3_step(statement.get());
    m_stop.setHeld(false);
    // An offset in a template's text is not one in the user's.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw statementError(start, statement.isKept() ? -1 : sqlite3_error_offset(db()));
    // The time-out covers only this first step; rows read later through next() are not timed.
    m_stop.stopTimer();
    if (returnsRows) {
        // A result set keeps the statement open, and the guard is kept so nothing is undone while
        // its rows are read.
        guard.keep();
        m_statement = std::move(statement);
        m_hasRow = rc == SQLITE_ROW;
        describeColumns();
        return true;
    }
    statement.release();
    if (changesRows)
        m_commandRowsChanged = std::max(0, m_commandRowsChanged) + sqlite3_changes(db());
    try {
        if (!identities.empty())
            identityColumns.finishCreate(identities);
        if (writes && m_insertDraws)
            identityColumns.settleLastIdentity();
        if (writes && !m_insertTable.isEmpty())
            identityColumns.finishInsert(m_insertTable);
        else if (writes)
            identityColumns.afterWrite();
        // Row versions are filled after every statement that returned no rows.
        identityColumns.rowVersions().fill();
        m_transaction->endStatement();
    } catch (const DalError& error) {
        throw EngineErrors::inCommand(error, m_command->lineAt(start));
    }
    guard.keep();
    return false;
}

void TMSQuery::finishStatement()
{
    // A command that changed no rows records nothing, so m_rowsChanged holds one count per command
    // that changed rows.
    if (m_commandRowsChanged >= 0)
        m_rowsChanged.push_back(m_commandRowsChanged);
    m_commandRowsChanged = -1;
    m_command.reset();
}

EngineError TMSQuery::statementError(int start, int errorOffset) const
{
    // errorOffset counts from start; -1 (no offset, or a kept template) places the error at the
    // statement's first line.
    const int line = m_command->lineAt(errorOffset >= 0 ? start + errorOffset : start);
    // A time-out is reported before a cancel when both are set. An interrupt with neither flag set
    // falls through to SQLite's own error.
    if ((sqlite3_errcode(db()) == SQLITE_INTERRUPT) || m_stop.cancelled() || m_stop.timedOut()) {
        if (m_stop.timedOut())
            return EngineErrors::timedOut(m_commandTimeout, line);
        if (m_stop.cancelled())
            return EngineErrors::cancelled(line);
    }
    return EngineErrors::fromConnection(db(), line);
}

void TMSQuery::startStatement()
{
    // Each statement gets a fresh time-out, and the connection's statementTime is reset.
    m_stop.startTimer(m_commandTimeout);
    m_connection.state().statementTime.reset();
}

int TMSQuery::progress(void* stop)
{
    // SQLite calls this from inside sqlite3_step(); a non-zero return interrupts the statement.
    return static_cast<StopSignal*>(stop)->stopRequested() ? 1 : 0;
}

void TMSQuery::breakExec()
{
    // Called from another thread, it touches only atomic flags, and does nothing while no command
    // is running.
    if (!m_executing.load())
        return;
    m_stop.cancel();
}

// For each result column the name, base column and type are described. With no declared type, the
// command's result type is used. If that maps to no field kind, the first row's value decides, or,
// with no row, a one-character wide string sized by values.
void TMSQuery::describeColumns()
{
    const int count = sqlite3_column_count(m_statement.get());
    IdentityColumns& identities = *m_connection.state().identities;
    QSet<QString> names;
    int spellingFrom = m_statementStart;
    for (int i = 0; i < count; ++i) {
        FieldDef field;
        ColumnDescription description;
        description.columnName = m_command->userSpelling(utf8OrEmpty(sqlite3_column_name(m_statement.get(), i)), spellingFrom);
        description.baseTable = utf8OrEmpty(sqlite3_column_table_name(m_statement.get(), i));
        description.baseColumn = utf8OrEmpty(sqlite3_column_origin_name(m_statement.get(), i));
        description.catalogName = utf8OrEmpty(sqlite3_column_database_name(m_statement.get(), i));
        description.declaredType = utf8OrEmpty(sqlite3_column_decltype(m_statement.get(), i));
        if (description.declaredType.isEmpty())
            description.declaredType = m_command->resultType(i);
        if (!FieldKinds::fromDeclaredType(description.declaredType, field, description)) {
            if (m_hasRow) {
                FieldKinds::fromValue(SqliteValue::view(sqlite3_column_value(m_statement.get(), i)), field, description);
            } else {
                field.dataType = DataType::WideString;
                field.size = 1;
                field.sizedByValues = true;
                description.isUnicode = true;
            }
        }
        // Only columns of a table in the main database can be marked as identity columns.
        if (description.catalogName == QLatin1String("main") && !description.baseTable.isEmpty())
            field.autoIncrement = identities.isIdentity(description.baseTable, description.baseColumn);
        field.name = description.columnName;
        // Duplicate names get suffixes, compared without case: a, a, a become a, a_1, a_2.
        for (int suffix = 1; names.contains(field.name.toLower()); ++suffix)
            field.name = description.columnName + QLatin1Char('_') + QString::number(suffix);
        names.insert(field.name.toLower());
        m_fields.push_back(field);
        m_descriptions.push_back(description);
    }
}

void TMSQuery::next()
{
    if (!m_hasRow)
        return;
    const int rc = sqlite3_step(m_statement.get());
    if (rc == SQLITE_ROW)
        return;
    m_hasRow = false;
    if (rc != SQLITE_DONE) {
        // On a step error the command is finished before the error is thrown, so no statement
        // stays open.
        const EngineError error = statementError(m_statementStart, -1);
        finishCommand();
        throw error;
    }
}

bool TMSQuery::isNull(int field) const
{
    // Without a current row, every field reads as null.
    return !m_hasRow || sqlite3_column_type(m_statement.get(), field) == SQLITE_NULL;
}

QVariant TMSQuery::value(int field) const
{
    if (!m_hasRow)
        return {};
    return SqliteValue::read(m_fields[std::size_t(field)], sqlite3_column_value(m_statement.get(), field));
}

qint64 TMSQuery::asInteger(int field) const
{
    return m_hasRow ? sqlite3_column_int64(m_statement.get(), field) : 0;
}

double TMSQuery::asFloat(int field) const
{
    return m_hasRow ? sqlite3_column_double(m_statement.get(), field) : 0.0;
}

QByteArray TMSQuery::asBytes(int field) const
{
    if (!m_hasRow || sqlite3_column_type(m_statement.get(), field) == SQLITE_NULL)
        return {};
    // A blob is read as a blob and any other type through SQLite's text conversion.
    // sqlite3_column_bytes is called afterwards, so the length matches that form.
    const void* data = sqlite3_column_type(m_statement.get(), field) == SQLITE_BLOB ? sqlite3_column_blob(m_statement.get(), field)
                                                                               : sqlite3_column_text(m_statement.get(), field);
    return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(m_statement.get(), field));
}

int TMSQuery::dataSize(int field) const
{
    return m_hasRow ? sqlite3_column_bytes(m_statement.get(), field) : 0;
}

void TMSQuery::rawRow(std::span<Value> values) const
{
    if (!m_hasRow) {
        // With no current row, every slot is reset to an empty Value.
        std::fill(values.begin(), values.end(), Value());
        return;
    }
    sqlite3_stmt* statement = m_statement.get();
    for (std::size_t field = 0; field < values.size(); ++field)
        values[field] = SqliteValue::view(sqlite3_column_value(statement, int(field)));
}

QByteArray TMSQuery::engineText(int field) const
{
    if (!m_hasRow)
        return {};
    // The field is read as text as SQLite converts it, and the length comes from the same
    // conversion.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement.get(), field));
    return QByteArray(text, sqlite3_column_bytes(m_statement.get(), field));
}

} // namespace dal
