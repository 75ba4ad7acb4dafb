#pragma once

#include "dialect/InsertLiteral.h"
#include "dialect/StoredValueRule.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

namespace dal {

class CompactStatement;
class TableSchema;

// A column of a table, with what it does to a value stored into it.
struct StoredColumn
{
    QString name;
    QString declared;
    StoredValueRule rule;
};

// The columns that INSERT and UPDATE statements store into, read once per table and kept
// until the schema may have changed (forget), and whether a plain INSERT stores its literals
// as written or needs the conversion to its columns' types that the layer's translation adds
// (an integer column given 2.5, numeric(10, 2) given 7.335, tinyint given 300).
class StoredValueRules
{
public:
    explicit StoredValueRules(TableSchema& schema) : m_schema(schema) {}

    // The columns of a table of the main schema in their order; empty when there is none.
    const std::vector<StoredColumn>& columnsOf(const QString& table);
    // A column of the table by its name in any case; nullptr when there is none.
    const StoredColumn* columnOf(const QString& table, const QString& name);
    // insert: the parse of text, a plain INSERT whose template is templateSql.
    bool keepLiterals(const QByteArray& templateSql, const CompactStatement& insert, const QByteArray& text);
    // The schema may have changed: tables are read again.
    void forget();

private:
    // The rules of the columns the values go to, in order; empty when no column converts.
    std::vector<StoredValueRule> rulesFor(const QString& table, const std::vector<QString>& names);

    static constexpr qsizetype kept = 64;
    TableSchema& m_schema;
    QHash<QString, std::vector<StoredColumn>> m_tables;            // by lower-case name
    QHash<QByteArray, std::vector<StoredValueRule>> m_templates;   // by template SQL
};

} // namespace dal
