/*
 * Holds a CREATE TABLE statement as a list of items, each the text of one column definition or
 * table constraint, plus the text after the closing bracket, and edits that text so sql can write
 * the statement back under any name. Every query and edit re-tokenizes an item's text, drops
 * blanks and comments, and walks the tokens, stepping over bracketed groups so words inside them
 * are not taken as keywords. Column items keep their name from the first token, constraint items
 * the name after CONSTRAINT.
 */
#include "dialect/TableDefinition.h"

#include "dialect/SqlQuoting.h"
#include "dialect/SqlTokenizer.h"
#include "engine/DalError.h"

#include <algorithm>
#include <array>

namespace dal {

namespace {

using Token = SqlTokenizer::Token;
using Kind = SqlTokenizer::Kind;

// Indexes into the result count only meaningful tokens, while their offsets still point into text.
std::vector<Token> significantTokens(const QByteArray& text)
{
    std::vector<Token> tokens;
    for (const Token& token : SqlTokenizer::tokenize(text)) {
        if (token.kind != Kind::Blank && token.kind != Kind::Comment)
            tokens.push_back(token);
    }
    return tokens;
}

bool isWord(const QByteArray& text, const std::vector<Token>& tokens, std::size_t i, const char* word)
{
    if (i >= tokens.size() || tokens[i].kind != Kind::Word)
        return false;
    return SqlTokenizer::spells(text.constData() + tokens[i].start, tokens[i].end - tokens[i].start, word);
}

bool isPunct(const QByteArray& text, const std::vector<Token>& tokens, std::size_t i, char c)
{
    return i < tokens.size() && tokens[i].kind == Kind::Punct && text[tokens[i].start] == c;
}

// Words that start a column constraint (or end a column's type).
bool startsColumnConstraint(const QByteArray& text, const std::vector<Token>& tokens, std::size_t i)
{
    // "as" stands for a generated column's AS clause; "null" lets a bare NULL constraint end the
    // type.
    static constexpr std::array words = {"constraint", "primary", "not", "null", "unique", "check", "default",
                                         "collate", "references", "generated", "as"};
    return std::any_of(words.begin(), words.end(), [&](const char* word) { return isWord(text, tokens, i, word); });
}

bool startsTableConstraint(const QByteArray& text, const std::vector<Token>& tokens)
{
    static constexpr std::array words = {"constraint", "primary", "unique", "check", "foreign"};
    return std::any_of(words.begin(), words.end(), [&](const char* word) { return isWord(text, tokens, 0, word); });
}

// Index past the token group starting at i: a bracketed group as a whole, else one token.
std::size_t pastGroup(const QByteArray& text, const std::vector<Token>& tokens, std::size_t i)
{
    // For tokens ( a ( b ) ) at 0 to 5 the depth goes 1, 2, 1, 0 and 6 is returned; a bracket
    // never closed gives tokens.size().
    if (!isPunct(text, tokens, i, '('))
        return i + 1;
    int depth = 0;
    for (; i < tokens.size(); ++i) {
        if (isPunct(text, tokens, i, '('))
            ++depth;
        else if (isPunct(text, tokens, i, ')') && --depth == 0)
            return i + 1;
    }
    return tokens.size();
}

QString nameOf(const QByteArray& text, const Token& token)
{
    return QString::fromUtf8(SqlTokenizer::unquote(text, token));
}

QByteArray literal(const QString& value)
{
    // Doubling each quote turns it's into 'it''s'.
    QByteArray utf8 = value.toUtf8();
    return "'" + utf8.replace("'", "''") + "'";
}

// The text with the tokens [from, to) taken out.
QByteArray without(const QByteArray& text, const std::vector<Token>& tokens, std::size_t from, std::size_t to)
{
    // The bytes from token from up to token to, comments between them included, are replaced by
    // one blank.
    const int start = tokens[from].start;
    const int end = to < tokens.size() ? tokens[to].start : int(text.size());
    return (text.left(start) + " " + text.mid(end)).trimmed();
}

// The text of column constraints without its last [NOT] NULL constraint
// (a NULL after DEFAULT is the default's value); only a NOT NULL one when notNullOnly.
QByteArray withoutNullConstraint(const QByteArray& constraints, bool notNullOnly)
{
    const std::vector<Token> tokens = significantTokens(constraints);
    // Walks backward to find the last NULL; in "NOT NULL DEFAULT NULL" the last NULL follows
    // DEFAULT and is skipped, so tokens 0 and 1 are taken out.
    for (std::size_t i = tokens.size(); i-- > 0;) {
        const bool afterDefault = i > 0 && isWord(constraints, tokens, i - 1, "default");
        if (!isWord(constraints, tokens, i, "null") || afterDefault)
            continue;
        const bool notNull = i > 0 && isWord(constraints, tokens, i - 1, "not");
        // When only NOT NULL may go and the last NULL constraint is a bare NULL, the text is left
        // as it is.
        if (notNullOnly && !notNull)
            return constraints;
        return without(constraints, tokens, notNull ? i - 1 : i, i + 1);
    }
    return constraints;
}

// Index of the first column constraint at or after i, at the item's top level.
std::size_t nextColumnConstraint(const QByteArray& text, const std::vector<Token>& tokens, std::size_t i)
{
    // Bracketed groups, such as the arguments of numeric(10, 2), are stepped over whole.
    while (i < tokens.size() && !startsColumnConstraint(text, tokens, i))
        i = pastGroup(text, tokens, i);
    return i;
}

// The names of a bracketed list of columns starting at token i; i is moved past it.
std::vector<QString> nameList(const QByteArray& text, const std::vector<Token>& tokens, std::size_t& i)
{
    std::vector<QString> names;
    if (!isPunct(text, tokens, i, '('))
        return names;
    // Only a name right after "(" or "," is taken, so a sort order such as ASC after a column is
    // skipped.
    for (++i; i < tokens.size() && !isPunct(text, tokens, i, ')'); ++i) {
        if (tokens[i].kind == Kind::Word || tokens[i].kind == Kind::QuotedName) {
            if (names.empty() || isPunct(text, tokens, i - 1, ',') || isPunct(text, tokens, i - 1, '('))
                names.push_back(nameOf(text, tokens[i]));
        }
    }
    ++i;
    return names;
}

// REFERENCES table [(columns)] [ON DELETE|UPDATE action]... from token i.
void readReference(const QByteArray& text, const std::vector<Token>& tokens, std::size_t i,
                   TableDefinition::KeyConstraint& constraint)
{
    if (i >= tokens.size())
        return;
    // The token at i is the referenced table's name; i then moves past it and past any column
    // list.
    constraint.referencedTable = nameOf(text, tokens[i++]);
    constraint.referencedColumns = nameList(text, tokens, i);
    while (isWord(text, tokens, i, "on") && i + 2 < tokens.size()) {
        QString& rule = isWord(text, tokens, i + 1, "delete") ? constraint.onDelete : constraint.onUpdate;
        i += 2;
        // SET NULL, SET DEFAULT and NO ACTION span two tokens and keep their source text
        // upper-cased; CASCADE and RESTRICT are one token.
        if (isWord(text, tokens, i, "set") || isWord(text, tokens, i, "no")) {
            rule = QString::fromUtf8(text.mid(tokens[i].start, tokens[i + 1].end - tokens[i].start)).toUpper();
            i += 2;
        } else {
            rule = QString::fromUtf8(text.mid(tokens[i].start, tokens[i].end - tokens[i].start)).toUpper();
            ++i;
        }
    }
}

} // namespace

TableDefinition::TableDefinition(const QByteArray& createSql)
{
    const std::vector<Token> tokens = significantTokens(createSql);
    // The first "(" opens the list of items; the text before it, with the table's name, is not
    // kept.
    std::size_t open = 0;
    while (open < tokens.size() && !isPunct(createSql, tokens, open, '('))
        ++open;
    if (open >= tokens.size())
        throw DalError(QStringLiteral("The definition of the table cannot be read."));
    int depth = 0;
    // Byte offset in createSql where the current item begins: just past the "(" or the last
    // top-level ",".
    int itemStart = tokens[open].end;
    for (std::size_t i = open; i < tokens.size(); ++i) {
        const bool opens = isPunct(createSql, tokens, i, '(');
        const bool closes = isPunct(createSql, tokens, i, ')');
        if (opens)
            ++depth;
        else if (closes)
            --depth;
        // An item ends at a comma at depth 1 or at the ")" that brings depth back to 0; commas
        // inside numeric(10, 2) or a CHECK are at depth 2 and do not split.
        if ((depth == 1 && isPunct(createSql, tokens, i, ',')) || (closes && depth == 0)) {
            const QByteArray text = createSql.mid(itemStart, tokens[i].start - itemStart).trimmed();
            const std::vector<Token> itemTokens = significantTokens(text);
            // An empty item, as in "(a int, , b int)", makes the definition unreadable.
            if (itemTokens.empty())
                throw DalError(QStringLiteral("The definition of the table cannot be read."));
            Item item{text, startsTableConstraint(text, itemTokens), {}};
            if (!item.isConstraint)
                item.name = nameOf(text, itemTokens[0]);
            else if (isWord(text, itemTokens, 0, "constraint") && itemTokens.size() > 1)
                item.name = nameOf(text, itemTokens[1]);
            m_items.push_back(item);
            itemStart = tokens[i].end;
            if (closes) {
                // Whatever follows the closing bracket, such as WITHOUT ROWID, is kept as options
                // and written back after it by sql.
                m_options = createSql.mid(tokens[i].end).trimmed();
                return;
            }
        }
    }
    throw DalError(QStringLiteral("The definition of the table cannot be read."));
}

QByteArray TableDefinition::sql(const QByteArray& quotedName) const
{
    // Items are joined in their current order, so added columns and constraints appear where they
    // were inserted.
    QByteArray text = "CREATE TABLE " + quotedName + " (";
    for (std::size_t i = 0; i < m_items.size(); ++i)
        text += (i > 0 ? ", " : "") + m_items[i].text;
    text += ")";
    if (!m_options.isEmpty())
        text += " " + m_options;
    return text;
}

int TableDefinition::columnIndex(const QString& column) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        // Only column items match; the index counts constraint items too.
        if (!m_items[i].isConstraint && m_items[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

TableDefinition::Item& TableDefinition::column(const QString& name)
{
    const int index = columnIndex(name);
    if (index < 0)
        throw DalError(QStringLiteral("The column name is not valid. [ Column name = %1 ]").arg(name));
    return m_items[std::size_t(index)];
}

void TableDefinition::addConstraint(const QString& name, const QByteArray& clause)
{
    QByteArray text = clause;
    // Without a name the clause goes in as it is and the item's name stays empty.
    if (!name.isEmpty())
        text = "CONSTRAINT " + SqlQuoting::name(name) + " " + clause;
    m_items.push_back({text, true, name});
}

void TableDefinition::addColumn(const QByteArray& definition)
{
    const std::vector<Token> tokens = significantTokens(definition);
    if (tokens.empty())
        throw DalError(QStringLiteral("The column definition is empty."));
    // The new column goes after the last column, before the table constraints at the end: with
    // items a, b, PRIMARY KEY (a) it becomes the third item.
    auto position = m_items.end();
    while (position != m_items.begin() && std::prev(position)->isConstraint)
        --position;
    m_items.insert(position, {definition.trimmed(), false, nameOf(definition, tokens[0])});
}

QString TableDefinition::primaryKeyConstraintName() const
{
    for (const Item& item : m_items) {
        const std::vector<Token> tokens = significantTokens(item.text);
        // The first PRIMARY at an item's top level decides: its name is the token before it when
        // CONSTRAINT stands two tokens back, otherwise empty.
        for (std::size_t i = 0; i < tokens.size(); i = pastGroup(item.text, tokens, i)) {
            if (isWord(item.text, tokens, i, "primary"))
                return i >= 2 && isWord(item.text, tokens, i - 2, "constraint") ? nameOf(item.text, tokens[i - 1]) : QString();
        }
    }
    return {};
}

std::vector<TableDefinition::KeyConstraint> TableDefinition::keyConstraints() const
{
    using Type = KeyConstraint::Type;
    std::vector<KeyConstraint> found;
    for (const Item& item : m_items) {
        const std::vector<Token> tokens = significantTokens(item.text);
        QString name;
        // In a column item token 0 is the column's name and is skipped; a CONSTRAINT name applies
        // to the next key constraint only.
        for (std::size_t i = item.isConstraint ? 0 : 1; i < tokens.size();) {
            if (isWord(item.text, tokens, i, "constraint") && i + 1 < tokens.size()) {
                name = nameOf(item.text, tokens[i + 1]);
                i += 2;
                continue;
            }
            const bool primary = isWord(item.text, tokens, i, "primary");
            const bool unique = isWord(item.text, tokens, i, "unique");
            const bool foreign = isWord(item.text, tokens, i, "foreign");
            const bool references = isWord(item.text, tokens, i, "references");
            if (!primary && !unique && !foreign && !references) {
                i = pastGroup(item.text, tokens, i);
                continue;
            }
            KeyConstraint constraint{primary ? Type::PrimaryKey : unique ? Type::Unique : Type::ForeignKey, name, {}, {}, {}};
            // PRIMARY KEY and FOREIGN KEY are two words, UNIQUE and REFERENCES one; i then points
            // at the column list or, for a column's REFERENCES, at the table.
            i += primary || foreign ? 2 : 1;
            if (item.isConstraint)
                constraint.columns = nameList(item.text, tokens, i);
            else
                constraint.columns = {item.name};
            if (foreign)
                ++i;
            if (constraint.type == Type::ForeignKey)
                readReference(item.text, tokens, i, constraint);
            found.push_back(constraint);
            name.clear();
            // readReference takes i by value, so the scan goes on from the referenced table to the
            // next column constraint keyword; a table constraint item holds one constraint and
            // stops here.
            i = nextColumnConstraint(item.text, tokens, i);
            if (item.isConstraint)
                break;
        }
    }
    return found;
}

std::vector<TableDefinition::CheckConstraint> TableDefinition::checkConstraints() const
{
    std::vector<CheckConstraint> found;
    for (const Item& item : m_items) {
        const std::vector<Token> tokens = significantTokens(item.text);
        QString name;
        for (std::size_t i = item.isConstraint ? 0 : 1; i < tokens.size(); i = pastGroup(item.text, tokens, i)) {
            if (isWord(item.text, tokens, i, "constraint") && i + 1 < tokens.size()) {
                // The name is the token after CONSTRAINT; the loop's step then moves past it.
                name = nameOf(item.text, tokens[++i]);
                continue;
            }
            if (!isWord(item.text, tokens, i, "check") || !isPunct(item.text, tokens, i + 1, '(')) {
                // Any other constraint keyword drops a pending name, so in CONSTRAINT c UNIQUE
                // CHECK (a > 0) the check is unnamed.
                if (startsColumnConstraint(item.text, tokens, i))
                    name.clear();
                continue;
            }
            // close indexes the bracket that ends CHECK's group; CHECK (a > 0) gives the
            // expression "a > 0".
            const std::size_t close = pastGroup(item.text, tokens, ++i) - 1;
            if (close >= tokens.size() || !isPunct(item.text, tokens, close, ')'))
                break;
            const int start = tokens[i].end;
            found.push_back({name, item.text.mid(start, tokens[close].start - start).trimmed()});
            name.clear();
        }
    }
    return found;
}

bool TableDefinition::dropConstraint(const QString& name, const QString& primaryKeyName)
{
    // The text names no primary key and name equals primaryKeyName, so any PRIMARY KEY is the one
    // to drop.
    const bool unnamedKey = primaryKeyConstraintName().isEmpty() && name.compare(primaryKeyName, Qt::CaseInsensitive) == 0;
    for (auto item = m_items.begin(); item != m_items.end(); ++item) {
        const std::vector<Token> tokens = significantTokens(item->text);
        if (item->isConstraint) {
            if (item->name.compare(name, Qt::CaseInsensitive) == 0 || (unnamedKey && isWord(item->text, tokens, 0, "primary"))) {
                m_items.erase(item);
                return true;
            }
            continue;
        }
        for (std::size_t i = 1; i < tokens.size(); i = pastGroup(item->text, tokens, i)) {
            const bool named = isWord(item->text, tokens, i, "constraint") && i + 1 < tokens.size()
                && nameOf(item->text, tokens[i + 1]).compare(name, Qt::CaseInsensitive) == 0;
            if (named || (unnamedKey && isWord(item->text, tokens, i, "primary"))) {
                // A named constraint skips CONSTRAINT, its name and the next keyword before
                // looking for the following constraint, so CONSTRAINT pk PRIMARY KEY is cut out up
                // to the next keyword.
                const std::size_t end = nextColumnConstraint(item->text, tokens, named ? i + 3 : i + 1);
                item->text = without(item->text, tokens, i, end);
                return true;
            }
        }
    }
    return false;
}

void TableDefinition::setColumnType(const QString& name, const QByteArray& typeClause)
{
    Item& item = column(name);
    const std::vector<Token> tokens = significantTokens(item.text);
    // The old type is tokens 1 up to typeEnd, the first constraint keyword, and is replaced whole.
    const std::size_t typeEnd = nextColumnConstraint(item.text, tokens, 1);
    QByteArray rest = typeEnd < tokens.size() ? item.text.mid(tokens[typeEnd].start) : QByteArray();
    const std::vector<Token> clauseTokens = significantTokens(typeClause);
    // When the new clause says NULL or NOT NULL, the column's own last NULL constraint goes, so
    // only the clause's nullability remains.
    const bool clauseSaysNull = std::any_of(clauseTokens.begin(), clauseTokens.end(), [&](const Token& token) {
        return token.kind == Kind::Word && typeClause.mid(token.start, token.end - token.start).toLower() == "null";
    });
    if (clauseSaysNull)
        rest = withoutNullConstraint(rest, false);
    // The name, up to its first token's end, and the constraints from typeEnd on are kept around
    // the new clause.
    item.text = (item.text.left(tokens[0].end) + " " + typeClause.trimmed() + " " + rest).trimmed();
}

void TableDefinition::dropNotNull(const QString& name)
{
    Item& item = column(name);
    const std::vector<Token> tokens = significantTokens(item.text);
    const std::size_t typeEnd = nextColumnConstraint(item.text, tokens, 1);
    if (typeEnd < tokens.size())
        item.text = (item.text.left(tokens[typeEnd].start) + withoutNullConstraint(item.text.mid(tokens[typeEnd].start), true)).trimmed();
}

void TableDefinition::setColumnDefault(const QString& name, const QByteArray& expression)
{
    Item& item = column(name);
    const std::vector<Token> tokens = significantTokens(item.text);
    for (std::size_t i = 1; i < tokens.size(); i = pastGroup(item.text, tokens, i)) {
        if (!isWord(item.text, tokens, i, "default"))
            continue;
        std::size_t end = i + 1;
        // A sign before a number and the N of a national string belong to the value, so DEFAULT -1
        // or DEFAULT N'x' is removed whole; a bracketed default is one group.
        if (isPunct(item.text, tokens, end, '-') || isPunct(item.text, tokens, end, '+')
            || (isWord(item.text, tokens, end, "n") && end + 1 < tokens.size() && tokens[end + 1].kind == Kind::String))
            ++end;
        end = pastGroup(item.text, tokens, end);
        item.text = without(item.text, tokens, i, end);
        break;
    }
    // The new default is written in brackets at the end of the item; an empty expression only
    // removes the old one.
    if (!expression.trimmed().isEmpty())
        item.text += " DEFAULT (" + expression.trimmed() + ")";
}

void TableDefinition::renameInIdentityDefaults(const QString& table, const QString& column, const QString& newTable,
                                               const QString& newColumn)
{
    for (Item& item : m_items) {
        const std::vector<Token> tokens = significantTokens(item.text);
        // Scanning backward keeps the offsets of tokens still to be checked valid, since a
        // replacement changes only text at or after token i.
        for (std::size_t i = tokens.size(); i-- > 0;) {
            // Token i+2 must be the table literal and i+4 the column literal; i+5 is taken as the
            // end of the call.
            if (!isWord(item.text, tokens, i, "tessaly_next_identity") || i + 5 >= tokens.size()
                || !isPunct(item.text, tokens, i + 1, '(') || tokens[i + 2].kind != Kind::String
                || tokens[i + 4].kind != Kind::String)
                continue;
            const auto inner = [&](const Token& token) {
                // Strips the outer quotes and undoes doubled quotes: 'it''s' gives it's.
                return QString::fromUtf8(item.text.mid(token.start + 1, token.end - token.start - 2).replace("''", "'"));
            };
            const QString tableName = inner(tokens[i + 2]);
            const QString columnName = inner(tokens[i + 4]);
            // An empty column matches every identity default of the table, and each keeps its own
            // column literal while the table is renamed.
            if (tableName.compare(table, Qt::CaseInsensitive) != 0
                || (!column.isEmpty() && columnName.compare(column, Qt::CaseInsensitive) != 0))
                continue;
            const QByteArray call = "tessaly_next_identity(" + literal(newTable) + ", "
                + literal(column.isEmpty() ? columnName : newColumn) + ")";
            item.text = item.text.left(tokens[i].start) + call + item.text.mid(tokens[i + 5].end);
        }
    }
}

} // namespace dal
