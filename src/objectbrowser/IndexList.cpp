/*
 * Turns catalogue rows into one entry per index: adjacent rows with the same index name join one
 * entry, each adding its column to the comma-separated keys, with "(-)" marking descending; e.g.
 * rows (a, 1) and (b, 2) give "a, b(-)".
 */
#include "objectbrowser/IndexList.h"

namespace {

constexpr int ascending = 1;
constexpr int descending = 2;

QString descriptionOf(const CatalogueIndexRow& row)
{
    QString description = row.unique ? QStringLiteral("unique, ") : QStringLiteral("non-unique, ");
    if (row.primaryKey)
        description += QStringLiteral("primary key, ");
    // Removes the trailing ", " that the first part always leaves.
    description.chop(2);
    return description;
}

} // namespace

std::vector<IndexListEntry> indexList(const std::vector<CatalogueIndexRow>& rows)
{
    std::vector<IndexListEntry> entries;
    for (const CatalogueIndexRow& row : rows) {
        if (entries.empty() || entries.back().name != row.indexName)
            entries.push_back({row.indexName, descriptionOf(row), QString()});
        QString& keys = entries.back().keys;
        if (row.collation == ascending)
            keys += row.column + QStringLiteral(", ");
        else if (row.collation == descending)
            keys += row.column + QStringLiteral("(-), ");
    }
    for (IndexListEntry& entry : entries)
        entry.keys.chop(2);
    return entries;
}
