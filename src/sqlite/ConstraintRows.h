#pragma once

#include "dialect/TableDefinition.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

struct sqlite3;

namespace dal {

// The key constraints of the main database's tables as the catalogue shows
// them: INFORMATION_SCHEMA.TABLE_CONSTRAINTS, .KEY_COLUMN_USAGE and
// .REFERENTIAL_CONSTRAINTS, the CHECK constraints (TABLE_CONSTRAINTS and
// .CHECK_CONSTRAINTS), and the constraint names INDEXES gives the indexes
// SQLite makes for a primary key or UNIQUE constraint.
//
// A constraint keeps the name its definition gave it. An unnamed primary key
// is PK_<table>, an unnamed UNIQUE constraint is named after its index, an
// unnamed foreign key FK_<table>_<n> (n counting the table's foreign keys from 1),
// an unnamed CHECK constraint CK_<table>_<n> (counting its CHECK constraints).
class ConstraintRows
{
public:
    using Row = std::vector<QVariant>;

    struct NamedConstraint
    {
        TableDefinition::KeyConstraint constraint;
        QString name;
    };

    explicit ConstraintRows(sqlite3* db);

    std::vector<NamedConstraint> constraintsOf(const QString& table);
    std::vector<TableDefinition::CheckConstraint> checksOf(const QString& table);
    // The name INDEXES shows for an index of the table with the given origin
    // ("pk", "u" or "c") and key columns.
    QString indexName(const QString& table, const QString& index, const QString& origin,
                      const std::vector<QString>& columns);

    void addTableConstraints(const QString& table, std::vector<Row>& rows);
    void addKeyColumnUsage(const QString& table, std::vector<Row>& rows);
    void addReferentialConstraints(const QString& table, std::vector<Row>& rows);
    // CHECK_CLAUSE is the condition as the dialect writes it (StoredFunctions).
    void addCheckConstraints(const QString& table, std::vector<Row>& rows);

private:
    std::optional<TableDefinition> definition(const QString& table);
    // The automatic index of a UNIQUE constraint over columns; empty when there is none.
    QString uniqueIndexOver(const QString& table, const std::vector<QString>& columns);
    // The constraint of table that a foreign key referencing columns points at.
    QString referencedConstraint(const QString& table, const std::vector<QString>& columns);

    sqlite3* m_db;
};

} // namespace dal
