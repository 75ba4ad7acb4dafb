#include "sqlite/TMSQuery.h"

#include "sqlite/CommandText.h"
#include "sqlite/CompactProcedures.h"
#include "sqlite/CompactStatement.h"
#include "sqlite/ConnectionState.h"
#include "sqlite/EngineErrors.h"
#include "sqlite/FieldKinds.h"
#include "sqlite/FieldValues.h"
#include "sqlite/RunTransaction.h"
#include "sqlite/SqliteStatement.h"
#include "sqlite/TMSCompactConnection.h"
#include "engine/ValueText.h"

#include <sqlite3.h>

#include <QScopeGuard>
#include <QSet>

namespace dal {

namespace {

constexpr int progressInterval = 1000; // virtual machine steps between checks for cancel and time-out

const QString noResultSetMessage = QStringLiteral("Query must return exactly one result set - use Execute");

// INSERT's column list of the layer: names quoted, after the table name.
QByteArray columnList(const std::vector<QString>& columns)
{
    QByteArray list = " (";
    for (const QString& column : columns)
        list += (list.size() > 2 ? ", " : "") + SqliteStatement::quoteName(column);
    return list + ")";
}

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
    return text ? QString::fromUtf8(text) : QString();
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
    close();
    if (!db())
        throw EngineErrors::make(SQLITE_MISUSE, QStringLiteral("The connection is not open."));
    m_connection.requireSameFile();
    m_text = m_sql.toUtf8();
    m_splitter.emplace(m_text);
    m_lastLine = 0;
    m_transaction = std::make_unique<RunTransaction>(db());
    m_rowsAffected = 0;
    m_cancelRequested = false;
    m_timedOut = false;
    m_executing = true;
    m_connection.state().executingQuery = this;
    sqlite3_progress_handler(db(), progressInterval, &TMSQuery::progress, this);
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
    if (!isActive())
        throw DalError(noResultSetMessage);
}

bool TMSQuery::nextResultSet()
{
    if (!m_command)
        return false;
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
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
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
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
    m_timing = false;
    if (m_connection.isOpen() && m_connection.state().executingQuery == this) {
        sqlite3_progress_handler(db(), 0, nullptr, nullptr);
        m_connection.state().executingQuery = nullptr;
    }
    m_executing = false;
}

void TMSQuery::runUntilResultSet()
{
    while (true) {
        if (m_command) {
            const int start = m_command->nextTokenAt(m_position);
            if (start < m_command->sql().size()) {
                if (m_cancelRequested)
                    throw EngineErrors::cancelled(m_command->lineAt(start));
                if (runStatement(start))
                    return;
                continue;
            }
            m_command.reset();
        }
        // What a statement wrote went to the file it ran on: not there, it did not succeed.
        // Work the run's own transaction still holds reaches the file at its commit, which
        // is checked the same way.
        if (!m_transaction->holdsEarlierWork())
            m_connection.requireSameFile(m_lastLine);
        StatementSplitter::Statement statement;
        if (!m_splitter->next(statement)) {
            try {
                m_transaction->commit();
            } catch (const DalError& error) {
                throw EngineErrors::inCommand(error, m_lastLine);
            }
            m_connection.requireSameFile(m_lastLine);
            finishCommand();
            return;
        }
        m_lastLine = statement.line;
        if (m_cancelRequested)
            throw EngineErrors::cancelled(statement.line);
        startStatement(statement);
    }
}

void TMSQuery::startStatement(const StatementSplitter::Statement& statement)
{
    if (statement.unterminatedAt >= 0) {
        throw EngineErrors::make(SQLITE_ERROR, QStringLiteral("Unclosed quotation mark, bracket or comment."),
                                 statement.unterminatedLine);
    }
    // The statement's bytes stay in m_text, which outlives the statement's CommandText.
    QByteArray text = QByteArray::fromRawData(m_text.constData() + statement.start, statement.end - statement.start);
    m_insertTable.clear();
    m_insertTemplate.reset();
    m_insertDraws = false;
    m_write = RunTransaction::Write::MayRunLong;
    m_schemaSeen = m_schemaSeen && m_transaction->holdsEarlierWork();
    try {
        const CompactStatement parsed = CompactStatement::parse(text);
        // A plain INSERT runs as its template unless the layer adds to its text.
        bool asTemplate = parsed.verbatim;
        if (parsed.form != CompactStatement::Form::Insert) {
            m_schemaSeen = false;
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
            if (parsed.valuesOnly)
                m_write = parsed.singleRow && !workAfter ? RunTransaction::Write::SingleRowInsert : RunTransaction::Write::RowsInsert;
            break;
        }
        case CompactStatement::Form::BeginTransaction:
        case CompactStatement::Form::CommitTransaction:
        case CompactStatement::Form::RollbackTransaction:
            m_transaction->commit();
            text = parsed.clause;
            break;
        default:
            runProcedure(parsed, statement.line);
            return;
        }
        if (asTemplate) {
            m_insertTemplate.emplace(text, parsed.literals);
            if (!m_connection.state().storedValues->keepLiterals(m_insertTemplate->sql(), parsed, text))
                m_insertTemplate.reset();
        }
        if (m_insertTemplate) {
            m_command.emplace(text, statement.line, CommandText::Verbatim());
        } else {
            m_command.emplace(text, statement.line, db(), m_connection.state().storedValues.get());
        }
    } catch (const DalError& error) {
        throw EngineErrors::inCommand(error, statement.line);
    }
    m_position = 0;
}

void TMSQuery::runProcedure(const CompactStatement& statement, int line)
{
    startTimer();
    IdentityColumns& identities = *m_connection.state().identities;
    const IdentityColumns::Snapshot identityBefore = identities.snapshot();
    const auto restoreIdentity = qScopeGuard([&] { identities.restore(identityBefore); });
    CompactProcedures procedures(db(), identities);
    if (procedures.needsOwnTransaction(statement)) {
        m_transaction->commit();
        if (m_transaction->inUserTransaction())
            throw EngineErrors::make(SQLITE_ERROR, procedures.describe(statement)
                                         + QStringLiteral(" cannot run inside a transaction the script began."), line);
        try {
            procedures.run(statement);
        } catch (const DalError& error) {
            throw EngineErrors::inCommand(error, line);
        }
        m_timing = false;
        return;
    }
    m_transaction->beginStatement(RunTransaction::Write::MayRunLong);
    try {
        procedures.run(statement);
        m_transaction->endStatement();
    } catch (const DalError& error) {
        m_transaction->failStatement();
        throw EngineErrors::inCommand(error, line);
    }
    m_timing = false;
}

bool TMSQuery::runStatement(int start)
{
    const char* text = m_command->sql().constData();
    const char* tail = nullptr;
    m_statementStart = start;
    startTimer();
    sqlite3_stmt* statement = m_insertTemplate ? m_connection.state().inserts->statementFor(m_insertTemplate->sql()) : nullptr;
    const bool kept = statement != nullptr;
    if (kept) {
        m_insertTemplate->bind(statement);
        m_position = int(m_command->sql().size());
    } else {
        if (sqlite3_prepare_v3(db(), text + start, int(m_command->sql().size()) - start, 0, &statement, &tail) != SQLITE_OK)
            throw statementError(start, sqlite3_error_offset(db()));
        m_position = int(tail - text);
    }
    if (!statement)
        return false;
    // A kept statement is only reset, for the next statement of its template.
    const auto release = [kept](sqlite3_stmt* done) { kept ? PreparedInserts::release(done) : void(sqlite3_finalize(done)); };
    const bool returnsRows = sqlite3_column_count(statement) > 0;
    const bool writes = !returnsRows && !sqlite3_stmt_readonly(statement);
    const std::vector<IdentityDefinition> identities = identitiesBetween(*m_command, start, m_position);
    IdentityColumns& identityColumns = *m_connection.state().identities;
    const IdentityColumns::Snapshot identityBefore = identityColumns.snapshot();
    try {
        if (writes) {
            // A CREATE TABLE with IDENTITY columns is finished after it ran (the
            // identity rows and trigger): it runs under a savepoint, so that a
            // failure there leaves no table behind.
            m_transaction->beginStatement(identities.empty() ? m_write : RunTransaction::Write::RowsInsert);
            if (m_insertTable.isEmpty())
                identityColumns.beforeWrite();
        } else {
            m_transaction->commit();
        }
        if (!identities.empty())
            identityColumns.prepareCreate(identities);
    } catch (const DalError& error) {
        release(statement);
        m_transaction->failStatement();
        throw EngineErrors::inCommand(error, m_command->lineAt(start));
    }
    m_holdInterrupt = writes && m_write != RunTransaction::Write::MayRunLong && m_transaction->holdsEarlierWork();
    const int rc = sqlite3_step(statement);
    m_holdInterrupt = false;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // An offset in a template's text is not one in the user's.
        const EngineError error = statementError(start, kept ? -1 : sqlite3_error_offset(db()));
        release(statement);
        identityColumns.restore(identityBefore);
        identityColumns.rowVersions().discard();
        m_transaction->failStatement();
        throw error;
    }
    m_timing = false;
    if (returnsRows) {
        m_statement = statement;
        m_hasRow = rc == SQLITE_ROW;
        describeColumns();
        return true;
    }
    release(statement);
    m_rowsAffected = sqlite3_changes(db());
    try {
        if (!identities.empty())
            identityColumns.finishCreate(identities);
        if (writes && m_insertDraws)
            identityColumns.settleLastIdentity();
        if (writes && !m_insertTable.isEmpty())
            identityColumns.finishInsert(m_insertTable);
        else if (writes)
            identityColumns.afterWrite();
        identityColumns.rowVersions().fill();
        m_transaction->endStatement();
    } catch (const DalError& error) {
        identityColumns.restore(identityBefore);
        identityColumns.rowVersions().discard();
        m_transaction->failStatement();
        throw EngineErrors::inCommand(error, m_command->lineAt(start));
    }
    return false;
}

EngineError TMSQuery::statementError(int start, int errorOffset) const
{
    const int line = m_command->lineAt(errorOffset >= 0 ? start + errorOffset : start);
    if ((sqlite3_errcode(db()) == SQLITE_INTERRUPT) || m_cancelRequested || m_timedOut) {
        if (m_timedOut)
            return EngineErrors::timedOut(m_commandTimeout, line);
        if (m_cancelRequested)
            return EngineErrors::cancelled(line);
    }
    return EngineErrors::fromConnection(db(), line);
}

void TMSQuery::startTimer()
{
    m_timing = m_commandTimeout > 0;
    if (m_timing)
        m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_commandTimeout);
}

int TMSQuery::progress(void* query)
{
    return static_cast<TMSQuery*>(query)->stopRequested() ? 1 : 0;
}

bool TMSQuery::stopRequested()
{
    if (m_holdInterrupt)
        return false;
    if (m_cancelRequested.load(std::memory_order_relaxed))
        return true;
    if (m_timing && std::chrono::steady_clock::now() >= m_deadline) {
        m_timedOut = true;
        return true;
    }
    return false;
}

void TMSQuery::breakExec()
{
    if (!m_executing.load())
        return;
    m_cancelRequested = true;
}

void TMSQuery::describeColumns()
{
    const int count = sqlite3_column_count(m_statement);
    IdentityColumns& identities = *m_connection.state().identities;
    QSet<QString> names;
    int spellingFrom = m_statementStart;
    for (int i = 0; i < count; ++i) {
        FieldDef field;
        ColumnDescription description;
        description.columnName = m_command->userSpelling(utf8OrEmpty(sqlite3_column_name(m_statement, i)), spellingFrom);
        description.baseTable = utf8OrEmpty(sqlite3_column_table_name(m_statement, i));
        description.baseColumn = utf8OrEmpty(sqlite3_column_origin_name(m_statement, i));
        description.catalogName = utf8OrEmpty(sqlite3_column_database_name(m_statement, i));
        description.declaredType = utf8OrEmpty(sqlite3_column_decltype(m_statement, i));
        if (description.declaredType.isEmpty())
            description.declaredType = m_command->resultType(i);
        if (!FieldKinds::fromDeclaredType(description.declaredType, field, description)) {
            if (m_hasRow) {
                FieldKinds::fromValue(sqlite3_column_value(m_statement, i), field, description);
            } else {
                field.dataType = DataType::WideString;
                field.size = 1;
                field.sizedByValues = true;
                description.isUnicode = true;
            }
        }
        if (description.catalogName == QLatin1String("main") && !description.baseTable.isEmpty())
            field.autoIncrement = identities.isIdentity(description.baseTable, description.baseColumn);
        field.name = description.columnName;
        for (int suffix = 1; names.contains(field.name.toLower()); ++suffix)
            field.name = description.columnName + QLatin1Char('_') + QString::number(suffix);
        names.insert(field.name.toLower());
        m_fields.push_back(field);
        m_descriptions.push_back(description);
    }
}

int TMSQuery::fieldIndex(const QString& name) const
{
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

void TMSQuery::next()
{
    if (!m_hasRow)
        return;
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return;
    m_hasRow = false;
    if (rc != SQLITE_DONE) {
        const EngineError error = statementError(m_statementStart, -1);
        finishCommand();
        throw error;
    }
}

bool TMSQuery::isNull(int field) const
{
    return !m_hasRow || sqlite3_column_type(m_statement, field) == SQLITE_NULL;
}

QVariant TMSQuery::value(int field) const
{
    if (!m_hasRow)
        return {};
    return FieldValues::read(m_fields[std::size_t(field)], sqlite3_column_value(m_statement, field));
}

qint64 TMSQuery::asInteger(int field) const
{
    return m_hasRow ? sqlite3_column_int64(m_statement, field) : 0;
}

double TMSQuery::asFloat(int field) const
{
    return m_hasRow ? sqlite3_column_double(m_statement, field) : 0.0;
}

QString TMSQuery::asString(int field) const
{
    return displayText(field);
}

QByteArray TMSQuery::asBytes(int field) const
{
    if (!m_hasRow || sqlite3_column_type(m_statement, field) == SQLITE_NULL)
        return {};
    const void* data = sqlite3_column_type(m_statement, field) == SQLITE_BLOB ? sqlite3_column_blob(m_statement, field)
                                                                               : sqlite3_column_text(m_statement, field);
    return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(m_statement, field));
}

int TMSQuery::dataSize(int field) const
{
    return m_hasRow ? sqlite3_column_bytes(m_statement, field) : 0;
}

QString TMSQuery::displayText(int field) const
{
    return ValueText::defaultText(m_fields[std::size_t(field)], value(field));
}

} // namespace dal
