/*
 * Replaces each literal of a plain INSERT with a parameter once, and binds the literals' values to
 * a statement prepared from that text each time it is used.
 */
#include "sqlite/InsertTemplate.h"

#include <sqlite3.h>

namespace dal {

namespace {

using Kind = InsertLiteral::Kind;

} // namespace

InsertTemplate::InsertTemplate(const QByteArray& statement, const std::vector<InsertLiteral>& literals)
    : m_statement(statement)
    , m_literals(literals)
{
    m_sql.reserve(statement.size());
    // Literals must come in text order without overlapping. For INSERT INTO t VALUES (1, 'a'),
    // literals at bytes 22–23 and 25–28 give INSERT INTO t VALUES (?, ?).
    int copiedUpTo = 0;
    for (const InsertLiteral& literal : m_literals) {
        m_sql.append(statement.constData() + copiedUpTo, literal.start - copiedUpTo);
        m_sql.append(literal.kind == Kind::Real ? "CAST(? AS REAL)" : "?");
        copiedUpTo = literal.end;
    }
    m_sql.append(statement.constData() + copiedUpTo, statement.size() - copiedUpTo);
}

void InsertTemplate::bind(sqlite3_stmt* prepared)
{
    // Parameters count from 1 in literal order, matching the ? of sql(). Strings undone by an
    // earlier call are dropped here.
    m_unquoted.clear();
    const char* bytes = m_statement.constData();
    int parameter = 0;
    for (const InsertLiteral& literal : m_literals) {
        ++parameter;
        switch (literal.kind) {
        case Kind::Integer:
            sqlite3_bind_int64(prepared, parameter, QByteArrayView(bytes + literal.start, literal.end - literal.start).toLongLong());
            break;
        case Kind::Real:
            sqlite3_bind_text(prepared, parameter, bytes + literal.start, literal.end - literal.start, SQLITE_STATIC);
            break;
        case Kind::Null:
            sqlite3_bind_null(prepared, parameter);
            break;
        case Kind::Text: {
            // The surrounding quotes are dropped; the bytes are bound in place unless a doubled
            // quote needs undoing, as 'it''s' is bound as it's.
            const QByteArrayView inner(bytes + literal.start + 1, literal.end - literal.start - 2);
            if (!inner.contains('\'')) {
                sqlite3_bind_text(prepared, parameter, inner.data(), int(inner.size()), SQLITE_STATIC);
                break;
            }
            m_unquoted.push_back(inner.toByteArray().replace("''", "'"));
            sqlite3_bind_text(prepared, parameter, m_unquoted.back().constData(), int(m_unquoted.back().size()), SQLITE_STATIC);
            break;
        }
        }
    }
}

} // namespace dal
