/*
 * Caches, per table and per INSERT template, the StoredValueRule of each column a value goes to,
 * and checks a parsed INSERT's literals against them. columnsOf reads the schema once per
 * lower-cased table name; keepLiterals builds a template's rules once and gives each literal the
 * rule of its column. A cache is emptied whole once it holds 64 entries, and forget empties both.
 */
#include "dialect/StoredValueRules.h"

#include "dialect/CompactStatement.h"
#include "dialect/TableSchema.h"

#include <algorithm>

namespace dal {

const std::vector<StoredColumn>& StoredValueRules::columnsOf(const QString& table)
{
    const QString key = table.toLower();
    auto found = m_tables.constFind(key);
    if (found != m_tables.constEnd())
        return *found;
    if (m_tables.size() >= kept)
        m_tables.clear();
    std::vector<StoredColumn> columns;
    for (const TableSchema::Column& column : m_schema.columnsOf(table))
        columns.push_back({column.name, column.declared, StoredValueRule::of(column.declared)});
    return *m_tables.insert(key, std::move(columns));
}

bool StoredValueRules::keepLiterals(const QByteArray& templateSql, const CompactStatement& insert, const QByteArray& text)
{
    auto found = m_templates.constFind(templateSql);
    if (found == m_templates.constEnd()) {
        if (m_templates.size() >= kept)
            m_templates.clear();
        found = m_templates.insert(templateSql, rulesFor(insert.table, insert.insertColumns(text)));
    }
    const std::vector<StoredValueRule>& rules = *found;
    // No column converts, so every literal is stored as written.
    if (rules.empty())
        return true;
    const std::vector<InsertLiteral>& literals = insert.literals;
    // A multi-row INSERT lists its literals row after row, so their count must be a multiple of
    // the column count; with 3 rules, 6 literals are two rows and literal 4 takes rule 4 % 3 = 1.
    if (literals.size() % rules.size() != 0)
        return false;
    for (std::size_t i = 0; i < literals.size(); ++i) {
        const InsertLiteral& literal = literals[i];
        if (!rules[i % rules.size()].keepsLiteral(QByteArrayView(text).sliced(literal.start, literal.end - literal.start),
                                                  literal.kind))
            return false;
    }
    return true;
}

void StoredValueRules::forget()
{
    m_tables.clear();
    m_templates.clear();
}

const StoredColumn* StoredValueRules::columnOf(const QString& table, const QString& name)
{
    const std::vector<StoredColumn>& columns = columnsOf(table);
    const auto column = std::find_if(columns.begin(), columns.end(), [&](const StoredColumn& candidate) {
        return candidate.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    return column == columns.end() ? nullptr : &*column;
}

std::vector<StoredValueRule> StoredValueRules::rulesFor(const QString& table, const std::vector<QString>& names)
{
    std::vector<StoredValueRule> rules;
    // Without a column list the values go to every column of the table in its order.
    if (names.empty()) {
        for (const StoredColumn& column : columnsOf(table))
            rules.push_back(column.rule);
    }
    for (const QString& name : names) {
        const StoredColumn* column = columnOf(table, name);
        // A name the table lacks gets an AsIs rule, which keeps any literal.
        rules.push_back(column ? column->rule : StoredValueRule());
    }
    if (std::none_of(rules.begin(), rules.end(), [](const StoredValueRule& rule) { return rule.converts(); }))
        rules.clear();
    return rules;
}

} // namespace dal
