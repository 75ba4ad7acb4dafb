/*
 * Builds a CREATE TABLE script from catalogue rows. Column definitions come first, then the
 * primary key, foreign key and CHECK constraints inside the statement. Every other index follows
 * as its own CREATE INDEX statement. Index rows are folded by runs of the same name, and so are
 * foreign key rows, so both inputs must arrive grouped by name in key order. Every line ends with
 * CR LF.
 */
#include "objectbrowser/TableScript.h"

#include "core/SqlName.h"

#include <QStringList>

#include <algorithm>

namespace {

QString typeText(const CatalogueColumnRow& column)
{
    // The type name is lowercased before it is compared, so the catalogue's case does not matter.
    static const QStringList sizedTypes{QStringLiteral("nvarchar"), QStringLiteral("nchar"),
                                        QStringLiteral("varchar"),  QStringLiteral("char"),
                                        QStringLiteral("varbinary"), QStringLiteral("binary")};
    const QString type = column.dataType.toLower();
    // A null length leaves the bare type; nvarchar with length 50 gives nvarchar(50).
    if (sizedTypes.contains(type) && !column.characterLength.isNull())
        return QStringLiteral("%1(%2)").arg(type, column.characterLength.toString());
    // numeric with precision 18 and scale 2 gives numeric(18, 2); only a null precision drops the
    // arguments.
    if ((type == QLatin1String("numeric") || type == QLatin1String("decimal")) && !column.precision.isNull())
        return QStringLiteral("%1(%2, %3)").arg(type, column.precision.toString(), column.scale.toString());
    return type;
}

QString columnDefinition(const CatalogueColumnRow& column)
{
    QString definition = quotedSqlName(column.name) + QLatin1Char(' ') + typeText(column);
    // A seed of 1 with an increment of 1 gives IDENTITY(1, 1).
    if (column.identitySeed)
        definition += QStringLiteral(" IDENTITY(%1, %2)").arg(*column.identitySeed).arg(column.identityIncrement);
    definition += column.nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
    // The default text goes between parentheses exactly as the catalogue gives it.
    if (column.defaultText)
        definition += QStringLiteral(" DEFAULT (%1)").arg(*column.defaultText);
    return definition;
}

// One index with its key columns already quoted, each descending one followed by DESC.
struct IndexShape
{
    QString name;
    bool primaryKey = false;
    bool unique = false;
    QStringList keys;
};

std::vector<IndexShape> indexShapes(const std::vector<CatalogueIndexRow>& rows)
{
    std::vector<IndexShape> shapes;
    for (const CatalogueIndexRow& row : rows) {
        // A new shape starts at each change of name, so the primary key and unique flags come from
        // the first row of each run.
        if (shapes.empty() || shapes.back().name != row.indexName)
            shapes.push_back({row.indexName, row.primaryKey, row.unique, {}});
        // Only collations 1 and 2 add a key column; a row with any other value adds nothing, and
        // an index with only such rows gets an empty key list.
        if (row.collation == 1 || row.collation == 2)
            shapes.back().keys << quotedSqlName(row.column) + (row.collation == 2 ? QStringLiteral(" DESC") : QString());
    }
    return shapes;
}

QString action(const char* event, const QString& rule)
{
    // An empty or NO ACTION rule adds nothing; CASCADE for DELETE gives " ON DELETE CASCADE".
    return rule.isEmpty() || rule == QLatin1String("NO ACTION") ? QString() : QStringLiteral(" ON %1 %2").arg(QLatin1String(event), rule);
}

// One FOREIGN KEY constraint for each run of rows with the same name.
QStringList foreignKeyDefinitions(const std::vector<CatalogueForeignKeyRow>& rows)
{
    QStringList definitions;
    for (auto first = rows.begin(); first != rows.end();) {
        // last is the first row with another name, so [first, last) is one run of consecutive
        // rows; the same name appearing again later starts a second constraint.
        const auto last = std::find_if(first, rows.end(), [&](const auto& row) { return row.name != first->name; });
        QStringList columns;
        QStringList referenced;
        for (auto row = first; row != last; ++row) {
            columns << quotedSqlName(row->column);
            if (!row->referencedColumn.isEmpty())
                referenced << quotedSqlName(row->referencedColumn);
        }
        // The referenced column list is written only when every key row names a referenced column;
        // otherwise REFERENCES names just the table.
        const QString referencedList = referenced.size() == columns.size()
            ? QStringLiteral(" (%1)").arg(referenced.join(QStringLiteral(", "))) : QString();
        definitions << QStringLiteral("CONSTRAINT %1 FOREIGN KEY (%2) REFERENCES %3%4")
                               .arg(quotedSqlName(first->name), columns.join(QStringLiteral(", ")),
                                    quotedSqlName(first->referencedTable), referencedList)
                + action("UPDATE", first->updateRule) + action("DELETE", first->deleteRule);
        first = last;
    }
    return definitions;
}

} // namespace

QString createTableScript(const CatalogueTable& table)
{
    QStringList definitions;
    for (const CatalogueColumnRow& column : table.columns)
        definitions << columnDefinition(column);
    QStringList indexStatements;
    for (const IndexShape& index : indexShapes(table.indexes)) {
        const QString keys = index.keys.join(QStringLiteral(", "));
        // The primary key becomes a table constraint, while every other index, unique or not, is
        // created after the table.
        if (index.primaryKey)
            definitions << QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)").arg(quotedSqlName(index.name), keys);
        else
            indexStatements << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4);")
                                   .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), quotedSqlName(index.name),
                                        quotedSqlName(table.name), keys);
    }
    definitions << foreignKeyDefinitions(table.foreignKeys);
    for (const CatalogueCheckRow& check : table.checks)
        definitions << QStringLiteral("CONSTRAINT %1 CHECK (%2)").arg(quotedSqlName(check.name), check.clause);
    // Definitions are joined by a comma, CR LF and four spaces of indent.
    QString script = QStringLiteral("CREATE TABLE %1 (\r\n    %2\r\n);\r\n")
                         .arg(quotedSqlName(table.name), definitions.join(QStringLiteral(",\r\n    ")));
    for (const QString& statement : indexStatements)
        script += statement + QStringLiteral("\r\n");
    return script;
}
