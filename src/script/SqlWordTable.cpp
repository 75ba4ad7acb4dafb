/*
 * Builds the highlighter's word table from fixed upper-case word lists. Each group's words become
 * entries that carry that group's match kind, colour, context number and style: first the main
 * lists into m_entries, then the added dialect words into m_addedEntries. The constructor then
 * indexes every entry, whole words in a hash map keyed by upper-case spelling and operator
 * characters in a map keyed by byte, keeping the first entry for each key. findWholeWord
 * upper-cases the looked-up word in a stack buffer before the map lookup.
 */
#include "script/SqlWordTable.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace {

// The word lists in table order, upper case.
constexpr const char* keywords[] = {
    "ADD", "ALTER", "AS", "ASC", "AUTHORIZATION", "BACKUP", "BEGIN", "BREAK", "BROWSE", "BULK",
    "BY", "CASCADE", "CASE", "CATCH", "CHECK", "CHECKPOINT", "CHECKSUM", "CLOSE", "CLUSTERED",
    "COALESCE", "COLLATE", "COLUMN", "COMMIT", "COMPUTE", "CONSTRAINT", "CONTAINS", "CONTAINSTABLE",
    "CONTINUE", "CONVERT", "CREATE", "CURRENT", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP",
    "CURRENT_USER", "CURSOR", "DATABASE", "DBCC", "DEALLOCATE", "DECLARE", "DEFAULT", "DELETE",
    "DENY", "DESC", "DISK", "DISTINCT", "DISTRIBUTED", "DOUBLE", "DROP", "DUMMY", "DUMP", "ELSE",
    "END", "ERRLVL", "ESCAPE", "EXCEPT", "EXEC", "EXECUTE", "EXIT", "FETCH", "FILE", "FILLFACTOR",
    "FOR", "FOREIGN", "FORMSOF", "FREETEXT", "FREETEXTTABLE", "FROM", "FULL", "FUNCTION", "GOTO",
    "GRANT", "GROUP", "HAVING", "HOLDLOCK", "IDENTITY", "IDENTITYCOL", "IDENTITY_INSERT", "IF",
    "INFLECTIONAL", "INDEX", "INSERT", "INTERSECT", "INTO", "ISABOUT", "KEY", "KILL", "LINENO",
    "LOAD", "NATIONAL", "NOCHECK", "NONCLUSTERED", "NULLIF", "OF", "OFF", "OFFSETS", "ON", "OPEN",
    "OPENDATASOURCE", "OPENQUERY", "OPENROWSET", "OPENXML", "OPTION", "ORDER", "OVER", "PERCENT",
    "PLAN", "PRECISION", "PRIMARY", "PRINT", "PROC", "PROCEDURE", "PUBLIC", "RAISERROR", "READ",
    "READTEXT", "RECONFIGURE", "REFERENCES", "REPLICATION", "RESTORE", "RESTRICT", "RETURN",
    "REVOKE", "ROLLBACK", "ROWCOUNT", "ROWCOUNT_BIG", "ROWGUIDCOL", "RULE", "SAVE", "SCHEMA",
    "SELECT", "SESSION_USER", "SET", "SETUSER", "SHUTDOWN", "SOME", "STATISTICS", "SYSTEM_USER",
    "TABLE", "TEXTSIZE", "THEN", "TO", "TOP", "TRAN", "TRANSACTION", "TRIGGER", "TRUNCATE", "TRY",
    "TSEQUAL", "UNION", "UNIQUE", "UPDATE", "UPDATETEXT", "USE", "USER", "VALUES", "VARYING",
    "VIEW", "WAITFOR", "WHEN", "WHERE", "WHILE", "WITH", "WRITETEXT",
};
// COALESCE and CONVERT also stand in the keywords; the keyword entry is indexed first, so it is
// the one lookups return.
constexpr const char* functions[] = {
    "@@IDENTITY", "@@SHOWPLAN", "@@DBTS", "AVG", "COALESCE", "CHARINDEX", "CONVERT", "COUNT",
    "DATEADD", "DATEDIFF", "DATENAME", "DATEPART", "DATALENGTH", "LEN", "LOWER", "PATINDEX",
    "REPLACE", "REPLICATE", "RTRIM", "STR", "STUFF", "SUBSTRING", "UNICODE", "ABS", "ACOS", "ASIN",
    "ATAN", "ATN2", "CEILING", "COS", "COT", "DEGREES", "EXP", "FLOOR", "LOG", "LOG10", "PI",
    "POWER", "RADIANS", "RAND", "ROUND", "SIGN", "SIN", "SQRT", "TAN", "MAX", "MIN", "SUM",
    "GETDATE",
};
constexpr const char* predicates[] = {
    "ALL", "AND", "ANY", "BETWEEN", "CROSS", "EXISTS", "IN", "IS", "JOIN", "LIKE", "NOT", "NULL",
    "OR",
};
constexpr const char* dataTypes[] = {
    "BIGINT", "BINARY", "BIT", "DATETIME", "DEC", "DECIMAL", "FLOAT", "IMAGE", "INT", "INTEGER",
    "MONEY", "NCHAR", "NTEXT", "NUMERIC", "NVARCHAR", "REAL", "ROWVERSION", "SMALLINT", "TEXT",
    "TINYINT", "UNIQUEIDENTIFIER", "VARBINARY", "VARCHAR",
};
// Each operator is a single character, which indexEntry asserts because these are looked up by
// byte; '-' and '/' also begin comment spans, which the scanner tries first.
constexpr const char* operatorCharacters[] = {
    "(", ")", "[", "]", "/", "-", "^", "+", "=",
};
// Words of the dialect the table above lacks, in the groups of their kin.
constexpr const char* addedKeywords[] = {"GO"};
constexpr const char* addedFunctions[] = {"NEWID"};
// The scanner counts '@' and '#' as word bytes, so words of every list, including those that begin
// with @@, are found as whole words.
constexpr const char* addedPredicates[] = {"INNER", "LEFT", "RIGHT", "OUTER"};

// The traits every word of one group shares.
struct GroupLook
{
    SqlWordMatch match;
    SqlColour foreground;
    int contextNumber;
    SqlStyle style;
};

// Keywords and data types share a colour but keep different context numbers and styles, so the
// style still tells which rule coloured a word.
GroupLook lookOf(SqlWordGroup group)
{
    switch (group) {
    case SqlWordGroup::Keyword:
        return {SqlWordMatch::WholeWord, 0x0000FF, 1, SqlStyle::Keyword};
    case SqlWordGroup::Function:
        return {SqlWordMatch::WholeWord, 0xFF00FF, 6, SqlStyle::Function};
    case SqlWordGroup::Predicate:
        return {SqlWordMatch::WholeWord, 0x808080, 7, SqlStyle::Predicate};
    case SqlWordGroup::DataType:
        return {SqlWordMatch::WholeWord, 0x0000FF, 9, SqlStyle::DataType};
    case SqlWordGroup::OperatorCharacter:
        return {SqlWordMatch::Anywhere, 0x808080, 4, SqlStyle::OperatorCharacter};
    }
    // Reached only for a group value outside the enum: an entry that looks like plain text.
    return {SqlWordMatch::WholeWord, 0x000000, 0, SqlStyle::Default};
}

// Upper-cases ASCII letters only; other bytes stay as they are, so lookups ignore case only for
// ASCII letters.
char asciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

} // namespace

SqlWordTable::SqlWordTable()
{
    // Entries are added to both vectors before any is indexed, because the maps keep pointers into
    // them and a later push_back could reallocate and move the entries.
    addGroup(m_entries, SqlWordGroup::Keyword, keywords, std::size(keywords));
    addGroup(m_entries, SqlWordGroup::Function, functions, std::size(functions));
    addGroup(m_entries, SqlWordGroup::Predicate, predicates, std::size(predicates));
    addGroup(m_entries, SqlWordGroup::DataType, dataTypes, std::size(dataTypes));
    addGroup(m_entries, SqlWordGroup::OperatorCharacter, operatorCharacters, std::size(operatorCharacters));
    addGroup(m_addedEntries, SqlWordGroup::Keyword, addedKeywords, std::size(addedKeywords));
    addGroup(m_addedEntries, SqlWordGroup::Function, addedFunctions, std::size(addedFunctions));
    addGroup(m_addedEntries, SqlWordGroup::Predicate, addedPredicates, std::size(addedPredicates));
    // The main lists are indexed first, so where an added word repeats one of them, the main entry
    // stays in the maps.
    for (const std::vector<SqlWordEntry>* entries : {&m_entries, &m_addedEntries}) {
        for (const SqlWordEntry& entry : *entries)
            indexEntry(entry);
    }
}

void SqlWordTable::addGroup(std::vector<SqlWordEntry>& entries, SqlWordGroup group, const char* const* words,
                            size_t count)
{
    const GroupLook look = lookOf(group);
    // Every entry of a group gets the same look; fromLatin1 suits these lists because all their
    // words are ASCII.
    for (size_t i = 0; i < count; ++i)
        entries.push_back({QString::fromLatin1(words[i]), group, look.match, look.foreground, look.contextNumber, look.style});
}

void SqlWordTable::indexEntry(const SqlWordEntry& entry)
{
    // toStdString yields UTF-8, which for these ASCII words is the same bytes as the listed
    // spelling.
    const std::string word = entry.word.toStdString();
    if (entry.match == SqlWordMatch::Anywhere) {
        assert(word.size() == 1);
        // try_emplace leaves an earlier entry for the same character in place.
        m_operatorCharacters.try_emplace(word.front(), &entry);
        return;
    }
    // try_emplace keeps the first entry for a spelling, which is how the earlier group wins for
    // words listed twice.
    m_wholeWords.try_emplace(word, &entry);
    // The longest spelling lets findWholeWord reject a longer word before copying it.
    m_longestWholeWord = std::max(m_longestWholeWord, word.size());
}

const SqlWordEntry* SqlWordTable::findWholeWord(std::string_view word) const
{
    // A fixed stack buffer avoids an allocation per lookup; an empty word, or one longer than the
    // buffer or than every listed word, cannot match and returns nullptr.
    std::array<char, 64> upper{};
    if (word.empty() || word.size() > m_longestWholeWord || word.size() > upper.size())
        return nullptr;
    // E.g. "select" becomes "SELECT"; the transparent hash and equal_to<> let a string_view look
    // up the std::string keys without building a string.
    std::transform(word.begin(), word.end(), upper.begin(), asciiUpper);
    const auto found = m_wholeWords.find(std::string_view(upper.data(), word.size()));
    return found == m_wholeWords.end() ? nullptr : found->second;
}

const SqlWordEntry* SqlWordTable::findOperatorCharacter(char character) const
{
    const auto found = m_operatorCharacters.find(character);
    return found == m_operatorCharacters.end() ? nullptr : found->second;
}
