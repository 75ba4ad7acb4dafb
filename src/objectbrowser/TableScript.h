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

// The statements, in the Compact dialect, that create the table again with its columns,
// identity, defaults, primary key and indexes. Every name is quoted (see quotedSqlName).
QString createTableScript(const QString& table, const std::vector<CatalogueColumnRow>& columns,
                          const std::vector<CatalogueIndexRow>& indexes);
