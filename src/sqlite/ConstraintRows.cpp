/*
 * Builds the catalogue rows for a table's constraints by reparsing the CREATE TABLE text stored in
 * sqlite_schema into a TableDefinition. constraintsOf gives each key constraint a name, generating
 * one or borrowing its automatic index's name when the definition gives none. checksOf does the
 * same for CHECK constraints. The add methods append rows in their views' column layouts, while
 * indexName and referencedConstraint resolve names through constraintsOf. Each call reads and
 * parses the definition again; no state is kept besides the handle.
 */
#include "sqlite/ConstraintRows.h"

#include "dialect/StoredFunctions.h"
#include "engine/DalError.h"
#include "sqlite/SqliteStatement.h"

namespace dal {

namespace {

using Type = TableDefinition::KeyConstraint::Type;

// Column lists match only when their lengths are equal and the columns appear in the same order,
// compared case-insensitively.
bool sameColumns(const std::vector<QString>& a, const std::vector<QString>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

QString typeText(Type type)
{
    switch (type) {
    case Type::PrimaryKey: return QStringLiteral("PRIMARY KEY");
    case Type::Unique: return QStringLiteral("UNIQUE");
    case Type::ForeignKey: return QStringLiteral("FOREIGN KEY");
    }
    return {};
}

// Every row starts with five values: two NULLs, the constraint name, then two more NULLs. The add
// methods append their own columns after these.
ConstraintRows::Row constraintStart(const QString& name)
{
    return {QVariant(), QVariant(), name, QVariant(), QVariant()};
}

} // namespace

ConstraintRows::ConstraintRows(sqlite3* db)
    : m_db(db)
{
}

std::optional<TableDefinition> ConstraintRows::definition(const QString& table)
{
    SqliteStatement stored(m_db, "SELECT sql FROM main.sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    stored.bind(1, table);
    if (!stored.step())
        return std::nullopt;
    // A missing table gives no definition. So does a definition that TableDefinition cannot parse,
    // which yields no constraint rows rather than failing the catalogue query.
    try {
        return TableDefinition(stored.text(0).toUtf8());
    } catch (const DalError&) {
        return std::nullopt;
    }
}

std::vector<TableDefinition::CheckConstraint> ConstraintRows::checksOf(const QString& table)
{
    const std::optional<TableDefinition> defined = definition(table);
    if (!defined)
        return {};
    std::vector<TableDefinition::CheckConstraint> checks = defined->checkConstraints();
    // number counts every CHECK constraint, named or not. With a named first check and an unnamed
    // second, the second becomes CK_<table>_2.
    int number = 0;
    for (TableDefinition::CheckConstraint& check : checks) {
        ++number;
        if (check.name.isEmpty())
            check.name = QStringLiteral("CK_%1_%2").arg(table).arg(number);
    }
    return checks;
}

QString ConstraintRows::uniqueIndexOver(const QString& table, const std::vector<QString>& columns)
{
    // origin 'u' selects the indexes SQLite made for UNIQUE constraints. The first index whose key
    // columns match in order wins.
    SqliteStatement indexes(m_db, "SELECT name FROM pragma_index_list(?1, 'main') WHERE origin = 'u' ORDER BY seq DESC");
    indexes.bind(1, table);
    while (indexes.step()) {
        const QString index = indexes.text(0);
        std::vector<QString> keys;
        SqliteStatement info(m_db, "SELECT name FROM pragma_index_info(?1, 'main') ORDER BY seqno");
        info.bind(1, index);
        while (info.step())
            keys.push_back(info.text(0));
        if (sameColumns(keys, columns))
            return index;
    }
    return {};
}

std::vector<ConstraintRows::NamedConstraint> ConstraintRows::constraintsOf(const QString& table)
{
    std::vector<NamedConstraint> named;
    // foreignKeys counts every foreign key, named or not, so an unnamed second foreign key of
    // table t becomes FK_t_2.
    int foreignKeys = 0;
    const std::optional<TableDefinition> defined = definition(table);
    if (!defined)
        return named;
    for (const TableDefinition::KeyConstraint& constraint : defined->keyConstraints()) {
        QString name = constraint.name;
        if (constraint.type == Type::ForeignKey)
            ++foreignKeys;
        if (name.isEmpty()) {
            if (constraint.type == Type::PrimaryKey)
                name = QStringLiteral("PK_") + table;
            else if (constraint.type == Type::Unique)
                name = uniqueIndexOver(table, constraint.columns);
            else
                name = QStringLiteral("FK_%1_%2").arg(table).arg(foreignKeys);
        }
        // An unnamed UNIQUE constraint with no matching index ends up with an empty name and is
        // left out.
        if (!name.isEmpty())
            named.push_back({constraint, name});
    }
    return named;
}

QString ConstraintRows::indexName(const QString& table, const QString& index, const QString& origin,
                                  const std::vector<QString>& columns)
{
    // An index made by CREATE INDEX keeps its own name. A "pk" or "u" index takes the name of its
    // constraint, falling back to the index name when no constraint matches.
    if (origin == QLatin1String("c"))
        return index;
    for (const NamedConstraint& named : constraintsOf(table)) {
        const bool primary = named.constraint.type == Type::PrimaryKey;
        if ((origin == QLatin1String("pk") && primary)
            || (origin == QLatin1String("u") && named.constraint.type == Type::Unique
                && sameColumns(named.constraint.columns, columns)))
            return named.name;
    }
    return index;
}

QString ConstraintRows::referencedConstraint(const QString& table, const std::vector<QString>& columns)
{
    for (const NamedConstraint& named : constraintsOf(table)) {
        const bool primary = named.constraint.type == Type::PrimaryKey;
        // An empty column list means the foreign key names only the table, which matches its
        // primary key.
        if ((primary && (columns.empty() || sameColumns(named.constraint.columns, columns)))
            || (named.constraint.type == Type::Unique && sameColumns(named.constraint.columns, columns)))
            return named.name;
    }
    return {};
}

void ConstraintRows::addTableConstraints(const QString& table, std::vector<Row>& rows)
{
    const auto add = [&](const QString& name, const QString& type) {
        Row row = constraintStart(name);
        row.push_back(table);
        row.push_back(type);
        row.push_back(QStringLiteral("NO"));
        row.push_back(QStringLiteral("NO"));
        rows.push_back(std::move(row));
    };
    for (const NamedConstraint& named : constraintsOf(table))
        add(named.name, typeText(named.constraint.type));
    for (const TableDefinition::CheckConstraint& check : checksOf(table))
        add(check.name, QStringLiteral("CHECK"));
}

void ConstraintRows::addKeyColumnUsage(const QString& table, std::vector<Row>& rows)
{
    for (const NamedConstraint& named : constraintsOf(table)) {
        int position = 0;
        for (const QString& column : named.constraint.columns) {
            Row row = constraintStart(named.name);
            row.push_back(table);
            row.push_back(column);
            row.push_back(++position);
            rows.push_back(std::move(row));
        }
    }
}

void ConstraintRows::addReferentialConstraints(const QString& table, std::vector<Row>& rows)
{
    for (const NamedConstraint& named : constraintsOf(table)) {
        if (named.constraint.type != Type::ForeignKey)
            continue;
        const QString& referenced = named.constraint.referencedTable;
        // The referenced constraint's name is empty when no primary key or UNIQUE constraint of
        // the referenced table matches the columns.
        rows.push_back({QVariant(), QVariant(), named.name, table, QVariant(), QVariant(),
                        referencedConstraint(referenced, named.constraint.referencedColumns), referenced,
                        QStringLiteral("NONE"), named.constraint.onUpdate, named.constraint.onDelete, QVariant()});
    }
}

void ConstraintRows::addCheckConstraints(const QString& table, std::vector<Row>& rows)
{
    // The clause is held as bytes and decoded as UTF-8 before StoredFunctions rewrites it.
    for (const TableDefinition::CheckConstraint& check : checksOf(table))
        rows.push_back({QVariant(), QVariant(), check.name, table, StoredFunctions::written(QString::fromUtf8(check.clause))});
}

} // namespace dal
