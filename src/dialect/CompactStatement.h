#pragma once

#include "dialect/InsertLiteral.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace dal {

// The structure of one statement of the Compact dialect, as far as the layer
// carries it out itself or needs to look into it; every other statement is of
// form Other and runs as SQLite reads it (after CommandText's rewrites).
//
// Names are unquoted ([x], "x", bare x) and keep the user's letter case; the
// layer resolves them without regard to case, as the Compact engine does.
class CompactStatement
{
public:
    enum class Form {
        Other,
        Insert,              // INSERT [INTO] table [(columns)] ...
        DropIndex,           // DROP INDEX table.index
        SetIdentityInsert,   // SET IDENTITY_INSERT table ON|OFF
        AddConstraint,       // ALTER TABLE table ADD [CONSTRAINT name] PRIMARY KEY|UNIQUE|FOREIGN KEY ...
        DropConstraint,      // ALTER TABLE table DROP CONSTRAINT name
        AlterColumnType,     // ALTER TABLE table ALTER COLUMN column type
        AlterColumnIdentity, // ALTER TABLE table ALTER COLUMN column IDENTITY [(seed, increment)]
        AddColumn,           // ALTER TABLE table ADD [COLUMN] definition that SQLite's ADD COLUMN refuses
                             // (IDENTITY, ROWGUIDCOL, GETDATE() or NEWID() default, PRIMARY KEY, UNIQUE)
        SetDefault,          // ALTER TABLE table ALTER COLUMN column SET DEFAULT expression
        DropDefault,         // ALTER TABLE table ALTER COLUMN column DROP DEFAULT
        Rename,              // [EXEC] sp_rename 'old', 'new' [, 'COLUMN'|'OBJECT']
        BeginTransaction,    // BEGIN [TRAN|TRANSACTION] [name] (SQLite's BEGIN forms as well)
        CommitTransaction,   // COMMIT [TRAN|TRANSACTION|WORK] [name], END [TRANSACTION]
        RollbackTransaction, // ROLLBACK [TRAN|TRANSACTION|WORK] [name], not ROLLBACK TO
    };

    struct ValueRows
    {
        int count = 0;          // bracketed rows after VALUES
        bool hasSelect = false; // a subquery among them
    };

    // Parses statement (UTF-8, one statement without its ";"). A known
    // statement written wrongly, or a form the layer cannot carry out, raises
    // DalError with a message that names it.
    static CompactStatement parse(const QByteArray& statement);

    // Insert: the names of the column list (read only when asked for); empty when there is none.
    std::vector<QString> insertColumns(const QByteArray& statement) const;

    Form form = Form::Other;
    QString table;  // the table the statement is about
    QString name;   // index, constraint or column; the new name for Rename
    bool on = false;                 // SetIdentityInsert
    int columnListStart = -1;        // Insert: byte offsets of the column list's brackets; -1 when there is none
    int columnListEnd = -1;
    int afterTable = 0;              // Insert: byte offset just past the table name
    bool valuesOnly = false;         // Insert: a VALUES list without subqueries
    bool singleRow = false;          // Insert: valuesOnly with one row
    bool verbatim = false;           // Insert: nothing in it that a rewrite changes (PlainInsert)
    std::vector<InsertLiteral> literals; // Insert with verbatim: the literals of its rows
    // AddConstraint: the constraint as written; AddColumn: the column definition; AlterColumnType: the type;
    // SetDefault: the expression; transaction forms: the SQLite statement to run.
    QByteArray clause;
    QString renamed;                 // Rename: the old name ("table" or "table.column")
    qint64 seed = 1;                 // AlterColumnIdentity
    qint64 increment = 1;            // AlterColumnIdentity
    bool renamesColumn = false;      // Rename: 'COLUMN' was given
};

} // namespace dal
