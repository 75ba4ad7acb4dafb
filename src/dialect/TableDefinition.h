#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace dal {

// The CREATE TABLE text of a table as SQLite stores it, taken apart into its
// column definitions and table constraints so that the ALTER TABLE forms SQLite
// lacks can change them and put the text together again.
//
// Names compare without regard to letter case. Raises DalError for a text it
// cannot take apart.
class TableDefinition
{
public:
    struct Item
    {
        QByteArray text;         // the definition as written, trimmed
        bool isConstraint;       // a table constraint, not a column
        QString name;            // the column's name, or the constraint's name (empty when unnamed)
    };

    // A PRIMARY KEY, UNIQUE or FOREIGN KEY constraint, of the table or of a column.
    struct KeyConstraint
    {
        enum class Type { PrimaryKey, Unique, ForeignKey };
        Type type;
        QString name; // empty when unnamed
        std::vector<QString> columns;
        QString referencedTable;             // ForeignKey
        std::vector<QString> referencedColumns; // ForeignKey; empty: the referenced table's primary key
        QString onDelete = QStringLiteral("NO ACTION");
        QString onUpdate = QStringLiteral("NO ACTION");
    };

    // A CHECK constraint, of the table or of a column.
    struct CheckConstraint
    {
        QString name;      // empty when unnamed
        QByteArray clause; // the condition as written, without its brackets
    };

    explicit TableDefinition(const QByteArray& createSql);

    // CREATE TABLE with the given (quoted) name, the items, and what followed
    // the definitions (WITHOUT ROWID, STRICT).
    QByteArray sql(const QByteArray& quotedName) const;
    const std::vector<Item>& items() const { return m_items; }

    // Index of the column or named constraint; -1 when there is none.
    int columnIndex(const QString& column) const;

    void addConstraint(const QString& name, const QByteArray& clause);
    // Adds a column definition after the last column.
    void addColumn(const QByteArray& definition);
    // Removes the constraint name: a table constraint, a named constraint of a
    // column, or, for an unnamed primary key, the name primaryKeyName. False
    // when there is none.
    bool dropConstraint(const QString& name, const QString& primaryKeyName);
    // The constraint name of the primary key; empty when it is unnamed or there is none.
    QString primaryKeyConstraintName() const;
    // The key constraints in the order they are written.
    std::vector<KeyConstraint> keyConstraints() const;
    // The CHECK constraints in the order they are written.
    std::vector<CheckConstraint> checkConstraints() const;
    // Replaces the column's type, keeping its constraints; a NULL or NOT NULL
    // in typeClause replaces the column's own.
    void setColumnType(const QString& column, const QByteArray& typeClause);
    // Drops the column's NOT NULL constraint, if it has one.
    void dropNotNull(const QString& column);
    // Replaces or drops (empty expression) the column's DEFAULT.
    void setColumnDefault(const QString& column, const QByteArray& expression);
    // Points the IDENTITY defaults of the earlier form
    // (tessaly_next_identity('table', 'column')) at a renamed table or column.
    void renameInIdentityDefaults(const QString& table, const QString& column, const QString& newTable,
                                  const QString& newColumn);

private:
    Item& column(const QString& name);

    QByteArray m_options;
    std::vector<Item> m_items;
};

} // namespace dal
