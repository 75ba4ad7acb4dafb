/*
 * Caches two sets of rules: for each table, its declared columns with their stored-value rules,
 * and for each INSERT template, the rules of the columns it fills. The template rules let
 * keepLiterals() check a template's literals before the template is kept. Each literal is matched
 * by position to one column's rule, and the rule list repeats for every row of a multi-row VALUES
 * list. Each cache is emptied whole when it reaches the kept limit, and forget() empties both when
 * the schema may have changed.
 */
#include "sqlite/StoredValueRules.h"

#include "sqlite/CompactStatement.h"
#include "sqlite/SqliteStatement.h"

#include <algorithm>

namespace dal {

const std::vector<StoredColumn>& StoredValueRules::columnsOf(const QString& table)
{
    // Table names match without regard to case, so the key is lower-cased.
    const QString key = table.toLower();
    auto found = m_tables.constFind(key);
    if (found != m_tables.constEnd())
        return *found;
    // Instead of evicting one entry, the whole cache is dropped once it reaches the limit.
    if (m_tables.size() >= kept)
        m_tables.clear();
    // Columns come in declaration order (cid), which is the order an INSERT without a column list
    // fills them.
    SqliteStatement info(m_db, "SELECT name, type FROM pragma_table_info(?1, 'main') ORDER BY cid");
    info.bind(1, table);
    std::vector<StoredColumn> columns;
    while (info.step()) {
        const QString declared = info.text(1);
        columns.push_back({info.text(0), declared, StoredValueRule::of(declared)});
    }
    // A table with no columns found yields an empty list, and that list is cached too.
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
    // An empty list means no column converts its values, so every literal may stay as written.
    if (rules.empty())
        return true;
    const std::vector<PlainInsert::Literal>& literals = insert.literals;
    // Literals must fill whole rows. With 3 rules, 6 literals make two rows; 7 cannot be matched,
    // so the template is refused.
    if (literals.size() % rules.size() != 0)
        return false;
    for (std::size_t i = 0; i < literals.size(); ++i) {
        const PlainInsert::Literal& literal = literals[i];
        // Literal i is checked against rule i % rules.size(). For example, literal 4 of a
        // three-column insert gets rule 1, the second column of the second row.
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
    // Without a column list, the rules follow the table's columns in order.
    if (names.empty()) {
        for (const StoredColumn& column : columnsOf(table))
            rules.push_back(column.rule);
    }
    for (const QString& name : names) {
        const StoredColumn* column = columnOf(table, name);
        // A named column that the table does not have gets a default rule.
        rules.push_back(column ? column->rule : StoredValueRule());
    }
    // When no rule converts, the list is cleared, so keepLiterals() skips the per-literal check.
    if (std::none_of(rules.begin(), rules.end(), [](const StoredValueRule& rule) { return rule.converts(); }))
        rules.clear();
    return rules;
}

} // namespace dal
