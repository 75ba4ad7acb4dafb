#pragma once

#include <QString>

#include <vector>

// The rows of the indexes catalogue view for one table, in index name and key order.
struct CatalogueIndexRow
{
    QString indexName;
    bool primaryKey = false;
    bool unique = false;
    QString column;
    int collation = 0; // 1 ascending, 2 descending; any other value names no key column
};

// One line of the object browser's index list.
struct IndexListEntry
{
    QString name;
    QString description; // "unique" or "non-unique", and ", primary key" for the primary key
    QString keys;        // key columns in order, ", " between them, "(-)" after a descending one
};

// Folds the catalogue rows into one entry per index: a new entry starts whenever the index
// name changes.
std::vector<IndexListEntry> indexList(const std::vector<CatalogueIndexRow>& rows);
