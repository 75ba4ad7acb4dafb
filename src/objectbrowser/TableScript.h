#pragma once

#include "objectbrowser/IndexList.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

// One row of the columns catalogue view, as far as a CREATE TABLE statement needs it.
struct CatalogueColumnRow
{
    QString name;
    bool nullable = true;
    QString dataType;
    QVariant characterLength; // null where the type has no length
    QVariant precision;
    QVariant scale;
    std::optional<QString> defaultText;
    std::optional<qint64> identitySeed;
    qint64 identityIncrement = 1;
};

// One key column of a foreign key of the table, in key order: the rows of the referential
// constraints catalogue view beside the key column usage of both its constraints.
struct CatalogueForeignKeyRow
{
    QString name;
    QString column;
    QString referencedTable;
    QString referencedColumn; // empty: the referenced table's primary key
    QString updateRule;
    QString deleteRule;
};

// One row of the CHECK constraints catalogue view.
struct CatalogueCheckRow
{
    QString name;
    QString clause;
};

// What the catalogue says of one table.
struct CatalogueTable
{
    QString name;
    std::vector<CatalogueColumnRow> columns;
    std::vector<CatalogueIndexRow> indexes;
    std::vector<CatalogueForeignKeyRow> foreignKeys;
    std::vector<CatalogueCheckRow> checks;
};

// The statements, in the Compact dialect, that create the table again with its columns,
// identity, defaults, primary key, foreign keys, CHECK constraints and indexes. Every name is
// quoted (see quotedSqlName).
QString createTableScript(const CatalogueTable& table);
