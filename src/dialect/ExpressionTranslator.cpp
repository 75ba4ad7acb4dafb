/*
 * Translates one statement of the dialect into SQL that SQLite runs by recording TextEdits over
 * byte ranges of its tokens rather than rewriting the text directly. run drives it: collectTables
 * first maps every table name and alias, then the SELECT list, INSERT values or UPDATE assignments
 * are read, and scanToEnd parses whatever remains. A precedence-climbing parser returns an Expr
 * for each expression with its token span, kind and declared type, and those kinds decide the
 * rewrites: range-checked arithmetic, guarded division, case-insensitive comparison, LIKE, CAST
 * and CONVERT, OFFSET/FETCH, APPLY joins and conversion of stored values. All steps share the
 * cursor m_i, which each parse function leaves just past what it read.
 */
#include "dialect/ExpressionTranslator.h"

#include "dialect/SqlQuoting.h"
#include "engine/ColumnDescription.h"
#include "engine/DalError.h"
#include "engine/DeclaredType.h"
#include "engine/EngineError.h"
#include "engine/FieldDef.h"
#include "engine/FieldKinds.h"

#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <array>

namespace dal {

namespace {

using Kind = ExpressionTranslator::Kind;
using TokenKind = SqlTokenizer::Kind;

// Binding strengths used by operatorAt: OR 1, AND 2, NOT's operand 3, comparisons 4, additive and
// concatenating operators 5, * / % 6, unary signs 7, COLLATE 8; a higher number binds tighter.
constexpr int comparePrecedence = 4;
constexpr int additivePrecedence = 5;
constexpr int unaryPrecedence = 7;

// Words that end an expression or belong to a clause, never a column name.
constexpr std::array keywords = {
    "select", "from",  "where", "group",  "order",     "by",     "having", "as",     "on",     "join",   "inner",
    "left",   "right", "outer", "cross",  "full",      "union",  "all",    "except", "intersect", "distinct", "top",
    "into",   "values", "set",  "update", "delete",    "insert", "asc",    "desc",   "when",   "then",   "else",
    "end",    "and",   "or",    "is",     "in",        "between", "like",  "escape", "apply",  "offset", "fetch",
    "rows",   "row",   "next",  "only",   "first",     "limit",  "collate", "with",  "not",    "exists", "case",
    "create", "table", "index", "drop",   "alter",     "exec",   "execute", "go",    "percent", "natural", "using"};

// A prefix test, so "bigint", "BIGINT" and any declared type beginning with those letters count as
// wide.
bool isBigint(const QString& declared)
{
    return declared.startsWith(QLatin1String("bigint"), Qt::CaseInsensitive);
}

bool isNumberKind(Kind kind)
{
    return kind == Kind::Bit || kind == Kind::Integer || kind == Kind::Money || kind == Kind::Numeric
        || kind == Kind::Float;
}

// The higher of two number kinds (float > numeric > money > integer > bit).
Kind higherNumber(Kind a, Kind b)
{
    // Compares the enum's underlying values, so the ordering in the comment above holds only while
    // Kind declares those five kinds in that order.
    return int(a) > int(b) ? a : b;
}

// Kinds with no single type of their own, such as Null and Unknown, give an empty string, and
// callers then leave the expression's declared type empty.
QString declaredOfKind(Kind kind)
{
    switch (kind) {
    case Kind::Character: return QStringLiteral("nvarchar");
    case Kind::Bit: return QStringLiteral("bit");
    case Kind::Integer: return QStringLiteral("int");
    case Kind::Money: return QStringLiteral("money");
    case Kind::Numeric: return QStringLiteral("numeric");
    case Kind::Float: return QStringLiteral("float");
    case Kind::DateTime: return QStringLiteral("datetime");
    case Kind::Binary: return QStringLiteral("varbinary");
    case Kind::Guid: return QStringLiteral("uniqueidentifier");
    default: return {};
    }
}

// Two declared types name the same type: spelt alike but for case and blanks.
bool sameType(const QString& one, const QString& other)
{
    // Only spaces are dropped, so "numeric(10, 2)" and "NUMERIC(10,2)" match; an empty first type
    // never matches anything, not even another empty one.
    const auto squeezed = [](QString type) { return type.remove(QLatin1Char(' ')).toLower(); };
    return !one.isEmpty() && squeezed(one) == squeezed(other);
}

bool isPlainAscii(const QByteArray& text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Functions of the dialect by the kind of their result: a fixed kind, or the
// kind of their first argument (Unknown here).
Kind callKind(const QString& name)
{
    // Built once on first use. Names not listed give Unknown, which typeCall may then replace with
    // the first argument's kind.
    static const QHash<QString, Kind> kinds = [] {
        QHash<QString, Kind> table;
        for (const char* name : {"rtrim", "ltrim", "upper", "lower", "substring", "replace", "replicate", "space", "stuff",
                                 "nchar", "str", "datename", "left", "right", "reverse"})
            table.insert(QLatin1String(name), Kind::Character);
        for (const char* name : {"len", "charindex", "patindex", "datalength", "datediff", "datepart", "unicode", "count"})
            table.insert(QLatin1String(name), Kind::Integer);
        for (const char* name : {"sqrt", "exp", "log", "log10", "pi", "rand", "sin", "cos", "tan", "asin", "acos", "atan",
                                 "atn2", "cot", "degrees", "radians", "square", "power"})
            table.insert(QLatin1String(name), Kind::Float);
        for (const char* name : {"getdate", "dateadd"})
            table.insert(QLatin1String(name), Kind::DateTime);
        table.insert(QStringLiteral("newid"), Kind::Guid);
        return table;
    }();
    return kinds.value(name, Kind::Unknown);
}

} // namespace

// storedValues may be null: run then skips the INSERT and UPDATE readers, so no stored value is
// converted. columnType answers a declared type for a table and column, and lineAt turns a byte
// offset into the position reported in errors.
ExpressionTranslator::ExpressionTranslator(const QByteArray& text, const std::vector<SqlTokenizer::Token>& tokens,
                                           ColumnType columnType, StoredValueRules* storedValues, LineAt lineAt)
    : m_text(text)
    , m_tokens(tokens)
    , m_columnType(std::move(columnType))
    , m_storedValues(storedValues)
    , m_lineAt(std::move(lineAt))
{
}

// Goes through FieldKinds so a declared type gets the same reading the engine gives its columns;
// every integer width collapses to Integer and every binary type to Binary, and a type FieldKinds
// cannot read is Unknown.
Kind ExpressionTranslator::kindOfDeclared(const QString& declared)
{
    FieldDef field;
    ColumnDescription description;
    if (!FieldKinds::fromDeclaredType(declared, field, description))
        return Kind::Unknown;
    switch (field.dataType) {
    case DataType::String:
    case DataType::WideString:
    case DataType::Memo: return Kind::Character;
    case DataType::Guid: return Kind::Guid;
    case DataType::Boolean: return Kind::Bit;
    case DataType::Word:
    case DataType::SmallInt:
    case DataType::Integer:
    case DataType::LargeInt: return Kind::Integer;
    case DataType::FmtBcd: return Kind::Numeric;
    case DataType::Currency: return Kind::Money;
    case DataType::Float: return Kind::Float;
    case DataType::DateTime: return Kind::DateTime;
    case DataType::Bytes:
    case DataType::VarBytes:
    case DataType::Blob: return Kind::Binary;
    default: return Kind::Unknown;
    }
}

// Variable tokens are tested too, so "@@identity" can be matched as a word.
bool ExpressionTranslator::isWord(std::size_t i, const char* word) const
{
    if (i >= m_tokens.size() || (m_tokens[i].kind != TokenKind::Word && m_tokens[i].kind != TokenKind::Variable))
        return false;
    return SqlTokenizer::spells(m_text.constData() + m_tokens[i].start, m_tokens[i].end - m_tokens[i].start, word);
}

bool ExpressionTranslator::isPunct(std::size_t i, char c) const
{
    // Only the token's first byte is compared.
    return i < m_tokens.size() && m_tokens[i].kind == TokenKind::Punct && m_text[m_tokens[i].start] == c;
}

// Only bare words can be keywords: a quoted [from] or "from" stays a name.
bool ExpressionTranslator::isKeyword(std::size_t i) const
{
    if (i >= m_tokens.size() || m_tokens[i].kind != TokenKind::Word)
        return false;
    for (const char* keyword : keywords) {
        if (isWord(i, keyword))
            return true;
    }
    return false;
}

bool ExpressionTranslator::isName(std::size_t i) const
{
    return i < m_tokens.size() && (m_tokens[i].kind == TokenKind::QuotedName || m_tokens[i].kind == TokenKind::Word)
        && !isKeyword(i);
}

bool ExpressionTranslator::adjacent(std::size_t i) const
{
    // True when token i starts exactly where the previous one ends; this joins "<" and "=" into
    // one operator and N with its string.
    return i > 0 && i < m_tokens.size() && m_tokens[i].start == m_tokens[i - 1].end;
}

QByteArray ExpressionTranslator::textOf(std::size_t first, std::size_t last) const
{
    // Tokens from first up to, not including, last; the span runs from the first one's start to
    // the end of the token before last, so blanks and comments between them come along. last must
    // exceed first.
    return m_text.mid(startOf(first), endOf(last - 1) - startOf(first));
}

void ExpressionTranslator::edit(int start, int end, const QByteArray& text, TextEdit::Rank rank)
{
    // Each edit carries its rank and its place in recording order.
    m_edits.push_back(TextEdit::make(start, end, text, rank, int(m_edits.size())));
}

void ExpressionTranslator::run()
{
    // CREATE, ALTER and DROP statements get no rewrites.
    if (isWord(0, "create") || isWord(0, "alter") || isWord(0, "drop"))
        return;
    // Tables are collected over the whole statement first, so names in a SELECT list can resolve
    // against a FROM that comes after them; collectTables leaves m_i at the end, hence the reset.
    collectTables();
    m_i = 0;
    if (isWord(0, "select")) {
        m_i = 1;
        readSelectList();
    } else if (m_storedValues && isWord(0, "insert")) {
        readInsertedValues();
    } else if (m_storedValues && isWord(0, "update")) {
        readAssignments();
    }
    scanToEnd();
    // m_applies is filled by applyJoin during the scan, so stars can be expanded only afterwards.
    if (!m_applies.empty() && isWord(0, "select"))
        expandStarsOverApply();
}

// FROM, JOIN, UPDATE and INTO name the tables whose columns the statement's
// names refer to; an alias stands for its table.
void ExpressionTranslator::collectTables()
{
    for (m_i = 0; m_i < m_tokens.size(); ++m_i) {
        if (isWord(m_i, "from") || isWord(m_i, "join") || isWord(m_i, "update") || isWord(m_i, "into")) {
            ++m_i;
            readTableReference();
            while (isPunct(m_i, ',') && isName(m_i + 1)) {
                ++m_i;
                readTableReference();
            }
            // Steps back one so the loop's increment lands on the token that ended the list; in
            // "FROM a, b JOIN c" that token is JOIN, which the next round reads as another table
            // reference.
            --m_i;
        }
    }
}

// name or qualifier.name at m_i: the last part.
QString ExpressionTranslator::readQualifiedName()
{
    // "dbo.Orders" gives "Orders"; with no name at m_i the result is empty and m_i stays put.
    QString table;
    while (isName(m_i)) {
        table = QString::fromUtf8(SqlTokenizer::unquote(m_text, m_tokens[m_i++]));
        if (!isPunct(m_i, '.'))
            break;
        ++m_i;
    }
    return table;
}

// INSERT [OR action] [INTO] name [(column, ...)] VALUES (value, ...)[, (value, ...)]...
// or INSERT ... SELECT list ...; any other form is left to the general scan.
void ExpressionTranslator::readInsertedValues()
{
    // "INSERT OR REPLACE" has its action word at index 2, so the table starts at 3, or after INTO.
    m_i = isWord(1, "or") ? 3 : 1;
    if (isWord(m_i, "into"))
        ++m_i;
    const QString table = readQualifiedName();
    std::vector<QString> columns;
    if (isPunct(m_i, '(')) {
        for (++m_i; isName(m_i); m_i += 2) {
            columns.push_back(QString::fromUtf8(SqlTokenizer::unquote(m_text, m_tokens[m_i])));
            if (!isPunct(m_i + 1, ','))
                break;
        }
        if (!isPunct(++m_i, ')'))
            return;
        ++m_i;
    } else {
        // Without a column list the table's stored columns are taken in the order columnsOf gives,
        // and values are paired with them by position.
        for (const StoredColumn& column : m_storedValues->columnsOf(table))
            columns.push_back(column.name);
    }
    if (table.isEmpty())
        return;
    if (isWord(m_i, "select")) {
        ++m_i;
        readSelectList([&](std::size_t column, const Expr& value) {
            if (column < columns.size())
                convertStoredValue(table, columns[column], value);
        });
        return;
    }
    if (!isWord(m_i, "values"))
        return;
    ++m_i;
    while (isPunct(m_i, '(')) {
        ++m_i;
        for (std::size_t column = 0;; ++column) {
            const Expr value = parse(0);
            if (value.empty())
                return;
            // Values beyond the known columns are still parsed, so their own rewrites happen, but
            // they are not converted.
            if (column < columns.size())
                convertStoredValue(table, columns[column], value);
            if (!isPunct(m_i, ','))
                break;
            ++m_i;
        }
        // A row must end in ")" followed by "," to read another; the last row ends the walk with
        // m_i just past its ")".
        if (!isPunct(m_i, ')') || !isPunct(++m_i, ','))
            return;
        ++m_i;
    }
}

// UPDATE name [[AS] alias] SET column = value[, column = value]...
void ExpressionTranslator::readAssignments()
{
    m_i = 1;
    const QString table = readQualifiedName();
    // Anything between the table and SET, such as an alias, is skipped.
    while (m_i < m_tokens.size() && !isWord(m_i, "set"))
        ++m_i;
    if (table.isEmpty() || m_i == m_tokens.size())
        return;
    ++m_i;
    for (;;) {
        const QString column = readQualifiedName();
        // The walk ends at the first item that is not "name = value", such as a FROM or WHERE
        // after the last assignment; a qualified target column gives only its last part.
        if (column.isEmpty() || !isPunct(m_i, '='))
            return;
        ++m_i;
        const Expr value = parse(0);
        if (value.empty())
            return;
        convertStoredValue(table, column, value);
        if (!isPunct(m_i, ','))
            return;
        ++m_i;
    }
}

// The value becomes convert('type', value[, NULL, 'source type']) when the column's type
// changes it: a value of the column's own type, or a literal the type keeps, is left.
void ExpressionTranslator::convertStoredValue(const QString& table, const QString& column, const Expr& value)
{
    const StoredColumn* stored = m_storedValues->columnOf(table, column);
    if (!stored || !stored->rule.converts() || value.kind == Kind::Null)
        return;
    const StoredValueRule& rule = stored->rule;
    const QString& declared = stored->declared;
    // Only a literal of one token is offered to keepsLiteral: N'x' spans two tokens and -5 spans
    // the sign and the number, so both are always wrapped.
    if (value.literal && value.last == value.first + 1) {
        using LiteralKind = InsertLiteral::Kind;
        // Integers go as Integer, numeric and float literals as Real, everything else (strings,
        // binary) as Text.
        const LiteralKind kind = value.kind == Kind::Integer                                   ? LiteralKind::Integer
                                 : value.kind == Kind::Numeric || value.kind == Kind::Float ? LiteralKind::Real
                                                                                             : LiteralKind::Text;
        if (rule.keepsLiteral(QByteArrayView(m_text).sliced(startOf(value.first), endOf(value.first) - startOf(value.first)),
                              kind))
            return;
    } else if (!value.literal && sameType(value.declared, declared)) {
        return;
    }
    open(value, "convert(" + SqlQuoting::literal(declared.toUtf8()) + ", ");
    // The source type, when known, follows NULL as the fourth argument: a bigint expression stored
    // in an int column becomes convert('int', x, NULL, 'bigint').
    close(value, value.declared.isEmpty() ? QByteArray(")") : ", NULL, " + SqlQuoting::literal(value.declared.toUtf8()) + ")");
}

void ExpressionTranslator::readTableReference()
{
    if (!isName(m_i))
        return;
    QString table;
    // The ++m_i in the condition steps over the dot; m_i is at least 1 there, so it never ends the
    // loop.
    do
        table = QString::fromUtf8(SqlTokenizer::unquote(m_text, m_tokens[m_i++]));
    while (isPunct(m_i, '.') && isName(m_i + 1) && ++m_i);
    // Both the table and its alias are keyed in lower case and map to the table as written, which
    // lets parseColumn resolve a qualifier without regard to case.
    m_tables.insert(table.toLower(), table);
    if (isWord(m_i, "as"))
        ++m_i;
    // A name followed by "(" is not taken as an alias.
    if (isName(m_i) && !isPunct(m_i + 1, '('))
        m_tables.insert(QString::fromUtf8(SqlTokenizer::unquote(m_text, m_tokens[m_i++])).toLower(), table);
}

void ExpressionTranslator::readSelectList(const std::function<void(std::size_t, const Expr&)>& itemRead)
{
    if (isWord(m_i, "distinct") || isWord(m_i, "all"))
        ++m_i;
    // TOP takes either a bracketed expression or a single token, then an optional PERCENT.
    if (isWord(m_i, "top")) {
        ++m_i;
        if (isPunct(m_i, '('))
            parseBracket();
        else
            ++m_i;
        if (isWord(m_i, "percent"))
            ++m_i;
    }
    std::size_t position = 0;
    do {
        const std::size_t editsBefore = m_edits.size();
        const Expr item = parse(0);
        if (item.empty())
            return;
        if (itemRead)
            itemRead(position++, item);
        const bool named = isWord(m_i, "as") || (isName(m_i) && !isWord(m_i, "from"));
        const QByteArray name = textOf(item.first, item.last);
        // SQLite reads no NUL in a name: such an item keeps the name SQLite gives it.
        if (m_edits.size() != editsBefore && !named && !name.contains('\0')) {
            close(item, " AS " + SqlQuoting::name(name));
            m_givenNames.push_back(QString::fromUtf8(name));
        }
        // A plain column contributes an empty type here; any other item contributes its declared
        // type, which may be empty too.
        m_resultTypes.push_back(item.column ? QString() : item.declared);
        // Skips the alias, if any; the loop's ++m_i then steps over the comma and is never zero,
        // so only the comma test ends the loop.
        if (isWord(m_i, "as"))
            ++m_i;
        if (isName(m_i))
            ++m_i;
    } while (isPunct(m_i, ',') && ++m_i);
}

void ExpressionTranslator::scanToEnd()
{
    // An empty parse means the token starts no expression (a keyword, stray punctuation);
    // skipUnparsed then handles it and always moves m_i on.
    while (m_i < m_tokens.size()) {
        if (parse(0).empty())
            skipUnparsed();
    }
}

// From just after "(" of a subquery up to its ")".
void ExpressionTranslator::scanSubquery()
{
    // Stops at ")" without consuming it; the caller takes the bracket.
    while (m_i < m_tokens.size() && !isPunct(m_i, ')')) {
        if (parse(0).empty())
            skipUnparsed();
    }
}

void ExpressionTranslator::skipUnparsed()
{
    if (isWord(m_i, "offset"))
        rewriteOffset();
    else if ((isWord(m_i, "cross") || isWord(m_i, "outer")) && isWord(m_i + 1, "apply"))
        applyJoin();
    else
        ++m_i;
}

// CROSS|OUTER APPLY (SELECT [TOP n] list FROM table [[AS] a] [WHERE c] [ORDER BY o]) [AS] x
// → [LEFT] JOIN (SELECT list, a.rowid AS key FROM table [AS] a) AS x
//     ON x.key IN (SELECT a.rowid FROM table AS a [WHERE c] [ORDER BY o] [LIMIT n])
// The correlated conditions stay in the IN subquery, which SQLite runs for
// each outer row and which picks the joined rows by rowid.
void ExpressionTranslator::applyJoin()
{
    // For example, CROSS APPLY (SELECT TOP 1 o.id FROM orders o WHERE o.c = c.id ORDER BY o.d) AS
    // x becomes JOIN (SELECT o.id, o.rowid AS "tessaly_apply_key" FROM orders o) AS x ON
    // x."tessaly_apply_key" IN (SELECT o.rowid FROM orders AS o WHERE o.c = c.id ORDER BY o.d
    // LIMIT 1), give or take blanks.
    const std::size_t applyFirst = m_i;
    const QString what = isWord(m_i, "outer") ? QStringLiteral("OUTER APPLY") : QStringLiteral("CROSS APPLY");
    const auto unsupported = [&what]() {
        return DalError(QStringLiteral("%1 can join only a derived table over one table: "
                                       "(SELECT [TOP n] ... FROM table [WHERE ...] [ORDER BY ...]) AS name.")
                            .arg(what));
    };
    const std::size_t open = m_i + 2;
    if (!isPunct(open, '(') || !isWord(open + 1, "select"))
        throw unsupported();
    std::size_t j = open + 2;
    QByteArray limit;
    if (isWord(j, "top")) {
        const bool bracketed = isPunct(j + 1, '(');
        // TOP (5) takes the token inside the bracket and TOP 5 the token after TOP; only a
        // one-token count is carried into LIMIT.
        limit = textOf(bracketed ? j + 2 : j + 1, bracketed ? j + 3 : j + 2);
        j += bracketed ? 4 : 2;
    }
    const std::size_t listFirst = j;
    std::size_t from = 0;
    std::size_t tail = 0;
    std::size_t close = 0;
    // Finds, at bracket depth 0, the first FROM, the first WHERE or ORDER after it, and the ")"
    // that closes the APPLY's bracket; grouping, set operators, joins, DISTINCT and a second table
    // after a comma are refused.
    for (int depth = 0; j < m_tokens.size() && close == 0; ++j) {
        if (isPunct(j, '(')) {
            ++depth;
        } else if (isPunct(j, ')')) {
            // A ")" at depth 0 is the APPLY's own bracket and ends the loop; deeper ones just
            // lower the depth.
            close = depth-- == 0 ? j : 0;
        } else if (depth == 0 && (isWord(j, "group") || isWord(j, "having") || isWord(j, "union") || isWord(j, "join")
                                  || isWord(j, "distinct") || isWord(j, "except") || isWord(j, "intersect")
                                  || (from > 0 && tail == 0 && isPunct(j, ',')))) {
            throw unsupported();
        } else if (depth == 0 && isWord(j, "from") && from == 0) {
            from = j;
        } else if (depth == 0 && from > 0 && tail == 0 && (isWord(j, "where") || isWord(j, "order"))) {
            tail = j;
        }
    }
    if (from == 0 || close == 0 || !isName(from + 1))
        throw unsupported();
    tail = tail == 0 ? close : tail;
    std::size_t tableLast = from + 2;
    while (isPunct(tableLast, '.') && isName(tableLast + 1))
        tableLast += 2;
    const QByteArray table = textOf(from + 1, tableLast);
    std::size_t aliasToken = isWord(tableLast, "as") ? tableLast + 1 : tableLast;
    // The alias is the word after the table, with or without AS; with none, the table's last name
    // part stands in, so "FROM dbo.orders" uses orders.
    const QByteArray alias = aliasToken < tail && isName(aliasToken) ? textOf(aliasToken, aliasToken + 1)
                                                                     : textOf(tableLast - 1, tableLast);
    // Anything between the alias and WHERE, ORDER or the bracket's end is refused.
    if (aliasToken < tail && aliasToken + 1 != tail)
        throw unsupported();
    const std::size_t nameToken = isWord(close + 1, "as") ? close + 2 : close + 1;
    if (!isName(nameToken))
        throw unsupported();
    const QByteArray name = textOf(nameToken, nameToken + 1);
    m_applies.push_back({QString::fromUtf8(SqlTokenizer::unquote(m_text, m_tokens[nameToken])).toLower(),
                         applyColumnNames(listFirst, from)});
    // This extra key column would show up in a bare * over the join, which is why
    // expandStarsOverApply lists the recorded items instead.
    const QByteArray key = "\"tessaly_apply_key\"";
    edit(startOf(applyFirst), endOf(listFirst - 1), what.startsWith(QLatin1String("OUTER")) ? "LEFT JOIN (SELECT" : "JOIN (SELECT",
         TextEdit::Rank::Replace);
    edit(startOf(from), startOf(from), ", " + alias + ".rowid AS " + key + " ", TextEdit::Rank::Open);
    edit(startOf(tail), startOf(tail),
         ") AS " + name + " ON " + name + "." + key + " IN (SELECT " + alias + ".rowid FROM " + table + " AS " + alias + " ",
         TextEdit::Rank::Open);
    // The bracket and the APPLY name are replaced since the name was already written into the
    // join; TOP becomes LIMIT inside the IN subquery.
    edit(startOf(close), endOf(nameToken), limit.isEmpty() ? ")" : " LIMIT " + limit + ")", TextEdit::Rank::Replace);
    // Its items are named as the user wrote them, which the outer * refers to; they are
    // not columns of the statement's result.
    m_i = listFirst;
    const std::size_t statementColumns = m_resultTypes.size();
    // Scanning resumes from the inner FROM after this, so the rest of the bracket is translated by
    // the enclosing scan.
    readSelectList();
    m_resultTypes.resize(statementColumns);
}

std::size_t ExpressionTranslator::pastGroup(std::size_t i) const
{
    // Past a single token, or past the whole bracket group that starts at i; an unclosed bracket
    // gives the end of the token list.
    if (!isPunct(i, '('))
        return i + 1;
    for (int depth = 0; i < m_tokens.size(); ++i) {
        if (isPunct(i, '('))
            ++depth;
        else if (isPunct(i, ')') && --depth == 0)
            return i + 1;
    }
    return i;
}

std::vector<QByteArray> ExpressionTranslator::applyColumnNames(std::size_t first, std::size_t end) const
{
    std::vector<QByteArray> names;
    // Items are split at commas outside brackets; any item ending in * empties the list, which
    // leaves every star over this APPLY unexpanded.
    for (std::size_t item = first; item < end;) {
        std::size_t next = item;
        while (next < end && !isPunct(next, ','))
            next = pastGroup(next);
        const std::size_t last = next - 1;
        if (isPunct(last, '*'))
            return {};
        const bool aliased = last > item && isName(last) && !isPunct(last - 1, '.');
        const bool column = isName(last) && (last == item || isPunct(last - 1, '.'));
        // An alias or a column gives its own name, so "o.id" gives id and "price * 2 AS total"
        // gives total; any other item gives its full text, matching the AS name readSelectList
        // gives such an item when it rewrites it.
        names.push_back(aliased || column ? SqlQuoting::name(SqlTokenizer::unquote(m_text, m_tokens[last]))
                                          : SqlQuoting::name(textOf(item, next)));
        item = next + 1;
    }
    return names;
}

void ExpressionTranslator::expandStarsOverApply()
{
    // Skips DISTINCT, ALL, TOP with its count or bracket, and PERCENT to reach the first item.
    std::size_t i = 1;
    if (isWord(i, "distinct") || isWord(i, "all"))
        ++i;
    if (isWord(i, "top"))
        i = pastGroup(i + 1);
    if (isWord(i, "percent"))
        ++i;
    std::size_t from = i;
    while (from < m_tokens.size() && !isWord(from, "from"))
        from = pastGroup(from);
    for (std::size_t item = i; item < from;) {
        std::size_t next = item;
        while (next < from && !isPunct(next, ','))
            next = pastGroup(next);
        QByteArray expansion;
        // A bare * expands over every FROM item; x.* expands only when x names an APPLY, since
        // applyColumnsOf gives nothing otherwise and no edit is made.
        if (next == item + 1 && isPunct(item, '*'))
            expansion = starOverFromItems(from);
        else if (next == item + 3 && isPunct(item + 1, '.') && isPunct(item + 2, '*'))
            expansion = applyColumnsOf(item);
        if (!expansion.isEmpty())
            edit(startOf(item), endOf(next - 1), expansion, TextEdit::Rank::Replace);
        item = next + 1;
    }
}

QByteArray ExpressionTranslator::starOverFromItems(std::size_t from) const
{
    static constexpr std::array ends = {"where", "group", "order", "having", "union", "except", "intersect", "limit", "offset"};
    QByteArray star;
    bool expectItem = true;
    bool applied = false;
    // Walks the FROM items up to a clause word, ")" or ";". Each item's exposed name is its alias
    // or its last name part; other tokens, such as ON conditions and JOIN kinds, are stepped over.
    for (std::size_t i = from + 1; i < m_tokens.size() && !isPunct(i, ')') && !isPunct(i, ';');) {
        if (std::any_of(ends.begin(), ends.end(), [&](const char* word) { return isWord(i, word); }))
            break;
        if (isPunct(i, ',') || isWord(i, "join") || isWord(i, "apply")) {
            applied = isWord(i, "apply");
            expectItem = true;
            ++i;
            continue;
        }
        if (!expectItem) {
            i = pastGroup(i);
            continue;
        }
        expectItem = false;
        std::size_t exposed = i;
        for (i = pastGroup(i); isPunct(i, '.') && isName(i + 1); i += 2)
            exposed = i + 1;
        if (isWord(i, "as"))
            ++i;
        if (isName(i))
            exposed = i++;
        // An item after APPLY lists its recorded columns and any other gives name.*, so "FROM
        // customers c CROSS APPLY (...) AS x" expands * to c.*, x.id with id quoted; an APPLY
        // without recorded columns empties the whole expansion and the star stays as written.
        const QByteArray columns = applied ? applyColumnsOf(exposed) : textOf(exposed, exposed + 1) + ".*";
        if (columns.isEmpty())
            return {};
        star += (star.isEmpty() ? "" : ", ") + columns;
    }
    return star;
}

QByteArray ExpressionTranslator::applyColumnsOf(std::size_t i) const
{
    // The APPLY is found without regard to case, while the prefix keeps the name as the user spelt
    // it.
    const QString name = QString::fromUtf8(SqlTokenizer::unquote(m_text, m_tokens[i])).toLower();
    const auto apply = std::find_if(m_applies.begin(), m_applies.end(), [&](const ApplyColumns& candidate) {
        return candidate.name == name;
    });
    QByteArray columns;
    if (apply == m_applies.end())
        return columns;
    for (const QByteArray& column : apply->columns)
        columns += (columns.isEmpty() ? "" : ", ") + textOf(i, i + 1) + "." + column;
    return columns;
}

ExpressionTranslator::Operator ExpressionTranslator::operatorAt(std::size_t i) const
{
    if (i >= m_tokens.size())
        return Operator{};
    if (m_tokens[i].kind == TokenKind::Punct) {
        const char c = m_text[startOf(i)];
        // Two-character operators come from two adjacent punctuation tokens: "==", "<>", "<=",
        // ">=", "!=", "!<", "!>" and "||"; tokens says how many to consume.
        const char next = i + 1 < m_tokens.size() && adjacent(i + 1) && m_tokens[i + 1].kind == TokenKind::Punct
            ? m_text[startOf(i + 1)]
            : '\0';
        switch (c) {
        case '=': return {Op::Compare, comparePrecedence, next == '=' ? 2u : 1u};
        case '<': return {Op::Compare, comparePrecedence, next == '>' || next == '=' ? 2u : 1u};
        case '>': return {Op::Compare, comparePrecedence, next == '=' ? 2u : 1u};
        case '!': return next == '=' || next == '<' || next == '>' ? Operator{Op::Compare, comparePrecedence, 2} : Operator{};
        case '+': return {Op::Add, additivePrecedence, 1};
        case '-': return {Op::Subtract, additivePrecedence, 1};
        case '|': return {Op::Concat, additivePrecedence, next == '|' ? 2u : 1u};
        case '&':
        case '^': return {Op::Concat, additivePrecedence, 1};
        case '*': return {Op::Multiply, 6, 1};
        case '/':
        case '%': return {Op::Divide, 6, 1};
        default: return Operator{};
        }
    }
    // NOT counts as part of the operator only before LIKE, IN or BETWEEN; a NOT anywhere else is
    // no binary operator and ends the expression on its left.
    const bool negated = isWord(i, "not");
    const std::size_t word = negated ? i + 1 : i;
    const std::size_t tokens = negated ? 2 : 1;
    if (isWord(word, "like"))
        return {Op::Like, comparePrecedence, tokens, negated};
    if (isWord(word, "in"))
        return {Op::In, comparePrecedence, tokens, negated};
    if (isWord(word, "between"))
        return {Op::Between, comparePrecedence, tokens, negated};
    if (negated)
        return Operator{};
    if (isWord(i, "is"))
        return {Op::Is, comparePrecedence, 1};
    if (isWord(i, "and"))
        return {Op::And, 2, 1};
    if (isWord(i, "or"))
        return {Op::Or, 1, 1};
    if (isWord(i, "collate"))
        return {Op::Collate, 8, 1};
    return Operator{};
}

// Every nesting of the parse passes here, so the depth counted here bounds the stack.
ExpressionTranslator::Expr ExpressionTranslator::parse(int minPrecedence)
{
    // The scope guard lowers the depth again when a nested parse throws, so the count stays right
    // while unwinding. The error points at the current token, or at the text's end when none is
    // left.
    if (m_depth == maxDepth) {
        const int offset = m_i < m_tokens.size() ? startOf(m_i) : int(m_text.size());
        throw EngineError::inStatement(
            QStringLiteral("Expression tree is too deeply nested (maximum depth %1).").arg(maxDepth), m_lineAt(offset));
    }
    ++m_depth;
    const auto leave = qScopeGuard([this] { --m_depth; });
    return parseOperators(minPrecedence);
}

ExpressionTranslator::Expr ExpressionTranslator::parseOperators(int minPrecedence)
{
    // Precedence climbing: an operator is taken only when it binds at least as tightly as
    // minPrecedence, and binary reads its right side one level higher, so "a - b - c" groups as (a
    // - b) - c and "a + b * c" as a + (b * c).
    Expr left = parseUnary();
    if (left.empty())
        return left;
    while (true) {
        const Operator op = operatorAt(m_i);
        if (op.op == Op::None || op.precedence < minPrecedence)
            return left;
        const std::size_t opToken = m_i;
        m_i += op.tokens;
        left = binary(left, opToken, op);
    }
}

ExpressionTranslator::Expr ExpressionTranslator::binary(const Expr& left, std::size_t opToken, const Operator& op)
{
    // The result starts as a copy of left, so its span begins where left begins; being a column or
    // literal and the declared type no longer hold for the combined expression.
    Expr result = left;
    result.column = false;
    result.literal = false;
    result.declared.clear();
    switch (op.op) {
    case Op::Is:
        if (isWord(m_i, "not"))
            ++m_i;
        // IS [NOT] reads its right side at additive strength, so "a IS NULL AND b" stops before
        // AND.
        result.last = parse(additivePrecedence).last;
        result.kind = Kind::Bit;
        return result;
    case Op::In:
        // IN takes one primary: a bracketed list or subquery.
        result.last = parsePrimary().last;
        result.kind = Kind::Bit;
        return result;
    case Op::Between:
        // Both bounds are read at additive strength so the AND between them is consumed here, not
        // taken as a logical AND.
        parse(additivePrecedence);
        if (isWord(m_i, "and"))
            ++m_i;
        result.last = parse(additivePrecedence).last;
        result.kind = Kind::Bit;
        return result;
    case Op::Like: return like(left, opToken, op);
    case Op::Collate:
        // COLLATE consumes the collation's name token without rewriting it.
        if (m_i < m_tokens.size())
            ++m_i;
        result.last = m_i;
        return result;
    default: break;
    }
    const Expr right = parse(op.precedence + 1);
    // With nothing on the right the result keeps the left's span.
    if (right.empty())
        return result;
    result.last = right.last;
    switch (op.op) {
    case Op::Add: return addition(left, opToken, right);
    case Op::Subtract:
        // A datetime minus a number becomes an addition of the negated number: "d - 1" turns into
        // tessaly_add(d, -(1)).
        if (left.kind == Kind::DateTime && isNumberKind(right.kind)) {
            open(left, "tessaly_add(");
            replaceToken(opToken, ", -(");
            close(right, "))");
            result.kind = Kind::DateTime;
            result.declared = declaredOfKind(Kind::DateTime);
            return result;
        }
        [[fallthrough]];
    case Op::Multiply:
        result.kind = isNumberKind(left.kind) && isNumberKind(right.kind) ? higherNumber(left.kind, right.kind) : Kind::Unknown;
        break;
    case Op::Divide: {
        // Only a one-token literal whose text reads as a non-zero number is left bare: "x / 2"
        // stays, while "x / 0" and "x / y" divide by tessaly_divisor(...).
        const bool nonZeroLiteral = right.literal && right.kind != Kind::Null && right.last == right.first + 1
            && textOf(right.first, right.last).toDouble() != 0;
        if (!nonZeroLiteral) {
            open(right, "tessaly_divisor(");
            close(right, ")");
        }
        result.kind = isNumberKind(left.kind) && isNumberKind(right.kind) ? higherNumber(left.kind, right.kind) : Kind::Unknown;
        break;
    }
    case Op::Compare:
        compareTexts(left, right);
        result.kind = Kind::Bit;
        return result;
    case Op::Concat: result.kind = Kind::Unknown; break;
    default: result.kind = Kind::Bit; return result;
    }
    // A numeric result is given no declared type.
    if (result.kind != Kind::Unknown && result.kind != Kind::Numeric)
        result.declared = declaredOfKind(result.kind);
    keepInRange(result, left, opToken, right);
    return result;
}

void ExpressionTranslator::keepInRange(Expr& result, const Expr& left, std::size_t opToken, const Expr& right)
{
    // The first byte of the operator token is passed to the range function as a one-character
    // string.
    const char op = m_text[startOf(opToken)];
    const char* function = nullptr;
    // Integer results with neither side bit are checked: "a * b" over int columns becomes
    // tessaly_int(a, '*', b), and with a bigint side, including an integer literal above
    // 2147483647, tessaly_bigint; float results other than % go through tessaly_float.
    if (result.kind == Kind::Integer && left.kind != Kind::Bit && right.kind != Kind::Bit) {
        const bool wide = isBigint(left.declared) || isBigint(right.declared);
        result.declared = wide ? QStringLiteral("bigint") : QStringLiteral("int");
        function = wide ? "tessaly_bigint(" : "tessaly_int(";
    } else if (result.kind == Kind::Float && op != '%') {
        function = "tessaly_float(";
    } else {
        return;
    }
    open(left, function);
    replaceToken(opToken, QByteArray(", '") + op + "', ");
    close(right, ")");
}

// Character data on both sides concatenates; numbers on both sides add as
// SQLite adds; anything else is left to tessaly_add, value by value. NULL on
// either side gives NULL whatever the other side is.
ExpressionTranslator::Expr ExpressionTranslator::addition(const Expr& left, std::size_t opToken, const Expr& right)
{
    Expr result = left;
    result.column = false;
    result.literal = false;
    result.last = right.last;
    result.declared.clear();
    // NULL on either side gives Null with no edit.
    if (left.kind == Kind::Null || right.kind == Kind::Null) {
        result.kind = Kind::Null;
        return result;
    }
    if (left.kind == Kind::Character && right.kind == Kind::Character) {
        // Two character values concatenate: "a + b" becomes (a || b).
        open(left, "(");
        replaceToken(opToken, "||");
        close(right, ")");
        result.kind = Kind::Character;
    } else if (isNumberKind(left.kind) && isNumberKind(right.kind)) {
        result.kind = higherNumber(left.kind, right.kind);
    } else {
        // datetime is above character data: the text converts to datetime and,
        // added to the other side, counts its days since 1900-01-01.
        const bool dateAndText = (left.kind == Kind::DateTime && right.kind == Kind::Character)
            || (left.kind == Kind::Character && right.kind == Kind::DateTime);
        if (dateAndText) {
            const Expr& text = left.kind == Kind::Character ? left : right;
            open(text, "convert('float', convert('datetime', ");
            close(text, "), NULL, 'datetime')");
        }
        // Mixed or unknown kinds, such as a parameter plus a column, are left to tessaly_add(left,
        // right) to settle value by value.
        open(left, "tessaly_add(");
        replaceToken(opToken, ",");
        close(right, ")");
        const bool dated = left.kind == Kind::DateTime || right.kind == Kind::DateTime;
        result.kind = dated ? Kind::DateTime : Kind::Unknown;
    }
    if (result.kind != Kind::Numeric)
        result.declared = declaredOfKind(result.kind);
    keepInRange(result, left, opToken, right);
    return result;
}

// Texts compare without regard to case, as the dialect's default collation
// does: a column by its own collation (NOCASE for the columns this layer
// creates, which SQLite and every other tool apply in the same way, so indexes
// stay usable), everything else, and a column against a literal with letters
// beyond ASCII, by tessaly_nocase.
void ExpressionTranslator::compareTexts(const Expr& left, const Expr& right)
{
    // Only comparisons where one side is character data and the other is character data or unknown
    // are touched.
    const bool texts = (left.kind == Kind::Character || left.kind == Kind::Unknown)
        && (right.kind == Kind::Character || right.kind == Kind::Unknown)
        && (left.kind == Kind::Character || right.kind == Kind::Character);
    // In UPDATE ... SET col = value the "=" is an assignment, which the general scan would
    // otherwise read as a comparison.
    const bool assignment = isWord(0, "update") && left.column && left.first > 0
        && (isWord(left.first - 1, "set") || isPunct(left.first - 1, ','));
    if (!texts || assignment)
        return;
    const bool columns = left.column || right.column;
    const bool wideLiteral = (left.literal && !isPlainAscii(textOf(left.first, left.last)))
        || (right.literal && !isPlainAscii(textOf(right.first, right.last)));
    // A comparison involving a column with only ASCII literals stays bare so the column's
    // collation applies; without a column, or with a non-ASCII literal, the left side is wrapped:
    // "'a' = 'A'" becomes ('a') COLLATE tessaly_nocase = 'A'.
    if (columns && !wideLiteral)
        return;
    open(left, "(");
    close(left, ") COLLATE tessaly_nocase");
}

ExpressionTranslator::Expr ExpressionTranslator::like(const Expr& left, std::size_t opToken, const Operator& op)
{
    Expr result = left;
    result.column = false;
    result.literal = false;
    result.kind = Kind::Bit;
    // The pattern and escape are read at additive strength, so "x LIKE 'a%' AND y" stops before
    // AND; the ESCAPE word becomes a comma, turning the escape into a third argument.
    const Expr pattern = parse(additivePrecedence);
    result.last = pattern.last;
    Expr escape;
    if (isWord(m_i, "escape")) {
        const std::size_t escapeToken = m_i++;
        escape = parse(additivePrecedence);
        if (!escape.empty()) {
            result.last = escape.last;
            replaceToken(escapeToken, ",");
        }
    }
    const QByteArray patternText = pattern.empty() ? QByteArray() : textOf(pattern.first, pattern.last);
    // An all-ASCII literal pattern with no "[" and no ESCAPE is left to SQLite's own LIKE; a
    // bracket class, a non-ASCII letter, an escape or a pattern that is not a literal goes through
    // tessaly_like.
    const bool plainPattern = pattern.literal && isPlainAscii(patternText) && !patternText.contains('[');
    if (pattern.empty() || (plainPattern && escape.empty()))
        return result;
    // "name NOT LIKE '[a-c]%'" becomes NOT tessaly_like(name, '[a-c]%'): the LIKE or NOT LIKE
    // tokens are replaced by the comma.
    open(left, op.negated ? "NOT tessaly_like(" : "tessaly_like(");
    edit(startOf(opToken), endOf(opToken + op.tokens - 1), ",", TextEdit::Rank::Replace);
    close(escape.empty() ? pattern : escape, ")");
    return result;
}

ExpressionTranslator::Expr ExpressionTranslator::parseUnary()
{
    if (m_i >= m_tokens.size())
        return Expr::of(m_i, m_i);
    const std::size_t first = m_i;
    // A sign or ~ binds its operand at unary strength, so "-a * b" reads as (-a) * b; the operand
    // keeps its kind and literal flag but is no longer a bare column.
    if (isPunct(m_i, '-') || isPunct(m_i, '+') || isPunct(m_i, '~')) {
        ++m_i;
        Expr operand = parse(unaryPrecedence);
        // With no operand the cursor goes back to the sign and an empty expression is returned
        // there.
        if (operand.empty()) {
            m_i = first;
            return Expr::of(first, first);
        }
        operand.first = first;
        operand.column = false;
        return operand;
    }
    if (isWord(m_i, "not")) {
        ++m_i;
        // NOT's operand is read above AND, so "NOT a = b AND c" negates only a = b.
        Expr operand = parse(3);
        return Expr::of(first, operand.empty() ? m_i : operand.last, Kind::Bit);
    }
    if (isWord(m_i, "exists")) {
        ++m_i;
        const Expr query = parsePrimary();
        return Expr::of(first, query.empty() ? m_i : query.last, Kind::Bit);
    }
    return parsePrimary();
}

ExpressionTranslator::Expr ExpressionTranslator::literalOf(std::size_t first, std::size_t last, Kind kind)
{
    // Moves the cursor past the literal's tokens. A numeric literal gets no declared type.
    m_i = last;
    Expr literal = Expr::of(first, last, kind);
    literal.literal = true;
    literal.declared = kind == Kind::Numeric ? QString() : declaredOfKind(kind);
    return literal;
}

ExpressionTranslator::Expr ExpressionTranslator::parsePrimary()
{
    const std::size_t i = m_i;
    if (i >= m_tokens.size())
        return Expr::of(i, i);
    const SqlTokenizer::Token& token = m_tokens[i];
    switch (token.kind) {
    case TokenKind::Number: {
        const QByteArray text = textOf(i, i + 1);
        // Hex numbers are binary, numbers with an exponent float, those with a point numeric and
        // the rest integers; an integer above 2147483647, such as 3000000000, is declared bigint
        // so arithmetic on it goes to tessaly_bigint.
        if (text.startsWith("0x") || text.startsWith("0X"))
            return literalOf(i, i + 1, Kind::Binary);
        if (text.contains('e') || text.contains('E'))
            return literalOf(i, i + 1, Kind::Float);
        if (text.contains('.'))
            return literalOf(i, i + 1, Kind::Numeric);
        Expr integer = literalOf(i, i + 1, Kind::Integer);
        if (text.toDouble() > 2147483647.0)
            integer.declared = QStringLiteral("bigint");
        return integer;
    }
    case TokenKind::String:
        // A single-quoted string is a literal; a string token in other quotes is read as a name.
        if (m_text[token.start] == '\'')
            return literalOf(i, i + 1, Kind::Character);
        return parseColumn();
    case TokenKind::Variable:
        ++m_i;
        // Only @@identity has a known kind; other variables are Unknown.
        return Expr::of(i, i + 1, isWord(i, "@@identity") ? Kind::Integer : Kind::Unknown);
    case TokenKind::Punct:
        if (isPunct(i, '('))
            return parseBracket();
        // * and ? consume one token as an Unknown expression; other punctuation starts no
        // expression and nothing is consumed.
        if (isPunct(i, '*') || isPunct(i, '?')) {
            ++m_i;
            return Expr::of(i, i + 1);
        }
        return Expr::of(i, i);
    case TokenKind::QuotedName: return parseColumn();
    default: break;
    }
    // N directly followed by a single-quoted string, with no blank between, is one Character
    // literal of two tokens.
    if (isWord(i, "n") && i + 1 < m_tokens.size() && m_tokens[i + 1].kind == TokenKind::String
        && adjacent(i + 1) && m_text[startOf(i + 1)] == '\'')
        return literalOf(i, i + 2, Kind::Character);
    if (isWord(i, "null"))
        return literalOf(i, i + 1, Kind::Null);
    if (isWord(i, "case"))
        return parseCase();
    if (isWord(i, "cast") && isPunct(i + 1, '('))
        return parseCast();
    if (isWord(i, "convert") && isPunct(i + 1, '('))
        return parseConvert();
    // A keyword ends an expression: the empty result at it lets callers such as scanToEnd deal
    // with the keyword.
    if (isKeyword(i))
        return Expr::of(i, i);
    if (isPunct(i + 1, '('))
        return parseCall();
    return parseColumn();
}

// ( subquery ), ( expression ) or ( list ).
ExpressionTranslator::Expr ExpressionTranslator::parseBracket()
{
    const std::size_t first = m_i++;
    Expr inner;
    // A subquery is scanned so its own expressions are translated, but the bracket's kind stays
    // Unknown.
    if (isWord(m_i, "select") || isWord(m_i, "with")) {
        scanSubquery();
    } else {
        inner = parse(0);
        while (isPunct(m_i, ',')) {
            ++m_i;
            // A list has no single kind; its items are still parsed for their rewrites.
            inner.kind = Kind::Unknown;
            parse(0);
        }
        // Any leftover before ")" is scanned as in a subquery.
        if (!isPunct(m_i, ')'))
            scanSubquery();
    }
    if (isPunct(m_i, ')'))
        ++m_i;
    Expr result = Expr::of(first, m_i, inner.empty() ? Kind::Unknown : inner.kind);
    result.declared = inner.declared;
    // The bracket counts as a literal only when its inside is a one-token literal.
    result.literal = inner.literal && inner.last == inner.first + 1;
    return result;
}

ExpressionTranslator::Expr ExpressionTranslator::parseCase()
{
    const std::size_t first = m_i++;
    Expr result = Expr::of(first, first, Kind::Unknown);
    // A simple CASE's operand is read first.
    if (!isWord(m_i, "when"))
        parse(0);
    while (isWord(m_i, "when") || isWord(m_i, "then") || isWord(m_i, "else")) {
        const bool value = !isWord(m_i, "when");
        ++m_i;
        const Expr part = parse(0);
        // The kind and declared type come from the first THEN or ELSE value that is not NULL; WHEN
        // conditions play no part, so "CASE WHEN x THEN NULL ELSE 1 END" is an integer.
        if (value && result.kind == Kind::Unknown && part.kind != Kind::Null) {
            result.kind = part.kind;
            result.declared = part.declared;
        }
    }
    if (isWord(m_i, "end"))
        ++m_i;
    result.last = m_i;
    return result;
}

// A type name: its words and the bracket of its arguments.
void ExpressionTranslator::skipTypeName()
{
    // Takes every word, as in "double precision", and the argument bracket, as in "numeric(10,2)".
    while (m_i < m_tokens.size() && m_tokens[m_i].kind == TokenKind::Word)
        ++m_i;
    if (isPunct(m_i, '(')) {
        while (m_i < m_tokens.size() && !isPunct(m_i, ')'))
            ++m_i;
        ++m_i;
    }
}

// CAST(x AS type) → convert('type', x[, NULL, 'source type']).
ExpressionTranslator::Expr ExpressionTranslator::parseCast()
{
    const std::size_t castToken = m_i;
    const std::size_t openToken = m_i + 1;
    m_i += 2;
    const Expr value = parse(0);
    // A CAST not of the form CAST(x AS type) is returned as an Unknown span without edits.
    if (value.empty() || !isWord(m_i, "as"))
        return Expr::of(castToken, m_i);
    const std::size_t asToken = m_i++;
    const std::size_t typeFirst = m_i;
    skipTypeName();
    const std::size_t typeLast = m_i;
    if (typeLast == typeFirst || !isPunct(m_i, ')'))
        return Expr::of(castToken, m_i);
    const std::size_t closeToken = m_i++;
    const QByteArray type = textOf(typeFirst, typeLast);
    Expr result = Expr::of(castToken, m_i, kindOfDeclared(QString::fromUtf8(type)));
    result.declared = QString::fromUtf8(type);
    // A money or smallmoney target with a number source takes the shorter path; anything else
    // becomes convert('type', x), with ", NULL, 'source'" in place of AS type when x's type is
    // known: CAST(n AS varchar(10)) with n int gives convert('varchar(10)', n, NULL, 'int').
    if (result.kind == Kind::Money && isNumberKind(value.kind)) {
        castNumberToMoney(castToken, asToken, closeToken, type);
        return result;
    }
    edit(startOf(castToken), endOf(openToken), "convert(" + SqlQuoting::literal(type) + ", ", TextEdit::Rank::Replace);
    const QByteArray source = value.declared.isEmpty() ? QByteArray() : ", NULL, " + SqlQuoting::literal(value.declared.toUtf8());
    edit(startOf(asToken), endOf(typeLast - 1), source, TextEdit::Rank::Replace);
    return result;
}

// A number to money or smallmoney, as it is common in queries over many rows:
// tessaly_money(x, small) without the general conversion's type lookups.
void ExpressionTranslator::castNumberToMoney(std::size_t castToken, std::size_t asToken, std::size_t closeToken,
                                             const QByteArray& type)
{
    // CAST( is replaced by tessaly_money( and "AS type)" by the flag and the bracket, so CAST(x AS
    // smallmoney) becomes tessaly_money(x, 1) and money gives tessaly_money(x, 0).
    const bool small = type.trimmed().toLower() == "smallmoney";
    edit(startOf(castToken), endOf(castToken + 1), "tessaly_money(", TextEdit::Rank::Replace);
    edit(startOf(asToken), endOf(closeToken), small ? ", 1)" : ", 0)", TextEdit::Rank::Replace);
}

// CONVERT(type, x[, style]): CommandText quotes the type; the source type follows the style.
ExpressionTranslator::Expr ExpressionTranslator::parseConvert()
{
    const std::size_t first = m_i;
    m_i += 2;
    const std::size_t typeFirst = m_i;
    skipTypeName();
    const std::size_t typeLast = m_i;
    // The type tokens are left as written.
    if (!isPunct(m_i, ',') || typeLast == typeFirst)
        return Expr::of(first, m_i);
    ++m_i;
    const Expr value = parse(0);
    bool styled = false;
    if (isPunct(m_i, ',')) {
        ++m_i;
        styled = !parse(0).empty();
    }
    if (!isPunct(m_i, ')'))
        return Expr::of(first, m_i);
    if (!value.declared.isEmpty())
        edit(startOf(m_i), startOf(m_i), (styled ? ", " : ", NULL, ") + SqlQuoting::literal(value.declared.toUtf8()), TextEdit::Rank::Close);
    ++m_i;
    const QString type = QString::fromUtf8(textOf(typeFirst, typeLast));
    Expr result = Expr::of(first, m_i, kindOfDeclared(type));
    result.declared = type;
    return result;
}

ExpressionTranslator::Expr ExpressionTranslator::parseCall()
{
    const std::size_t nameToken = m_i;
    const QString name = QString::fromUtf8(textOf(m_i, m_i + 1)).toLower();
    m_i += 2;
    std::vector<Expr> arguments;
    if (isWord(m_i, "distinct") || isWord(m_i, "all"))
        ++m_i;
    // Arguments are read until ")" or the first empty one; DISTINCT or ALL before them is skipped.
    while (m_i < m_tokens.size() && !isPunct(m_i, ')')) {
        const Expr argument = parse(0);
        if (argument.empty())
            break;
        arguments.push_back(argument);
        if (!isPunct(m_i, ','))
            break;
        ++m_i;
    }
    if (!isPunct(m_i, ')'))
        scanSubquery();
    if (isPunct(m_i, ')'))
        ++m_i;
    Expr call = Expr::of(nameToken, m_i);
    typeCall(call, name, nameToken, arguments);
    return call;
}

void ExpressionTranslator::typeCall(Expr& call, const QString& name, std::size_t nameToken,
                                    const std::vector<Expr>& arguments)
{
    static const QSet<QString> typedByArgument = {QStringLiteral("abs"),   QStringLiteral("ceiling"), QStringLiteral("floor"),
                                                  QStringLiteral("round"), QStringLiteral("sign"),    QStringLiteral("sum"),
                                                  QStringLiteral("min"),   QStringLiteral("max"),     QStringLiteral("avg"),
                                                  QStringLiteral("coalesce"), QStringLiteral("isnull"), QStringLiteral("nullif")};
    call.kind = callKind(name);
    const Expr* first = arguments.empty() ? nullptr : &arguments.front();
    if (call.kind == Kind::Unknown && first && typedByArgument.contains(name)) {
        // Functions typed by their argument take the first argument's kind, except that a bit
        // argument gives Integer for all but MIN and MAX, so SUM over a bit column is an integer.
        call.kind = first->kind == Kind::Bit && name != QLatin1String("min") && name != QLatin1String("max") ? Kind::Integer
                                                                                                           : first->kind;
        call.declared = first->declared;
    }
    if (name == QLatin1String("upper") || name == QLatin1String("lower")) {
        // upper and lower are replaced by tessaly_upper and tessaly_lower.
        replaceToken(nameToken, "tessaly_" + name.toLatin1());
    } else if (name == QLatin1String("avg") && first && first->kind == Kind::Integer) {
        // AVG over integers is cast to INTEGER; money averages are rounded to 4 places.
        open(call, "CAST(");
        close(call, " AS INTEGER)");
    } else if (name == QLatin1String("avg") && first && first->kind == Kind::Money) {
        open(call, "round(");
        close(call, ", 4)");
    } else if (name == QLatin1String("avg") && first && first->kind == Kind::Numeric) {
        const DeclaredType argument = DeclaredType::parse(first->declared);
        // AVG over numeric rounds to the argument's scale but at least 6: numeric(10,2) gives
        // round(..., 6) and numeric(38,6), while numeric(10,8) gives 8.
        const int scale = std::max(argument.argumentCount == 2 ? argument.second : 0, 6);
        open(call, "round(");
        close(call, ", " + QByteArray::number(scale) + ")");
        call.declared = QStringLiteral("numeric(38,%1)").arg(scale);
    } else if (name == QLatin1String("count")) {
        call.declared = QStringLiteral("int");
    }
    if (call.declared.isEmpty() && call.kind != Kind::Numeric)
        call.declared = declaredOfKind(call.kind);
}

ExpressionTranslator::Expr ExpressionTranslator::parseColumn()
{
    const std::size_t first = m_i;
    std::vector<QString> parts{QString::fromUtf8(SqlTokenizer::unquote(m_text, m_tokens[m_i++]))};
    while (isPunct(m_i, '.')) {
        // "t.*" gives an Unknown expression that is not a column.
        if (isPunct(m_i + 1, '*')) {
            m_i += 2;
            return Expr::of(first, m_i);
        }
        if (!isName(m_i + 1))
            break;
        parts.push_back(QString::fromUtf8(SqlTokenizer::unquote(m_text, m_tokens[m_i + 1])));
        m_i += 2;
    }
    Expr column = Expr::of(first, m_i);
    column.column = true;
    QString declared;
    if (parts.size() >= 2) {
        const QString qualifier = parts[parts.size() - 2];
        // A qualifier is looked up as an alias or table name without regard to case and, when
        // unknown, passed on as written.
        declared = m_columnType(m_tables.value(qualifier.toLower(), qualifier), parts.back());
    } else {
        // An unqualified name is asked of each distinct table once; found in two tables it is
        // ambiguous and gets no type, so its kind is Unknown.
        QSet<QString> seen;
        for (const QString& table : std::as_const(m_tables)) {
            if (seen.contains(table.toLower()))
                continue;
            seen.insert(table.toLower());
            const QString type = m_columnType(table, parts.back());
            if (type.isNull())
                continue;
            if (!declared.isNull()) {
                declared.clear();
                break;
            }
            declared = type;
        }
    }
    column.kind = declared.isEmpty() ? Kind::Unknown : kindOfDeclared(declared);
    column.declared = declared;
    return column;
}

// OFFSET m ROW|ROWS [FETCH FIRST|NEXT n ROW|ROWS ONLY] → LIMIT n|-1 OFFSET m.
void ExpressionTranslator::rewriteOffset()
{
    const std::size_t offsetToken = m_i++;
    const std::size_t skipFirst = m_i;
    // The skip count is everything between OFFSET and ROW or ROWS; without ROW(S), or with nothing
    // between, no edit is made.
    while (m_i < m_tokens.size() && !isWord(m_i, "rows") && !isWord(m_i, "row"))
        ++m_i;
    if (m_i >= m_tokens.size() || m_i == skipFirst)
        return;
    const QByteArray skip = textOf(skipFirst, m_i);
    std::size_t last = m_i++;
    QByteArray count = "-1";
    // "OFFSET 10 ROWS FETCH NEXT 5 ROWS ONLY" becomes LIMIT 5 OFFSET 10; without FETCH the count
    // is -1, so "OFFSET 10 ROWS" becomes LIMIT -1 OFFSET 10. A FETCH without ONLY leaves the text
    // unchanged.
    if (isWord(m_i, "fetch") && (isWord(m_i + 1, "first") || isWord(m_i + 1, "next"))) {
        const std::size_t countFirst = m_i + 2;
        std::size_t j = countFirst;
        while (j < m_tokens.size() && !isWord(j, "rows") && !isWord(j, "row"))
            ++j;
        if (j == countFirst || !isWord(j + 1, "only"))
            return;
        count = textOf(countFirst, j);
        last = j + 1;
        m_i = j + 2;
    }
    edit(startOf(offsetToken), endOf(last), "LIMIT " + count + " OFFSET " + skip, TextEdit::Rank::Replace);
}

} // namespace dal
