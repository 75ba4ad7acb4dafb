/*
 * Decides whether the literals of a plain INSERT can be stored as written, using one rule per
 * column built from the declared types of the target table. Rules are cached by the statement's
 * template text, so repeated inserts of one shape read the schema once.
 */
#include "dal/StoredValueRules.h"

#include "dal/CompactStatement.h"
#include "dal/SqliteStatement.h"

#include <algorithm>

namespace dal {

bool StoredValueRules::keepLiterals(const QByteArray& templateSql, const CompactStatement& insert, const QByteArray& text)
{
    auto found = m_rules.constFind(templateSql);
    if (found == m_rules.constEnd()) {
        // The cache is emptied all at once when it holds kept templates, which bounds its size.
        if (m_rules.size() >= kept)
            m_rules.clear();
        found = m_rules.insert(templateSql, read(insert.table, insert.insertColumns(text)));
    }
    const std::vector<StoredValueRule>& rules = *found;
    // An empty list means that no column's rule converts, so every literal is kept.
    if (rules.empty())
        return true;
    const std::vector<PlainInsert::Literal>& literals = insert.literals;
    // A multi-row VALUES holds one literal per column per row, and literal i is checked by rule i
    // modulo the rule count: with 3 rules, literal 4 goes to rule 1, and 7 literals return false.
    if (literals.size() % rules.size() != 0)
        return false;
    for (std::size_t i = 0; i < literals.size(); ++i) {
        const PlainInsert::Literal& literal = literals[i];
        if (!rules[i % rules.size()].keepsLiteral(QByteArrayView(text).sliced(literal.start, literal.end - literal.start),
                                                  literal.kind))
            return false;
    }
    return true;
}

std::vector<StoredValueRule> StoredValueRules::read(const QString& table, const std::vector<QString>& columns) const
{
    SqliteStatement info(m_db, "SELECT name, type FROM pragma_table_info(?1, 'main') ORDER BY cid");
    info.bind(1, table);
    QHash<QString, QString> declared;
    std::vector<QString> order;
    while (info.step()) {
        // Names are lowercased for the lookup, so the INSERT's column names match without regard
        // to case.
        declared.insert(info.text(0).toLower(), info.text(1));
        order.push_back(info.text(0));
    }
    std::vector<StoredValueRule> rules;
    // An INSERT without a column list covers all the table's columns in cid order.
    for (const QString& column : columns.empty() ? order : columns)
        rules.push_back(StoredValueRule::of(declared.value(column.toLower())));
    if (std::none_of(rules.begin(), rules.end(), [](const StoredValueRule& rule) { return rule.converts(); }))
        rules.clear();
    return rules;
}

} // namespace dal
