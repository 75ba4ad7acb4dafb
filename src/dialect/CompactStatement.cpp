/*
 * Sorts one statement's text into the few forms the engine handles itself (INSERT, ALTER TABLE
 * variants, DROP INDEX with a qualified name, SET IDENTITY_INSERT, sp_rename and transaction
 * statements) and fills a CompactStatement with the table, names, clause text and byte offsets
 * each form needs. parse first tries PlainInsert::read and takes its shape as a verbatim
 * single-pass result. Otherwise a TokenCursor reads tokens lazily, without blanks and comments,
 * and one parse function per form advances it word by word. A statement matching no form is
 * returned with its form unchanged from a fresh CompactStatement, while a known form written
 * wrongly throws DalError through TokenCursor::fail. insertColumns later reads the column list by
 * the offsets parse stored, so it must be given the same text.
 */
#include "dialect/CompactStatement.h"

#include "dialect/PlainInsert.h"
#include "dialect/SqlTokenizer.h"
#include "engine/DalError.h"

#include <QVarLengthArray>

#include <array>

namespace dal {

namespace {

using Token = SqlTokenizer::Token;
using Kind = SqlTokenizer::Kind;
using Form = CompactStatement::Form;

// Characters that a VALUES list's rows, quotes, comments or a SELECT start with.
bool mattersInValues(char c)
{
    // Built once, on the first call, as a function-local static; 's' and 'S' only mark where
    // SELECT may start, and valueRows checks the whole word itself.
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> marks{};
        for (const char mark : {'\'', '"', '[', '-', '/', '(', ')', 's', 'S'})
            marks[static_cast<unsigned char>(mark)] = true;
        return marks;
    }();
    return table[static_cast<unsigned char>(c)];
}

// The statement's tokens without blanks and comments, read front to back and
// taken from the text only as far as they are looked at.
class TokenCursor
{
public:
    // Holds a reference to text, so the text must outlive the cursor.
    explicit TokenCursor(const QByteArray& text)
        : m_text(text)
    {
    }

    // Even const queries may tokenize more text, since has() reads on demand into the mutable
    // token list.
    bool atEnd() const { return !has(m_position); }
    bool isWord(const char* word, std::size_t ahead = 0) const
    {
        const std::size_t i = m_position + ahead;
        if (!has(i) || m_tokens[i].kind != Kind::Word)
            return false;
        return SqlTokenizer::spells(m_text.constData() + m_tokens[i].start, m_tokens[i].end - m_tokens[i].start, word);
    }
    bool isPunct(char c) const
    {
        return has(m_position) && m_tokens[m_position].kind == Kind::Punct && m_text[m_tokens[m_position].start] == c;
    }
    bool isName() const
    {
        return has(m_position) && (m_tokens[m_position].kind == Kind::Word || m_tokens[m_position].kind == Kind::QuotedName);
    }
    bool take(const char* word)
    {
        if (!isWord(word))
            return false;
        ++m_position;
        return true;
    }
    bool takePunct(char c)
    {
        if (!isPunct(c))
            return false;
        ++m_position;
        return true;
    }
    void expect(const char* word, const QString& statement)
    {
        if (!take(word))
            fail(statement);
    }
    // One part of a name: a word as it stands, a quoted name without its quotes.
    QString namePart(const QString& statement)
    {
        if (!isName())
            fail(statement);
        // The post-increment consumes the token whether it is a word or a quoted name.
        const Token& token = m_tokens[m_position++];
        if (token.kind == Kind::Word)
            return QString::fromUtf8(m_text.constData() + token.start, token.end - token.start);
        return QString::fromUtf8(SqlTokenizer::unquote(m_text, token));
    }
    // An integer literal, optionally signed.
    qint64 integer(const QString& statement)
    {
        // A sign is its own Punct token, so "- 5" reads as -5; '+' is tried only without '-', so
        // "-+5" fails.
        const bool negative = takePunct('-');
        if (!negative)
            takePunct('+');
        if (!has(m_position) || m_tokens[m_position].kind != Kind::Number)
            fail(statement);
        bool ok = false;
        const Token& token = m_tokens[m_position++];
        // toLongLong fails on digits beyond qint64 or on a number such as 1.5, and either fails
        // the statement.
        const qint64 value = m_text.mid(token.start, token.end - token.start).toLongLong(&ok);
        if (!ok)
            fail(statement);
        return negative ? -value : value;
    }
    // A name with its dotted qualifiers: a.b.c gives {a, b, c}.
    std::vector<QString> dottedName(const QString& statement)
    {
        // The do-while needs at least one part, since namePart fails when no name stands there.
        std::vector<QString> parts;
        do
            parts.push_back(namePart(statement));
        while (takePunct('.'));
        return parts;
    }
    // A name; [owner.]name gives the last part.
    QString name(const QString& statement)
    {
        // Qualifiers are read and dropped, so dbo.t and t give the same table.
        QString last = namePart(statement);
        while (takePunct('.'))
            last = namePart(statement);
        return last;
    }
    // A string literal, also N'...'.
    QString literal(const QString& statement)
    {
        // An N prefix is a Word token "n" directly followed by a String token; it is skipped, and
        // the string must then start with a single quote.
        if (isWord("n") && has(m_position + 1) && m_tokens[m_position + 1].kind == Kind::String)
            ++m_position;
        if (atEnd() || m_tokens[m_position].kind != Kind::String || m_text[m_tokens[m_position].start] != '\'')
            fail(statement);
        const Token& token = m_tokens[m_position++];
        // The outer quotes are cut and doubled quotes halved: 'it''s' gives it's.
        QByteArray inner = m_text.mid(token.start + 1, token.end - token.start - 2);
        return QString::fromUtf8(inner.replace("''", "'"));
    }
    // The text from the current token to the end of the statement.
    QByteArray rest() const { return atEnd() ? QByteArray() : m_text.mid(m_tokens[m_position].start).trimmed(); }
    // End offset of the last consumed token, 0 before any; parseInsert keeps it as afterTable.
    int lastEnd() const { return m_position > 0 ? m_tokens[m_position - 1].end : 0; }
    // Looks through every remaining token without moving the cursor, which tells ROLLBACK TO apart
    // from a plain ROLLBACK.
    bool restHasWord(const char* word)
    {
        for (std::size_t ahead = 0; has(m_position + ahead); ++ahead) {
            if (isWord(word, ahead))
                return true;
        }
        return false;
    }
    void skip() { ++m_position; }
    // Byte offset of the current token.
    int start() const { return has(m_position) ? m_tokens[m_position].start : int(m_text.size()); }
    // Moves past the bracketed group at the current token, reading bytes only;
    // returns the offset of its closing bracket, -1 when it is not closed.
    int skipBrackets()
    {
        // Quoted strings, quoted names and comments are jumped over whole via SqlTokenizer::next,
        // so brackets inside them do not count.
        int depth = 0;
        for (int i = start(); i < m_text.size(); ++i) {
            const char c = m_text[i];
            if (c == '\'' || c == '"' || c == '[' || (c == '-' && i + 1 < m_text.size() && m_text[i + 1] == '-')
                || (c == '/' && i + 1 < m_text.size() && m_text[i + 1] == '*')) {
                i = SqlTokenizer::next(m_text, i).end - 1;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                // Tokens read ahead inside the group, the opening bracket included, are discarded
                // and reading restarts past the closing bracket, so the token at the unchanged
                // position is the one after it: for "(a, b) VALUES" the next token is VALUES.
                m_tokens.resize(qsizetype(m_position));
                m_read = i + 1;
                return i;
            }
        }
        return -1;
    }
    // The bracketed rows from the current token to the end, read byte by byte:
    // VALUES lists can be long, and only their brackets and words matter here.
    CompactStatement::ValueRows valueRows() const
    {
        CompactStatement::ValueRows rows;
        int depth = 0;
        const int size = int(m_text.size());
        // Scans bytes from the current token to the end without moving the cursor, skipping every
        // byte that mattersInValues rejects.
        for (int i = has(m_position) ? m_tokens[m_position].start : size; i < size; ++i) {
            const char c = m_text[i];
            if (!mattersInValues(c))
                continue;
            if (c == '\'') {
                // An unclosed string ends the scan, since i jumps to the end of the text.
                const int end = SqlTokenizer::closedStringEnd(m_text, i);
                i = (end > i ? end : size) - 1;
            } else if (c == '"' || c == '[' || (c == '-' && i + 1 < size && m_text[i + 1] == '-')
                || (c == '/' && i + 1 < size && m_text[i + 1] == '*')) {
                i = SqlTokenizer::next(m_text, i).end - 1;
            } else if (c == '(') {
                // Only a bracket opened at depth 0 starts a row: "(1,(2)),(3)" counts 2.
                rows.count += depth++ == 0 ? 1 : 0;
            } else if (c == ')') {
                --depth;
            } else if ((c == 's' || c == 'S') && (i == 0 || !SqlTokenizer::isWordByte(m_text[i - 1])) && i + 6 <= size
                       && qstrnicmp(m_text.constData() + i, "select", 6) == 0 && (i + 6 == size || !SqlTokenizer::isWordByte(m_text[i + 6]))) {
                rows.hasSelect = true;
            }
        }
        return rows;
    }
    [[noreturn]] static void fail(const QString& statement)
    {
        throw DalError(QStringLiteral("The %1 statement is not written in a form the engine knows.").arg(statement));
    }

private:
    // Whether token i exists, reading the text up to it.
    bool has(std::size_t i) const
    {
        // Tokenizes just far enough for index i to exist, dropping blanks and comments, so
        // positions count only tokens that mean something.
        while (std::size_t(m_tokens.size()) <= i && m_read < m_text.size()) {
            const Token token = SqlTokenizer::next(m_text, m_read);
            m_read = token.end;
            if (token.kind != Kind::Blank && token.kind != Kind::Comment)
                m_tokens.push_back(token);
        }
        return i < std::size_t(m_tokens.size());
    }

    const QByteArray& m_text;
    mutable QVarLengthArray<Token, 16> m_tokens;
    mutable int m_read = 0;
    std::size_t m_position = 0;
};

// VALUES (...), (...): valuesOnly unless a subquery shows, singleRow for one row.
void readValueRows(TokenCursor& cursor, CompactStatement& statement)
{
    const CompactStatement::ValueRows rows = cursor.valueRows();
    // VALUES (1),(2) gives valuesOnly but not singleRow; any SELECT among the rows clears both.
    statement.valuesOnly = rows.count > 0 && !rows.hasSelect;
    statement.singleRow = statement.valuesOnly && rows.count == 1;
}

void parseInsert(TokenCursor& cursor, CompactStatement& statement)
{
    const QString what = QStringLiteral("INSERT");
    // INTO is optional.
    cursor.take("into");
    // Without a table name here the statement is left unrecognised, with no error.
    if (!cursor.isName() || cursor.isWord("values") || cursor.isWord("select") || cursor.isWord("default"))
        return;
    statement.form = Form::Insert;
    statement.table = cursor.name(what);
    statement.afterTable = cursor.lastEnd();
    // The offsets of the column list's brackets let insertColumns read the names later.
    if (cursor.isPunct('(')) {
        statement.columnListStart = cursor.start();
        statement.columnListEnd = cursor.skipBrackets();
        if (statement.columnListEnd < 0)
            TokenCursor::fail(what);
    }
    // For INSERT ... SELECT and other forms without VALUES, valuesOnly and singleRow keep their
    // starting values.
    if (cursor.take("values"))
        readValueRows(cursor, statement);
}

void parseAlterColumn(TokenCursor& cursor, CompactStatement& statement)
{
    const QString what = QStringLiteral("ALTER TABLE ... ALTER COLUMN");
    statement.name = cursor.name(what);
    if (cursor.take("set")) {
        cursor.expect("default", what);
        statement.form = Form::SetDefault;
        statement.clause = cursor.rest();
        if (statement.clause.isEmpty())
            TokenCursor::fail(what);
    } else if (cursor.take("drop")) {
        cursor.expect("default", what);
        statement.form = Form::DropDefault;
    } else if (cursor.take("identity")) {
        statement.form = Form::AlterColumnIdentity;
        // Without brackets, seed and increment keep their starting values; an increment of 0 or
        // any token after the clause fails.
        if (cursor.takePunct('(')) {
            statement.seed = cursor.integer(what);
            if (!cursor.takePunct(','))
                TokenCursor::fail(what);
            statement.increment = cursor.integer(what);
            if (!cursor.takePunct(')'))
                TokenCursor::fail(what);
        }
        if (!cursor.atEnd() || statement.increment == 0)
            TokenCursor::fail(what);
    } else if (cursor.isWord("rowguidcol")) {
        // The message repeats the rest of the statement in upper case.
        throw DalError(QStringLiteral("ALTER COLUMN ... %1 is not supported.").arg(QString::fromUtf8(cursor.rest()).toUpper()));
    } else {
        // Anything else after the column name is taken as the column's new type.
        statement.form = Form::AlterColumnType;
        statement.clause = cursor.rest();
        if (statement.clause.isEmpty())
            TokenCursor::fail(what);
    }
}

// A column that SQLite's ADD COLUMN cannot add is added by a table rebuild.
void parseAddColumn(TokenCursor& cursor, CompactStatement& statement)
{
    cursor.take("column");
    // Taken before the name is read, so clause holds the whole column definition: "ADD c int
    // IDENTITY(1,1)" gives clause "c int IDENTITY(1,1)".
    const QByteArray definition = cursor.rest();
    statement.name = cursor.name(QStringLiteral("ALTER TABLE ... ADD"));
    // Every remaining token is looked at, brackets included, so DEFAULT GETDATE() also matches;
    // without such a word the form stays unchanged.
    for (; !cursor.atEnd(); cursor.skip()) {
        if (cursor.isWord("identity") || cursor.isWord("rowguidcol") || cursor.isWord("getdate") || cursor.isWord("newid")
            || cursor.isWord("primary") || cursor.isWord("unique")) {
            statement.form = Form::AddColumn;
            statement.clause = definition;
            return;
        }
    }
}

void parseAlterTable(TokenCursor& cursor, CompactStatement& statement)
{
    const QString what = QStringLiteral("ALTER TABLE");
    statement.table = cursor.name(what);
    if (cursor.take("add")) {
        // A constraint is ADD CONSTRAINT name or an unnamed PRIMARY, UNIQUE, FOREIGN or CHECK; any
        // other word after ADD starts a column.
        if (cursor.take("constraint")) {
            statement.name = cursor.name(what);
        } else if (!cursor.isWord("primary") && !cursor.isWord("unique") && !cursor.isWord("foreign")
                   && !cursor.isWord("check")) {
            parseAddColumn(cursor, statement);
            return;
        }
        if (!cursor.isWord("primary") && !cursor.isWord("unique") && !cursor.isWord("foreign") && !cursor.isWord("check"))
            TokenCursor::fail(what + QStringLiteral(" ... ADD CONSTRAINT"));
        statement.form = Form::AddConstraint;
        // The clause starts at the constraint's kind word, after any name.
        statement.clause = cursor.rest();
    } else if (cursor.isWord("drop") && cursor.isWord("constraint", 1)) {
        cursor.take("drop");
        cursor.take("constraint");
        statement.form = Form::DropConstraint;
        statement.name = cursor.name(what + QStringLiteral(" ... DROP CONSTRAINT"));
    } else if (cursor.take("alter")) {
        cursor.take("column");
        parseAlterColumn(cursor, statement);
    }
}

void parseRename(TokenCursor& cursor, CompactStatement& statement)
{
    const QString what = QStringLiteral("sp_rename");
    statement.form = Form::Rename;
    // sp_rename 'old', 'new' with an optional third argument COLUMN or OBJECT in any case; without
    // it renamesColumn keeps its starting value.
    statement.renamed = cursor.literal(what);
    if (!cursor.takePunct(','))
        TokenCursor::fail(what);
    statement.name = cursor.literal(what);
    if (cursor.takePunct(',')) {
        const QString kind = cursor.literal(what);
        statement.renamesColumn = kind.compare(QLatin1String("column"), Qt::CaseInsensitive) == 0;
        if (!statement.renamesColumn && kind.compare(QLatin1String("object"), Qt::CaseInsensitive) != 0)
            throw DalError(QStringLiteral("sp_rename cannot rename an object of type %1.").arg(kind));
    }
    if (!cursor.atEnd())
        TokenCursor::fail(what);
    if (statement.renamesColumn) {
        // The last dot splits the old name: 'dbo.t.c' gives table "dbo.t" and column "c"; no dot
        // or a leading dot fails.
        const int dot = int(statement.renamed.lastIndexOf(QLatin1Char('.')));
        if (dot <= 0)
            throw DalError(QStringLiteral("sp_rename needs the column as 'table.column'."));
        statement.table = statement.renamed.left(dot);
        statement.renamed = statement.renamed.mid(dot + 1);
    } else {
        // For an object, table holds the old name and name the new one.
        statement.table = statement.renamed;
    }
}

bool isTransactionWord(const TokenCursor& cursor)
{
    // A name after TRAN or TRANSACTION is never looked at; nothing following also counts, so a
    // bare END reads as COMMIT.
    return cursor.atEnd() || cursor.isWord("tran") || cursor.isWord("transaction") || cursor.isWord("work");
}

void parseDropIndex(TokenCursor& cursor, CompactStatement& statement)
{
    // DROP INDEX t.i or db.owner.t.i: the table is the part before the index; a single name or
    // tokens after it leave the statement unrecognised.
    const std::vector<QString> parts = cursor.dottedName(QStringLiteral("DROP INDEX"));
    if (parts.size() < 2 || !cursor.atEnd())
        return;
    statement.form = Form::DropIndex;
    statement.table = parts[parts.size() - 2];
    statement.name = parts.back();
}

void parseIdentityInsert(TokenCursor& cursor, CompactStatement& statement)
{
    const QString what = QStringLiteral("SET IDENTITY_INSERT");
    statement.form = Form::SetIdentityInsert;
    statement.table = cursor.name(what);
    statement.on = cursor.take("on");
    // ON or OFF must follow the table, with nothing after it.
    if ((!statement.on && !cursor.take("off")) || !cursor.atEnd())
        TokenCursor::fail(what);
}

// The T-SQL forms name a transaction that SQLite does not know; SQLite's own
// BEGIN DEFERRED|IMMEDIATE|EXCLUSIVE runs as written.
void parseTransaction(const QByteArray& text, TokenCursor& cursor, CompactStatement& statement)
{
    if (cursor.take("begin")) {
        // With SQLite's own mode the whole text is kept; BEGIN TRAN becomes plain BEGIN; BEGIN
        // followed by anything else is left unrecognised.
        if (cursor.isWord("deferred") || cursor.isWord("immediate") || cursor.isWord("exclusive")) {
            statement.form = Form::BeginTransaction;
            statement.clause = text;
        } else if (isTransactionWord(cursor)) {
            statement.form = Form::BeginTransaction;
            statement.clause = "BEGIN";
        }
    } else if (cursor.take("commit") || (cursor.take("end") && isTransactionWord(cursor))) {
        statement.form = Form::CommitTransaction;
        statement.clause = "COMMIT";
    } else if (cursor.take("rollback") && !cursor.restHasWord("to")) {
        statement.form = Form::RollbackTransaction;
        statement.clause = "ROLLBACK";
    }
}

} // namespace

std::vector<QString> CompactStatement::insertColumns(const QByteArray& text) const
{
    std::vector<QString> names;
    if (columnListStart < 0)
        return names;
    // Reads the text between the brackets parse found: "INSERT t (a, [b c]) VALUES ..." gives {a,
    // b c}; an empty list fails, since a name is required.
    const QByteArray list = text.mid(columnListStart + 1, columnListEnd - columnListStart - 1);
    TokenCursor cursor(list);
    do
        names.push_back(cursor.name(QStringLiteral("INSERT")));
    while (cursor.takePunct(','));
    if (!cursor.atEnd())
        TokenCursor::fail(QStringLiteral("INSERT"));
    return names;
}

CompactStatement CompactStatement::parse(const QByteArray& text)
{
    CompactStatement statement;
    // The PlainInsert shape stands in for token parsing: the statement is marked verbatim and
    // keeps the literals it read.
    if (std::optional<PlainInsert::Shape> plain = PlainInsert::read(text)) {
        statement.form = Form::Insert;
        statement.table = plain->table;
        statement.afterTable = plain->afterTable;
        statement.columnListStart = plain->columnListStart;
        statement.columnListEnd = plain->columnListEnd;
        statement.valuesOnly = true;
        statement.singleRow = plain->rows == 1;
        statement.verbatim = true;
        statement.literals = std::move(plain->literals);
        return statement;
    }
    TokenCursor cursor(text);
    if (cursor.take("insert")) {
        parseInsert(cursor, statement);
    } else if (cursor.isWord("drop") && cursor.isWord("index", 1)) {
        cursor.take("drop");
        cursor.take("index");
        parseDropIndex(cursor, statement);
    } else if (cursor.isWord("set") && cursor.isWord("identity_insert", 1)) {
        cursor.take("set");
        cursor.take("identity_insert");
        parseIdentityInsert(cursor, statement);
    } else if (cursor.isWord("alter") && cursor.isWord("table", 1)) {
        cursor.take("alter");
        cursor.take("table");
        parseAlterTable(cursor, statement);
    } else if (cursor.isWord("sp_rename") || ((cursor.isWord("exec") || cursor.isWord("execute")) && cursor.isWord("sp_rename", 1))) {
        // Each take consumes its word only when present, so sp_rename, EXEC sp_rename and EXECUTE
        // sp_rename all leave the cursor at the first argument.
        cursor.take("exec");
        cursor.take("execute");
        cursor.take("sp_rename");
        parseRename(cursor, statement);
    } else {
        parseTransaction(text, cursor, statement);
    }
    return statement;
}

} // namespace dal
