#pragma once

#include "dal/PlainInsert.h"
#include "dal/StoredValueRule.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

struct sqlite3;

namespace dal {

class CompactStatement;

// Tells whether a plain INSERT stores its literals as written, or needs the
// conversion to its columns' types that the layer's translation adds (an integer
// column given 2.5, numeric(10, 2) given 7.335, tinyint given 300). The rules of
// the columns are kept per INSERT template, until the schema may have changed.
class StoredValueRules
{
public:
    explicit StoredValueRules(sqlite3* db) : m_db(db) {}

    // insert: the parse of text, a plain INSERT whose template is templateSql.
    bool keepLiterals(const QByteArray& templateSql, const CompactStatement& insert, const QByteArray& text);
    // The schema may have changed: the rules are read again.
    void forget() { m_rules.clear(); }

private:
    // The rules of the columns the values go to, in order; empty when no column converts.
    std::vector<StoredValueRule> read(const QString& table, const std::vector<QString>& columns) const;

    static constexpr qsizetype kept = 64;
    sqlite3* m_db;
    QHash<QByteArray, std::vector<StoredValueRule>> m_rules;
};

} // namespace dal
