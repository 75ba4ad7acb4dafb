#pragma once

#include "dialect/TextEdit.h"

#include <QByteArray>
#include <QVarLengthArray>
#include <QString>

#include <optional>
#include <vector>


namespace dal {

class StoredValueRules;
class TableSchema;

// An IDENTITY(seed, increment) column found in a CREATE TABLE of the command.
struct IdentityDefinition
{
    int offset = 0; // byte offset in sql() where the IDENTITY clause stood
    QString table;
    QString column;
    qint64 seed = 1;
    qint64 increment = 1;
};

// One statement as SQLite receives it: the user's text in UTF-8 with the
// dialect's rewrites applied, and the way back from a byte offset of the
// rewritten text to a line of the user's command.
//
// Rewrites, each of a few tokens only, never inside literals or comments:
// - DATEADD/DATEDIFF/DATEPART/DATENAME(word, ...) with a date-part word: the
//   word becomes a string literal;
// - CONVERT(type, ...): the type becomes a string literal;
// - @@IDENTITY becomes tessaly_identity();
// - N'text' becomes 'text' (every text is Unicode here), 0x0AFF becomes X'0AFF';
// - a string literal holding NUL characters becomes ('a' || char(0) || 'b'),
//   since SQLite stops reading at a NUL;
// - SELECT TOP n (or TOP (n)) loses TOP n and gains LIMIT n at the end of that SELECT;
// - INSERT without INTO and DELETE without FROM gain the missing word;
// - CLUSTERED or NONCLUSTERED in CREATE INDEX is dropped (SQLite's indexes are
//   all nonclustered);
// - in the definitions of CREATE TABLE: ROWGUIDCOL, CLUSTERED and NONCLUSTERED
//   are dropped, and GETDATE() and NEWID() become expressions of SQLite's own
//   functions, in brackets after DEFAULT, so that the stored schema needs no
//   function of this layer;
// - IDENTITY[(seed, increment)] in a column definition of CREATE TABLE is
//   dropped with the column's NOT NULL, and listed in identities(): the
//   layer's identity trigger draws the column's values (IdentityColumns).
// For the user's own statements (a connection is given) also:
// - the expressions get the dialect's meaning (ExpressionTranslator);
// - a text column of CREATE TABLE or ALTER TABLE ... ADD without a collation gets COLLATE NOCASE:
//   it compares, orders and is unique without regard to case, and since NOCASE
//   is SQLite's own, every other tool orders its indexes the same way.
class CommandText
{
public:
    // statement: the user's text of one statement, UTF-8; firstLine: the line
    // of the command on which it starts; schema: the database whose schema types
    // the user's expressions, null for the layer's own statements; storedValues:
    // the columns its INSERT or UPDATE stores into, whose types the values take.
    // A NUL character outside a string literal raises EngineError at its line.
    CommandText(const QByteArray& statement, int firstLine, TableSchema* schema = nullptr,
                StoredValueRules* storedValues = nullptr);
    // A statement known to hold nothing that a rewrite changes runs as written.
    struct Verbatim
    {
    };
    CommandText(const QByteArray& statement, int firstLine, Verbatim);

    // The rewritten text, UTF-8 (not zero-terminated: the statement's own bytes
    // when nothing is rewritten).
    const QByteArray& sql() const { return m_sql; }
    // Line (from 1) of the user's command at a byte offset of sql().
    int lineAt(int offset) const;
    // Offset of the first token at or after offset (skipping blanks and comments).
    int nextTokenAt(int offset) const;
    const std::vector<IdentityDefinition>& identities() const { return m_identities; }
    // A result column name as the user wrote it: SQLite names an expression
    // column after its text, which may hold a rewrite. The name is looked for
    // in sql() from searchFrom on, which moves past a name found with a
    // rewrite in it: a result set's columns, asked for in order from the
    // offset of their statement, are found in one pass over the text.
    QString userSpelling(const QString& columnName, int& searchFrom) const;
    // The declared type of result column i of the statement's first SELECT list
    // where the expression's type is known; empty where the values decide.
    QString resultType(int column) const;

private:
    struct Piece
    {
        int rewrittenStart;
        int userStart;
        int length;
        bool verbatim;
    };

    // Line (from 1) of the user's command at a byte offset of the user's text.
    int userLineAt(int userOffset) const;
    const Piece* pieceAt(int offset) const;
    // Offsets of the user's text for the start and the end of a span of sql();
    // nullopt when the span cuts through a rewrite.
    std::optional<int> userOffsetOfStart(int offset) const;
    std::optional<int> userOffsetOfEnd(int offset) const;
    void replace(int userStart, int userEnd, const QByteArray& text);
    void apply(std::vector<TextEdit>& edits);
    void finish();

    QByteArray m_user;
    QByteArray m_sql;
    QVarLengthArray<Piece, 4> m_pieces;
    mutable std::vector<int> m_lineStarts; // offsets of the user's lines, made when first asked for
    std::vector<IdentityDefinition> m_identities;
    std::vector<QString> m_resultTypes;
    std::vector<QString> m_givenNames; // result column names the translation wrote as the user spelled them
    int m_copiedUpTo = 0;
    int m_firstLine = 1;

    friend class CommandRewriter;
};

} // namespace dal
