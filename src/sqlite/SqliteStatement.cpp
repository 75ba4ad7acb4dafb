/*
 * Wraps one sqlite3_stmt for the layer's own queries: the constructor prepares and checks the
 * text, bind() and step() run it, and the column readers read the current row. Every engine
 * failure is thrown as EngineErrors::fromConnection(). run() is the one path that accepts several
 * statements at once.
 */
#include "sqlite/SqliteStatement.h"

#include "engine/DalError.h"
#include "sqlite/EngineErrors.h"

#include <sqlite3.h>

namespace dal {

namespace {

[[noreturn]] void fail(sqlite3* db)
{
    throw EngineErrors::fromConnection(db, 0);
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3* db, const QByteArray& sql)
    : m_db(db)
{
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_statement, &tail) != SQLITE_OK)
        fail(db);
    // Only whitespace may follow the first statement; anything else, including a trailing comment,
    // is refused.
    if (tail && !QByteArrayView(tail, sql.constData() + sql.size() - tail).trimmed().isEmpty()) {
        sqlite3_finalize(m_statement);
        throw DalError(QStringLiteral("The layer's statement holds more than one statement."));
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

void SqliteStatement::bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    if (!value.isValid()) {
        rc = sqlite3_bind_null(m_statement, index);
    } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
        rc = sqlite3_bind_int64(m_statement, index, value.toLongLong());
    } else if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the data, since bytes and utf8 are destroyed at the
        // end of the branch.
        rc = sqlite3_bind_blob(m_statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    } else {
        const QByteArray utf8 = value.toString().toUtf8();
        rc = sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        fail(m_db);
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail(m_db);
    return false;
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_statement);
}

QString SqliteStatement::text(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    // A null value reads as a null QString; the byte count bounds the conversion.
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column)) : QString();
}

qint64 SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

void SqliteStatement::run(sqlite3* db, const QByteArray& sql)
{
    // sqlite3_exec runs every statement in sql, which the constructor would refuse.
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db);
}

} // namespace dal
