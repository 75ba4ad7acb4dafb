#pragma once

#include "dialect/SqlTokenizer.h"
#include "dialect/StoredValueRules.h"
#include "dialect/TextEdit.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <vector>

namespace dal {

// Gives the expressions of one statement the dialect's meaning where SQLite's
// differs, as edits of the statement's text (CommandText applies them):
// - a + b concatenates when both sides are character data, adds otherwise;
//   where a side's type is not known when the statement is translated, the
//   layer's tessaly_add decides per value (text and number: the text as a
//   number, a date-time and a number: days added);
// - CAST(x AS type) becomes convert('type', x[, NULL, 'source type']), and
//   CONVERT gains the source type when it is known, so that money, date-time
//   and integer sources convert as the dialect converts them;
// - a / b and a % b fail on a zero divisor (tessaly_divisor);
// - UPPER, LOWER and LIKE work on all of Unicode (tessaly_upper, tessaly_lower,
//   tessaly_like; a LIKE with a plain ASCII pattern keeps SQLite's LIKE);
// - a comparison of two texts that are not both columns ignores case over all
//   of Unicode (COLLATE tessaly_nocase); columns compare by their own collation;
// - AVG of an integer gives an integer, of money money, of numeric(p, s)
//   numeric(38, max(s, 6));
// - OFFSET m ROWS [FETCH FIRST|NEXT n ROWS ONLY] becomes LIMIT n OFFSET m;
// - CROSS APPLY and OUTER APPLY of a derived table over one table (the form
//   data access libraries write: a correlated SELECT [TOP n] ... ORDER BY)
//   become a join (see applyJoin); another form fails with DalError naming APPLY.
//   A * or x.* of the statement's SELECT list names the user's columns only,
//   not the join's key (expandStarsOverApply).
// Types come from literals, the declared types of the columns of the tables the
// statement names, CAST/CONVERT targets and the result types of the functions.
// The first SELECT list's result types and the names of its rewritten items
// are kept for the description of the result columns.
// - a value that INSERT ... VALUES, INSERT ... SELECT or UPDATE ... SET stores
//   into an integer, bit, numeric or money column is converted to the column's
//   type (convertStoredValue), unless it is already of that type.
// Statements that store SQL in the schema (CREATE, ALTER, DROP) are left alone:
// the schema must name no function of this layer.
// The parse is recursive: an expression nested deeper than maxDepth (brackets,
// operators, CASE, subqueries, calls: each counts the expressions it opens)
// raises EngineError at the line where the nesting goes too deep, before the
// stack runs out (maxDepth takes about 2 MB of stack). The limit lies above what
// SQLite runs: its parser holds 2500 entries and its expression trees 1000
// levels, and no nesting opens more expressions here than it takes entries there.
class ExpressionTranslator
{
public:
    // The declared type of a table's column; a null QString when there is no such column.
    using ColumnType = std::function<QString(const QString& table, const QString& column)>;
    // The line of the command (from 1) at a byte offset of the text.
    using LineAt = std::function<int(int offset)>;

    static constexpr int maxDepth = 3000;

    // storedValues: the columns values are stored into; without it, stored values are left as they are.
    ExpressionTranslator(const QByteArray& text, const std::vector<SqlTokenizer::Token>& tokens, ColumnType columnType,
                         StoredValueRules* storedValues, LineAt lineAt);

    // Raises EngineError when an expression is nested deeper than maxDepth.
    void run();

    std::vector<TextEdit> takeEdits() { return std::move(m_edits); }
    // Declared types of the first SELECT list's columns; empty where the value decides.
    const std::vector<QString>& resultTypes() const { return m_resultTypes; }
    // Names the translation gave rewritten items of that list (as the user wrote them).
    const std::vector<QString>& givenNames() const { return m_givenNames; }

    enum class Kind { Unknown, Null, Character, Bit, Integer, Money, Numeric, Float, DateTime, Binary, Guid };
    static Kind kindOfDeclared(const QString& declared);

private:
    struct Expr
    {
        std::size_t first = 0;
        std::size_t last = 0; // past the last token
        Kind kind = Kind::Unknown;
        QString declared; // the type as the dialect names it, when known
        bool column = false;
        bool literal = false;
        bool empty() const { return first == last; }
        static Expr of(std::size_t first, std::size_t last, Kind kind = Kind::Unknown)
        {
            Expr expr;
            expr.first = first;
            expr.last = last;
            expr.kind = kind;
            return expr;
        }
    };
    enum class Op { None, Or, And, Compare, Is, In, Between, Like, Collate, Add, Subtract, Concat, Multiply, Divide };
    struct Operator
    {
        Op op = Op::None;
        int precedence = 0;
        std::size_t tokens = 0;
        bool negated = false;
    };

    bool isWord(std::size_t i, const char* word) const;
    bool isPunct(std::size_t i, char c) const;
    bool isKeyword(std::size_t i) const;
    bool isName(std::size_t i) const;
    bool adjacent(std::size_t i) const; // token i touches token i - 1
    int startOf(std::size_t i) const { return m_tokens[i].start; }
    int endOf(std::size_t i) const { return m_tokens[i].end; }
    QByteArray textOf(std::size_t first, std::size_t last) const;

    void edit(int start, int end, const QByteArray& text, TextEdit::Rank rank);
    // Arithmetic on integers keeps to the range of its type (int, or bigint when either
    // side is one) and on floats to finite values: the operator becomes a function
    // (tessaly_int(a, '+', b)) that fails with the engine's overflow error where SQLite
    // would go on with a wider or an infinite value. As a call in place of the operator,
    // it nests no deeper than the operator did.
    void keepInRange(Expr& result, const Expr& left, std::size_t opToken, const Expr& right);
    void open(const Expr& e, const QByteArray& text) { edit(startOf(e.first), startOf(e.first), text, TextEdit::Rank::Open); }
    void close(const Expr& e, const QByteArray& text) { edit(endOf(e.last - 1), endOf(e.last - 1), text, TextEdit::Rank::Close); }
    void replaceToken(std::size_t i, const QByteArray& text) { edit(startOf(i), endOf(i), text, TextEdit::Rank::Replace); }

    void collectTables();
    void readInsertedValues();
    void readAssignments();
    QString readQualifiedName();
    void convertStoredValue(const QString& table, const QString& column, const Expr& value);
    void readTableReference();
    // itemRead, when given, sees each item of the list with its position.
    void readSelectList(const std::function<void(std::size_t, const Expr&)>& itemRead = {});
    void scanToEnd();
    void scanSubquery();
    void skipUnparsed();
    void applyJoin();
    // The result column names of the APPLY derived table's list [first, end),
    // quoted; empty when the list holds a * (its columns are not known here).
    std::vector<QByteArray> applyColumnNames(std::size_t first, std::size_t end) const;
    void expandStarsOverApply();
    // What * stands for over the FROM items after token from; empty when an
    // APPLY's columns are not known.
    QByteArray starOverFromItems(std::size_t from) const;
    // The columns of the APPLY named by token i, each qualified; empty when
    // token i names none or its columns are not known.
    QByteArray applyColumnsOf(std::size_t i) const;
    std::size_t pastGroup(std::size_t i) const;
    void skipTypeName();

    Operator operatorAt(std::size_t i) const;
    Expr parse(int minPrecedence);
    Expr parseOperators(int minPrecedence);
    Expr parseUnary();
    Expr parsePrimary();
    Expr parseBracket();
    Expr parseCase();
    Expr parseCast();
    void castNumberToMoney(std::size_t castToken, std::size_t asToken, std::size_t closeToken, const QByteArray& type);
    Expr parseConvert();
    Expr parseCall();
    Expr parseColumn();
    Expr binary(const Expr& left, std::size_t opToken, const Operator& op);
    Expr addition(const Expr& left, std::size_t opToken, const Expr& right);
    void compareTexts(const Expr& left, const Expr& right);
    Expr like(const Expr& left, std::size_t opToken, const Operator& op);
    void typeCall(Expr& call, const QString& name, std::size_t nameToken, const std::vector<Expr>& arguments);
    void rewriteOffset();
    Expr literalOf(std::size_t first, std::size_t last, Kind kind);

    const QByteArray& m_text;
    const std::vector<SqlTokenizer::Token>& m_tokens;
    ColumnType m_columnType;
    StoredValueRules* m_storedValues;
    LineAt m_lineAt;
    int m_depth = 0; // parse() calls open on the stack
    std::size_t m_i = 0;
    std::vector<TextEdit> m_edits;
    QHash<QString, QString> m_tables; // alias or name (lower case) → table
    std::vector<QString> m_resultTypes;
    std::vector<QString> m_givenNames;
    struct ApplyColumns
    {
        QString name; // the derived table's name, lower case
        std::vector<QByteArray> columns;
    };
    std::vector<ApplyColumns> m_applies;
};

} // namespace dal
