/*
 * Turns a statement of the T-SQL dialect into text SQLite can run, and maps places and names in
 * that text back to the user's text. mayNeedRewrite first scans the bytes cheaply, and only when
 * something may apply does CommandRewriter tokenize the statement and collect edits: those of
 * ExpressionTranslator when a schema is given, then its own. CommandText::apply sorts the edits
 * and builds m_sql, recording a Piece for each stretch copied as written or replaced, and finish
 * copies the rest. lineAt, userSpelling and the offset lookups use the pieces to go from an offset
 * in m_sql to one in the user's text.
 */
#include "dialect/CommandText.h"

#include "dialect/ExpressionTranslator.h"
#include "dialect/RewriteWords.h"
#include "dialect/SqlQuoting.h"
#include "dialect/SqlTokenizer.h"
#include "dialect/StoredFunctions.h"
#include "dialect/TableSchema.h"
#include "engine/EngineError.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <optional>

namespace dal {

using Token = SqlTokenizer::Token;
using Kind = SqlTokenizer::Kind;

namespace {

} // namespace

// Finds the places to rewrite in the user's text and collects the edits, which
// CommandText applies in text order.
class CommandRewriter
{
public:
    // Every token, blanks and comments included, is checked for NUL first. Only the others are
    // kept, so m_tokens[i + 1] is always the next meaningful token. m_text refers to the command's
    // own user text.
    CommandRewriter(CommandText& command, TableSchema* schema, StoredValueRules* storedValues)
        : m_command(command)
        , m_text(command.m_user)
        , m_schema(schema)
        , m_storedValues(storedValues)
    {
        for (const Token& token : SqlTokenizer::tokenize(m_text)) {
            refuseNulOutsideLiteral(token);
            if (token.kind != Kind::Blank && token.kind != Kind::Comment)
                m_tokens.push_back(token);
        }
    }

    // The translator's edits come first, then the loop's edits are added. Nothing in the text
    // changes until apply at the end. Where a rewrite consumes tokens, the loop index jumps to the
    // last token handled.
    void run()
    {
        if (m_schema) {
            ExpressionTranslator translator(
                m_text, m_tokens,
                [this](const QString& table, const QString& column) { return m_schema->declaredType(table, column); },
                m_storedValues, [this](int offset) { return m_command.userLineAt(offset); });
            translator.run();
            m_edits = translator.takeEdits();
            m_command.m_resultTypes = translator.resultTypes();
            m_command.m_givenNames = translator.givenNames();
        }
        addMissingKeyword();
        for (std::size_t i = 0; i < m_tokens.size(); ++i) {
            if (isSelectTop(i))
                i = rewriteTop(i + 1);
            else if (m_tokens[i].kind == Kind::Variable && isWord(i, "@@identity"))
                replace(m_tokens[i].start, m_tokens[i].end, "tessaly_identity()");
            else if (isDatePartFunction(i))
                quoteDatePart(i + 2);
            else if (isWord(i, "convert") && isPunct(i + 1, '('))
                quoteConvertType(i + 2);
            else if (isWord(i, "create"))
                i = rewriteCreate(i);
            else if (m_schema && isWord(i, "alter") && isWord(i + 1, "table"))
                collateAddedColumn(i + 2);
            else if (isUnicodeLiteral(i)) {
                replace(m_tokens[i].start, m_tokens[i + 1].end, literalText(i + 1));
                ++i;
            } else if (isHexLiteral(i))
                replace(m_tokens[i].start, m_tokens[i].end, blobLiteral(textOf(i).mid(2)));
            else if (holdsNul(i))
                replace(m_tokens[i].start, m_tokens[i].end, literalText(i));
        }
        m_command.apply(m_edits);
    }

private:
    // Replaces user bytes [start, end); result column names map back through the pieces.
    void replace(int start, int end, const QByteArray& text, TextEdit::Rank rank = TextEdit::Rank::Replace)
    {
        m_edits.push_back(TextEdit::make(start, end, text, rank, int(m_edits.size())));
    }
    bool isStringLiteral(const Token& token) const
    {
        // A String token that does not open with a single quote is not taken as a literal here.
        return token.kind == Kind::String && m_text[token.start] == '\'';
    }
    // SQLite's reading stops at a NUL character: one is allowed inside a string
    // literal only, where literalText() takes care of it.
    void refuseNulOutsideLiteral(const Token& token) const
    {
        if (isStringLiteral(token))
            return;
        const char* bytes = m_text.constData();
        const void* nul = std::memchr(bytes + token.start, '\0', std::size_t(token.end - token.start));
        if (nul) {
            const int offset = int(static_cast<const char*>(nul) - bytes);
            // The line reported is the user's line holding the NUL, worked out from its byte
            // offset.
            throw EngineError::inStatement(QStringLiteral("Incorrect syntax: the character U+0000 (NUL) may only "
                                                                  "stand inside a string literal."),
                                     m_command.userLineAt(offset));
        }
    }
    bool holdsNul(std::size_t i) const
    {
        return isStringLiteral(m_tokens[i]) && textOf(i).contains('\0');
    }
    // A string literal as SQLite can read it: one holding NUL characters becomes
    // a bracketed concatenation of its pieces with char(0).
    QByteArray literalText(std::size_t i) const
    {
        QByteArray text = textOf(i);
        if (!text.contains('\0'))
            return text;
        // The quotes around each piece come from the literal itself: 'a<NUL>b' becomes ('a' ||
        // char(0) || 'b').
        return "(" + text.replace(QByteArray(1, '\0'), "' || char(0) || '") + ")";
    }

    QByteArray textOf(std::size_t i) const
    {
        return m_text.mid(m_tokens[i].start, m_tokens[i].end - m_tokens[i].start);
    }
    bool isWord(std::size_t i, const char* word) const
    {
        if (i >= m_tokens.size() || (m_tokens[i].kind != Kind::Word && m_tokens[i].kind != Kind::Variable))
            return false;
        return SqlTokenizer::spells(m_text.constData() + m_tokens[i].start, m_tokens[i].end - m_tokens[i].start, word);
    }
    bool isPunct(std::size_t i, char c) const
    {
        return i < m_tokens.size() && m_tokens[i].kind == Kind::Punct && m_text[m_tokens[i].start] == c;
    }
    bool isName(std::size_t i) const
    {
        return i < m_tokens.size() && (m_tokens[i].kind == Kind::Word || m_tokens[i].kind == Kind::QuotedName);
    }

    // N'text': the prefix touches the literal.
    bool isUnicodeLiteral(std::size_t i) const
    {
        // The literal must touch the N: N 'x' with a space between them is left alone. The
        // replacement drops the N and keeps the literal, or its NUL-safe form.
        return isWord(i, "n") && i + 1 < m_tokens.size() && m_tokens[i + 1].kind == Kind::String
            && m_tokens[i + 1].start == m_tokens[i].end && m_text[m_tokens[i + 1].start] == '\'';
    }
    // 0x0AFF: a binary literal of the dialect (SQLite would read an integer).
    bool isHexLiteral(std::size_t i) const
    {
        if (m_tokens[i].kind != Kind::Number)
            return false;
        const QByteArray text = textOf(i);
        if (text.size() < 2 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
            return false;
        // "0x" alone also passes and becomes X'' (an empty blob).
        return std::all_of(text.begin() + 2, text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    }
    static QByteArray blobLiteral(const QByteArray& hexDigits)
    {
        // An odd number of digits gets a leading 0: 0xABC becomes X'0ABC'.
        return "X'" + (hexDigits.size() % 2 ? "0" + hexDigits : hexDigits) + "'";
    }

    // SELECT [DISTINCT] TOP n or TOP (n), the row limit of the dialect; the
    // expression translation carries the limit of an APPLY's SELECT itself.
    bool isSelectTop(std::size_t i) const
    {
        const std::size_t top = isWord(i + 1, "distinct") ? i + 2 : i + 1;
        // A SELECT just inside "APPLY (" is left to the expression translation.
        const bool applied = i >= 2 && isPunct(i - 1, '(') && isWord(i - 2, "apply");
        return isWord(i, "select") && isWord(top, "top") && topCount(top + 1).has_value() && !applied;
    }
    std::optional<QByteArray> topCount(std::size_t i) const
    {
        // TOP 5 PERCENT is not rewritten. TOP (n) is rewritten only when the brackets hold a
        // single number token.
        if (i < m_tokens.size() && m_tokens[i].kind == Kind::Number && !isWord(i + 1, "percent"))
            return textOf(i);
        if (isPunct(i, '(') && i + 2 < m_tokens.size() && m_tokens[i + 1].kind == Kind::Number && isPunct(i + 2, ')')
            && !isWord(i + 3, "percent"))
            return textOf(i + 1);
        return std::nullopt;
    }
    // Drops TOP n and puts LIMIT n at the end of its SELECT: before the ";" or the ")"
    // that ends it, after its last token. A compound SELECT keeps TOP (and fails), since
    // SQLite's LIMIT would cut the whole compound. Returns the last token handled.
    std::size_t rewriteTop(std::size_t afterSelect)
    {
        const std::size_t top = isWord(afterSelect, "distinct") ? afterSelect + 1 : afterSelect;
        const QByteArray count = *topCount(top + 1);
        // countEnd is the last token of the count: the number itself, or the ")" of (n).
        const std::size_t countEnd = isPunct(top + 1, '(') ? top + 3 : top + 1;
        int depth = 0;
        std::size_t end = countEnd + 1;
        // depth counts brackets opened after the count. A ")" at depth 0 closes the subquery
        // holding this SELECT, and UNION, EXCEPT or INTERSECT at depth 0 make it a compound.
        for (; end < m_tokens.size(); ++end) {
            if (isPunct(end, '('))
                ++depth;
            else if (isPunct(end, ')') && depth-- == 0)
                break;
            else if (depth == 0 && (isPunct(end, ';') || isWord(end, "union") || isWord(end, "except")
                                    || isWord(end, "intersect")))
                break;
        }
        // Stopping at the end of the tokens, at ";" or at ")" allows the rewrite; a compound word
        // leaves the text as it is.
        if (end < m_tokens.size() && !isPunct(end, ';') && !isPunct(end, ')'))
            return afterSelect;
        // SELECT TOP 3 a FROM t; becomes SELECT   a FROM t LIMIT 3; where the count's tokens are
        // replaced by one blank.
        replace(m_tokens[top].start, m_tokens[countEnd].end, " ");
        replace(m_tokens[end - 1].end, m_tokens[end - 1].end, " LIMIT " + count, TextEdit::Rank::Close);
        // The loop goes on after the count, so the rest of the SELECT is still visited for other
        // rewrites.
        return countEnd;
    }

    bool isDatePartFunction(std::size_t i) const
    {
        return (isWord(i, "dateadd") || isWord(i, "datediff") || isWord(i, "datepart") || isWord(i, "datename"))
            && isPunct(i + 1, '(');
    }

    void quoteDatePart(std::size_t i)
    {
        static constexpr std::array parts = {"year", "yy", "yyyy", "quarter", "qq", "q", "month", "mm", "m",
                                             "dayofyear", "dy", "y", "day", "dd", "d", "week", "wk", "ww",
                                             "weekday", "dw", "w", "hour", "hh", "minute", "mi", "n",
                                             "second", "ss", "s", "millisecond", "ms"};
        // Only a bare word directly followed by "," is quoted, keeping the user's spelling:
        // DATEADD(day, 1, x) becomes DATEADD('day', 1, x).
        if (i >= m_tokens.size() || m_tokens[i].kind != Kind::Word || !isPunct(i + 1, ','))
            return;
        const QByteArray word = textOf(i).toLower();
        if (std::find_if(parts.begin(), parts.end(), [&](const char* p) { return word == p; }) != parts.end())
            replace(m_tokens[i].start, m_tokens[i].end, "'" + textOf(i) + "'");
    }

    // CONVERT(type-words [(args)], ...): the type becomes one string literal.
    void quoteConvertType(std::size_t i)
    {
        std::size_t j = i;
        while (j < m_tokens.size() && m_tokens[j].kind == Kind::Word)
            ++j;
        if (j == i)
            return;
        // A size part such as (10, 2) belongs to the type. A string or ";" inside it means this is
        // not a type, and nothing changes.
        if (isPunct(j, '(')) {
            while (j < m_tokens.size() && !isPunct(j, ')')) {
                if (m_tokens[j].kind == Kind::String || isPunct(j, ';'))
                    return;
                ++j;
            }
            ++j;
        }
        if (!isPunct(j, ','))
            return;
        // CONVERT(decimal (10, 2), x) becomes CONVERT('decimal (10, 2)', x), with the blanks
        // rebuilt by tokensText.
        replace(m_tokens[i].start, m_tokens[j - 1].end, SqlQuoting::literal(tokensText(i, j)));
    }
    // The text of tokens first to end (exclusive), with one blank for any run of
    // blanks and comments between two of them.
    QByteArray tokensText(std::size_t first, std::size_t end) const
    {
        QByteArray text;
        for (std::size_t k = first; k < end; ++k) {
            if (k > first && m_tokens[k].start > m_tokens[k - 1].end)
                text += ' ';
            text += textOf(k);
        }
        return text;
    }

    // INSERT t ... and DELETE t ... of the dialect, at the start of the statement.
    void addMissingKeyword()
    {
        // Only the first token counts: INSERT t VALUES (1) becomes INSERT INTO t VALUES (1).
        // SQLite's INSERT OR ... form is left as it is.
        if (isWord(0, "insert") && isName(1) && !isWord(1, "into") && !isWord(1, "or"))
            replace(m_tokens[0].start, m_tokens[0].end, textOf(0) + " INTO");
        else if (isWord(0, "delete") && isName(1) && !isWord(1, "from"))
            replace(m_tokens[0].start, m_tokens[0].end, textOf(0) + " FROM");
    }

    std::size_t rewriteCreate(std::size_t i)
    {
        const std::size_t kind = isWord(i + 1, "unique") ? i + 2 : i + 1;
        // CREATE [UNIQUE] CLUSTERED INDEX and NONCLUSTERED INDEX lose that word, since SQLite's
        // index has no such option.
        if ((isWord(kind, "nonclustered") || isWord(kind, "clustered")) && isWord(kind + 1, "index")) {
            replace(m_tokens[kind].start, m_tokens[kind].end, "");
            return kind;
        }
        return rewriteCreateTable(i);
    }

    // CREATE [TEMP|TEMPORARY] TABLE [IF NOT EXISTS] [schema.]name ( definitions ).
    // Returns the index of the last token looked at.
    std::size_t rewriteCreateTable(std::size_t i)
    {
        std::size_t j = i + 1;
        if (isWord(j, "temp") || isWord(j, "temporary"))
            ++j;
        if (!isWord(j, "table"))
            return i;
        ++j;
        if (isWord(j, "if") && isWord(j + 1, "not") && isWord(j + 2, "exists"))
            j += 3;
        if (!isName(j))
            return i;
        // For schema.name the table is taken from the name after the dot.
        std::size_t nameToken = j++;
        if (isPunct(j, '.') && isName(j + 1)) {
            nameToken = j + 1;
            j += 2;
        }
        if (!isPunct(j, '('))
            return i;
        // m_table names the table for the identity definitions found in its column list.
        m_table = QString::fromUtf8(SqlTokenizer::unquote(m_text, m_tokens[nameToken]));
        return rewriteDefinitions(j + 1);
    }

    std::size_t rewriteDefinitions(std::size_t j)
    {
        // j is the first token inside the list's "(". Depth 1 is the list itself, and
        // definitionStart is the first token of the current column or constraint.
        int depth = 1;
        std::size_t definitionStart = j;
        while (j < m_tokens.size() && depth > 0) {
            // Each definition start is offered to collateTextColumn, which acts only on a name
            // followed by a text type.
            if (m_schema && depth == 1 && j == definitionStart)
                collateTextColumn(j);
            if (isPunct(j, '(')) {
                ++depth;
            } else if (isPunct(j, ')')) {
                --depth;
            } else if (depth == 1 && isPunct(j, ',')) {
                definitionStart = j + 1;
            } else if (depth == 1 && isWord(j, "identity") && j > definitionStart && isName(definitionStart)) {
                j = rewriteIdentity(definitionStart, j);
            } else if (depth == 1 && (isWord(j, "rowguidcol") || isWord(j, "clustered") || isWord(j, "nonclustered"))) {
                // PRIMARY KEY CLUSTERED becomes PRIMARY KEY; ROWGUIDCOL is dropped the same way.
                replace(m_tokens[j].start, m_tokens[j].end, "");
            } else if (isDefaultFunction(j)) {
                j = rewriteDefaultFunction(j);
            } else if (isUnicodeLiteral(j)) {
                replace(m_tokens[j].start, m_tokens[j + 1].end, literalText(j + 1));
                ++j;
            } else if (isHexLiteral(j)) {
                replace(m_tokens[j].start, m_tokens[j].end, blobLiteral(textOf(j).mid(2)));
            } else if (holdsNul(j)) {
                replace(m_tokens[j].start, m_tokens[j].end, literalText(j));
            } else if (isPunct(j, ';')) {
                // A ";" at any depth ends the scan, so a statement that follows is not read as
                // part of this list.
                break;
            }
            ++j;
        }
        return j;
    }

    // ALTER TABLE name ADD [COLUMN] definition: a text column as in CREATE TABLE.
    void collateAddedColumn(std::size_t name)
    {
        std::size_t i = name + 1;
        // Steps over each ". name" pair of a qualified table name.
        while (isPunct(i, '.'))
            i += 2;
        if (!isWord(i, "add"))
            return;
        // ALTER TABLE t ADD c nvarchar(20) becomes ALTER TABLE t ADD c nvarchar(20) COLLATE
        // NOCASE.
        collateTextColumn(isWord(i + 1, "column") ? i + 2 : i + 1);
    }

    // A text column without a collation of its own gets NOCASE after its type.
    void collateTextColumn(std::size_t nameToken)
    {
        // A type may be a run of these words, such as national character varying(20).
        static constexpr std::array textWords = {"nvarchar", "nchar", "ntext", "varchar", "char", "text",
                                                 "national", "character", "varying"};
        const auto isTextWord = [&](std::size_t i) {
            return std::any_of(textWords.begin(), textWords.end(), [&](const char* word) { return isWord(i, word); });
        };
        if (!isName(nameToken) || !isTextWord(nameToken + 1))
            return;
        std::size_t typeEnd = nameToken + 1;
        while (isTextWord(typeEnd))
            ++typeEnd;
        if (isPunct(typeEnd, '(')) {
            while (typeEnd < m_tokens.size() && !isPunct(typeEnd, ')'))
                ++typeEnd;
            // An unclosed size is left to SQLite, which names the fault.
            if (typeEnd == m_tokens.size())
                return;
            ++typeEnd;
        }
        int depth = 0;
        // A COLLATE anywhere up to the end of the column (a "," or the closing ")" at depth 0)
        // keeps the column as written. Otherwise, name nvarchar(50) NOT NULL becomes name
        // nvarchar(50) COLLATE NOCASE NOT NULL.
        for (std::size_t i = typeEnd; i < m_tokens.size(); ++i) {
            if (isWord(i, "collate"))
                return;
            if (isPunct(i, '('))
                ++depth;
            else if (isPunct(i, ')') && depth-- == 0)
                break;
            else if (depth == 0 && isPunct(i, ','))
                break;
        }
        const int end = m_tokens[typeEnd - 1].end;
        replace(end, end, " COLLATE NOCASE", TextEdit::Rank::Close);
    }

    // GETDATE() or NEWID() in a table definition.
    bool isDefaultFunction(std::size_t i) const
    {
        return (isWord(i, "getdate") || isWord(i, "newid")) && isPunct(i + 1, '(') && isPunct(i + 2, ')');
    }

    // The call becomes SQLite's own expression for the same value (StoredFunctions),
    // bracketed when it follows DEFAULT directly. Returns the last token replaced.
    std::size_t rewriteDefaultFunction(std::size_t i)
    {
        const QByteArray expression = StoredFunctions::stored(textOf(i));
        const bool bare = i > 0 && isWord(i - 1, "default");
        // After DEFAULT the expression is bracketed, as SQLite takes only a literal or a bracketed
        // expression there.
        replace(m_tokens[i].start, m_tokens[i + 2].end, bare ? "(" + expression + ")" : expression);
        return i + 2;
    }

    // Accepts IDENTITY or IDENTITY(seed, increment). A malformed pair returns identityToken with
    // no edit, so the definition stays as written. Otherwise the IDENTITY text is erased and an
    // IdentityDefinition with table, column, seed and increment is recorded on the command.
    std::size_t rewriteIdentity(std::size_t columnToken, std::size_t identityToken)
    {
        IdentityDefinition identity;
        identity.table = m_table;
        identity.column = QString::fromUtf8(SqlTokenizer::unquote(m_text, m_tokens[columnToken]));
        std::size_t last = identityToken;
        std::size_t k = identityToken + 1;
        if (isPunct(k, '(')) {
            qint64 seed = 0;
            qint64 increment = 0;
            if (!readInteger(k + 1, seed, k) || !isPunct(k, ',') || !readInteger(k + 1, increment, k)
                || !isPunct(k, ')'))
                return identityToken;
            identity.seed = seed;
            identity.increment = increment;
            last = k;
        }
        keepOffTheRowid(columnToken + 1);
        replace(m_tokens[identityToken].start, m_tokens[last].end, "");
        // m_edits.back() is the erasing edit just added. Its identity index lets apply store where
        // the erased text falls in the rewritten SQL.
        m_edits.back().identity = int(m_command.m_identities.size());
        m_command.m_identities.push_back(identity);
        dropNotNull(columnToken + 1);
        return last;
    }

    // SQLite makes an INTEGER PRIMARY KEY the rowid, which numbers on from the largest key and
    // so reuses a deleted last value; spelt int, the column is numbered by its identity trigger.
    void keepOffTheRowid(std::size_t typeToken)
    {
        if (isWord(typeToken, "integer"))
            replace(m_tokens[typeToken].start, m_tokens[typeToken].end, "int");
    }

    // Drops NOT NULL from the column definition that continues at token i: the
    // identity trigger fills the column after the row is in.
    void dropNotNull(std::size_t i)
    {
        // Stops at a "," or ")" at depth 0. id int IDENTITY(1, 1) NOT NULL PRIMARY KEY keeps only
        // id int and PRIMARY KEY.
        for (int depth = 0; i + 1 < m_tokens.size(); ++i) {
            if (isPunct(i, '('))
                ++depth;
            else if ((isPunct(i, ')') && depth-- == 0) || (depth == 0 && isPunct(i, ',')))
                return;
            else if (depth == 0 && isWord(i, "not") && isWord(i + 1, "null"))
                replace(m_tokens[i].start, m_tokens[i + 1].end, "");
        }
    }

    // An optionally negative integer literal starting at token i; next is set past it.
    bool readInteger(std::size_t i, qint64& value, std::size_t& next) const
    {
        // One sign token may come before the number. toLongLong rejects 1.5 or a value out of
        // range, and the result is then false.
        bool negative = false;
        if (isPunct(i, '-') || isPunct(i, '+')) {
            negative = isPunct(i, '-');
            ++i;
        }
        if (i >= m_tokens.size() || m_tokens[i].kind != Kind::Number)
            return false;
        bool ok = false;
        value = textOf(i).toLongLong(&ok);
        if (negative)
            value = -value;
        next = i + 1;
        return ok;
    }

    CommandText& m_command;
    const QByteArray& m_text;
    TableSchema* m_schema;
    StoredValueRules* m_storedValues;
    std::vector<Token> m_tokens;
    std::vector<TextEdit> m_edits;
    QString m_table;
};

namespace {

bool isOperator(char c)
{
    return c == '+' || c == '-' || c == '*' || c == '/' || c == '%' || c == '=' || c == '<' || c == '>';
}

// Any INSERT (its values are converted to the types of their columns), DELETE without FROM.
bool verbNeedsRewrite(const QByteArray& text)
{
    // Only the statement's first word, and for DELETE its second, are read; an empty statement
    // needs nothing.
    const int first = SqlTokenizer::skipBlanksAndComments(text, 0);
    if (first >= text.size())
        return false;
    const SqlTokenizer::Token verb = SqlTokenizer::next(text, first);
    const auto spells = [&](const SqlTokenizer::Token& token, const char* word) {
        return token.kind == Kind::Word && SqlTokenizer::spells(text.constData() + token.start, token.end - token.start, word);
    };
    if (spells(verb, "insert"))
        return true;
    if (!spells(verb, "delete"))
        return false;
    const int second = SqlTokenizer::skipBlanksAndComments(text, verb.end);
    if (second >= text.size())
        return false;
    const SqlTokenizer::Token object = SqlTokenizer::next(text, second);
    return !spells(object, "from");
}

// False only when no rewrite can apply: no NUL character, no @@, no N'...' or
// 0x literal, no operator or word a rewrite starts at (outside string literals), and no
// INSERT or DELETE without FROM.
bool mayNeedRewrite(const QByteArray& text)
{
    const int size = int(text.size());
    const char* bytes = text.constData();
    if (std::memchr(bytes, '\0', std::size_t(size)) || verbNeedsRewrite(text))
        return true;
    for (int i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (!RewriteWords::isNotable(c))
            continue;
        // Operators, "@" and the start of 0x are enough on their own for a rewrite to be possible.
        if (isOperator(c) || c == '@' || (c == '0' && i + 1 < size && (bytes[i + 1] == 'x' || bytes[i + 1] == 'X')))
            return true;
        if (c == '\'') {
            // Jumps to the next single quote, so nothing inside a literal is scanned; an unclosed
            // literal ends the scan.
            const void* close = std::memchr(bytes + i + 1, '\'', std::size_t(size - i - 1));
            i = close ? int(static_cast<const char*>(close) - bytes) : size;
            continue;
        }
        // A word is looked at only from its first byte, so "top" inside "stop" does not count. A
        // "0" not followed by x starts a number.
        if (c == '0' || (i > 0 && SqlTokenizer::isWordByte(bytes[i - 1])))
            continue;
        int end = i + 1;
        while (end < size && SqlTokenizer::isWordByte(bytes[end]))
            ++end;
        // A lone n or N directly before a quote is the N'...' prefix.
        if ((end - i == 1 && (c == 'n' || c == 'N') && end < size && bytes[end] == '\'') || RewriteWords::startsRewrite(bytes + i, end - i))
            return true;
        i = end - 1;
    }
    return false;
}

} // namespace

CommandText::CommandText(const QByteArray& statement, int firstLine, TableSchema* schema, StoredValueRules* storedValues)
    : m_user(statement)
    , m_firstLine(firstLine)
{
    // Text the scan clears is never tokenized, and finish then makes m_sql the user text with a
    // single piece.
    if (mayNeedRewrite(m_user))
        CommandRewriter(*this, schema, storedValues).run();
    finish();
}

// The Verbatim form never rewrites; m_sql equals the user text.
CommandText::CommandText(const QByteArray& statement, int firstLine, Verbatim)
    : m_user(statement)
    , m_firstLine(firstLine)
{
    finish();
}

// Edits must come in order with no overlap: the user text from m_copiedUpTo to userStart goes in
// as a verbatim piece, then the replacement as a piece pointing at userStart. With INSERT t
// VALUES(1) and INSERT replaced by INSERT INTO, the pieces are {0, 0, 11, replaced} and, from
// finish, {11, 6, 12, verbatim}.
void CommandText::replace(int userStart, int userEnd, const QByteArray& text)
{
    if (userStart > m_copiedUpTo) {
        m_pieces.push_back({int(m_sql.size()), m_copiedUpTo, userStart - m_copiedUpTo, true});
        m_sql.append(m_user.constData() + m_copiedUpTo, userStart - m_copiedUpTo);
    }
    m_pieces.push_back({int(m_sql.size()), userStart, int(text.size()), false});
    m_sql.append(text);
    m_copiedUpTo = userEnd;
}

void CommandText::apply(std::vector<TextEdit>& edits)
{
    // The order comes from TextEdit's comparison; stable_sort keeps equal edits in the order they
    // were collected.
    std::stable_sort(edits.begin(), edits.end());
    for (const TextEdit& change : edits) {
        if (change.identity >= 0)
            m_identities[std::size_t(change.identity)].offset = int(m_sql.size()) + (change.start - m_copiedUpTo);
        replace(change.start, change.end, change.text);
    }
}

QString CommandText::resultType(int column) const
{
    // A column past the known result types gives empty text.
    return column < int(m_resultTypes.size()) ? m_resultTypes[std::size_t(column)] : QString();
}

void CommandText::finish()
{
    // The last verbatim piece may have length 0 when an edit reached the end of the text.
    const int rest = int(m_user.size()) - m_copiedUpTo;
    m_pieces.push_back({int(m_sql.size()), m_copiedUpTo, rest, true});
    if (m_copiedUpTo == 0)
        m_sql = m_user;
    else
        m_sql.append(m_user.constData() + m_copiedUpTo, rest);
}

int CommandText::lineAt(int offset) const
{
    // Inside a verbatim piece the exact user offset is found, capped at the piece's length. Inside
    // a replacement it is the start of the text the replacement stands for.
    const Piece* piece = pieceAt(offset);
    int userOffset = piece->userStart;
    if (piece->verbatim)
        userOffset += std::min(offset - piece->rewrittenStart, piece->length);
    return userLineAt(userOffset);
}

int CommandText::userLineAt(int userOffset) const
{
    // Line starts are built on first use. A lone "\r" or a "\n" ends a line, so "\r\n" counts
    // once.
    if (m_lineStarts.empty()) {
        m_lineStarts.push_back(0);
        for (int i = 0; i < m_user.size(); ++i) {
            const bool lineBreak = m_user[i] == '\n' || (m_user[i] == '\r' && (i + 1 >= m_user.size() || m_user[i + 1] != '\n'));
            if (lineBreak)
                m_lineStarts.push_back(i + 1);
        }
    }
    const auto line = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), userOffset);
    // upper_bound counts the line starts at or before the offset, giving the line within the
    // statement from 1. With m_firstLine 10, an offset on the second line gives 11.
    return m_firstLine - 1 + int(line - m_lineStarts.begin());
}

QString CommandText::userSpelling(const QString& columnName, int& searchFrom) const
{
    // Names the translation gave are returned as they are. With one piece nothing was rewritten,
    // so the name is also returned as it is.
    if (std::find(m_givenNames.begin(), m_givenNames.end(), columnName) != m_givenNames.end())
        return columnName;
    if (m_pieces.size() == 1 || columnName.isEmpty())
        return columnName;
    const QByteArray name = columnName.toUtf8();
    const qsizetype found = m_sql.indexOf(name, searchFrom);
    if (found < 0)
        return columnName;
    const int start = int(found);
    const int end = start + int(name.size());
    // Both ends must lie inside verbatim pieces or on the bounds of a replacement; otherwise the
    // name is kept. A column named tessaly_identity() found exactly over the @@identity edit maps
    // back to @@identity.
    const std::optional<int> userStart = userOffsetOfStart(start);
    const std::optional<int> userEnd = userOffsetOfEnd(end);
    if (!userStart || !userEnd)
        return columnName;
    const QString spelling = QString::fromUtf8(m_user.constData() + *userStart, *userEnd - *userStart);
    // A name without a rewrite in it may be a column's own name, met anywhere in the text.
    if (spelling != columnName)
        searchFrom = end;
    return spelling;
}

const CommandText::Piece* CommandText::pieceAt(int offset) const
{
    auto piece = std::upper_bound(m_pieces.begin(), m_pieces.end(), offset,
                                  [](int value, const Piece& p) { return value < p.rewrittenStart; });
    // The result is the last piece starting at or before offset, and the first piece for anything
    // earlier. Pieces are appended in increasing rewrittenStart, as upper_bound needs.
    return piece == m_pieces.begin() ? m_pieces.begin() : piece - 1;
}

std::optional<int> CommandText::userOffsetOfStart(int offset) const
{
    const Piece* piece = pieceAt(offset);
    if (piece->verbatim)
        return piece->userStart + (offset - piece->rewrittenStart);
    // Inside a replacement only its first byte has a user offset.
    if (offset != piece->rewrittenStart)
        return std::nullopt;
    return piece->userStart;
}

std::optional<int> CommandText::userOffsetOfEnd(int offset) const
{
    // The piece holding the last byte is used. A name ending exactly at a replacement's end maps
    // to the next piece's user start, which is where the replaced text ended, or to the end of the
    // user text.
    const Piece* piece = pieceAt(offset - 1);
    if (piece->verbatim)
        return piece->userStart + (offset - piece->rewrittenStart);
    if (offset != piece->rewrittenStart + piece->length)
        return std::nullopt;
    return piece + 1 < m_pieces.end() ? (piece + 1)->userStart : int(m_user.size());
}

int CommandText::nextTokenAt(int offset) const
{
    return SqlTokenizer::skipBlanksAndComments(m_sql, offset);
}

} // namespace dal
