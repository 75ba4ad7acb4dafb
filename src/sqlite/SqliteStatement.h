#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace dal {

// A prepared statement owned for the duration of a scope, for the layer's own
// small queries (catalogue, identity table). The text must hold exactly one
// statement: one that carries more (text a script slipped into the layer's own
// SQL) is refused. Failures raise EngineError (a DalError) with the engine's code and message.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3* db, const QByteArray& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Binds text, an integer, bytes (QByteArray, as a blob) or null (invalid
    // QVariant) to parameter index (from 1).
    void bind(int index, const QVariant& value);
    // Steps once; true when a row is current.
    bool step();
    // Back to before the first step, for another run with new bindings.
    void reset();
    // Column of the current row as text (empty for null), integer or QVariant.
    QString text(int column) const;
    qint64 integer(int column) const;
    bool isNull(int column) const;

    // Runs sql to completion (no result rows expected).
    static void run(sqlite3* db, const QByteArray& sql);

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace dal
