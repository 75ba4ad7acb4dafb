#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace dal {

// The trigger that draws the values of a table's IDENTITY columns. It is plain
// SQL over the identity table (__tessaly_identity), so every SQLite tool that
// inserts into the table draws the values this layer draws.
//
// One trigger per table, named __tessaly_identity_<table> and hidden from the
// catalogue with the layer's other objects, runs after each inserted row that
// left an IDENTITY column NULL. A value past the column type's range (int or
// bigint) fails the insert with the engine's overflow message. A second one, with " (not null)" after that
// name, refuses an UPDATE that sets an IDENTITY column with a value to NULL,
// as the NOT NULL of such a column would (the column itself has none, for the
// insert, whose trigger fills a row's columns one after the other). For each such column it sets the column to the
// column's next_value and adds the increment to it. A next_value that left the
// bigint range (a real number, as SQLite's integer overflow gives it) fails the
// insert with the engine's overflow message. Every name in the trigger's text
// is quoted.
//
// SQLite compiles a table's triggers into every INSERT statement prepared for
// it, so the trigger is kept to these two updates: an explicit value another
// tool gives the column does not move next_value there; the layer moves it
// past such values before it writes (IdentityColumns::beforeWrite), and past
// its own explicit values under IDENTITY_INSERT (IdentityColumns::finishInsert).
class IdentityTrigger
{
public:
    struct Column
    {
        QString name;
        bool isInt = false; // of type int, whose values end at 2^31 - 1; else bigint
    };

    // table: the table's name; columns: its IDENTITY columns, at least one;
    // rowid: a name of the rowid that no column of the table hides.
    IdentityTrigger(const QString& table, const std::vector<Column>& columns, const QByteArray& rowid);

    // The identity table: a row for each IDENTITY column, with its next value and increment.
    static constexpr const char* identityTable = "__tessaly_identity";

    static QString nameOf(const QString& table);
    // The LIKE pattern (with '\' as escape) that the names of such triggers match.
    static constexpr const char* namePattern = "\\_\\_tessaly\\_identity\\_%";

    // The CREATE TRIGGER statements, run one by one.
    std::vector<QByteArray> createStatements() const;

private:
    QByteArray insertTrigger() const;
    QByteArray updateGuard() const;
    static QByteArray isNull(const QString& column);
    QByteArray drawStatements(const Column& column) const;

    QString m_table;
    std::vector<Column> m_columns;
    QByteArray m_rowid;
};

} // namespace dal
