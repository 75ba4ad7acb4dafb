#pragma once

#include "dialect/PlainInsert.h"

#include <QByteArray>

#include <vector>

struct sqlite3_stmt;

namespace dal {

// A plain INSERT (PlainInsert) as SQL with a parameter in place of each
// literal, and the literals' values. The INSERT statements of a script that
// differ in their values only share one such SQL text, and so one prepared
// statement, which SQLite compiles (with the table's triggers, constraints and
// indexes) once.
//
// Each value is bound as SQLite reads the literal: an integer as a 64-bit
// integer, a string as its text, NULL as null; a number SQLite reads as a real
// stands as CAST(? AS REAL) of its digits, which SQLite turns into a real with
// the routine that reads such a literal. The column's affinity then applies
// to each value as it would to the literal.
class InsertTemplate
{
public:
    // statement: the INSERT's text, which must outlive the template and every
    // step of a statement bound by it.
    InsertTemplate(const QByteArray& statement, const std::vector<InsertLiteral>& literals);

    const QByteArray& sql() const { return m_sql; }
    // Binds the values to a statement prepared from sql().
    void bind(sqlite3_stmt* prepared);

private:
    QByteArray m_statement;
    std::vector<InsertLiteral> m_literals;
    QByteArray m_sql;
    // The strings with doubled quotes, undone, for as long as they are bound.
    std::vector<QByteArray> m_unquoted;
};

} // namespace dal
