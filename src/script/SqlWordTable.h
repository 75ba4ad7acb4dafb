#pragma once

#include "script/SqlStyle.h"

#include <QString>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

enum class SqlWordGroup { Keyword, Function, Predicate, DataType, OperatorCharacter };

enum class SqlWordMatch {
    WholeWord, // the word must stand alone between non-word characters
    Anywhere,  // coloured wherever it occurs, touching other characters or not
};

struct SqlWordEntry
{
    QString word; // upper case
    SqlWordGroup group;
    SqlWordMatch match;
    SqlColour foreground;
    int contextNumber;
    SqlStyle style;
};

// The highlighter's word table: five groups in a fixed order, built once and never changed,
// and after it the words of the dialect that table lacks (GO, NEWID, the words of the joins),
// each in the group of its kin. Lookups ignore ASCII letter case; where a word stands in two
// groups the earlier entry wins.
class SqlWordTable
{
public:
    SqlWordTable();
    // Its lookups point into its own lists.
    SqlWordTable(const SqlWordTable&) = delete;
    SqlWordTable& operator=(const SqlWordTable&) = delete;

    const std::vector<SqlWordEntry>& entries() const { return m_entries; }

    // The first whole-word entry spelled like `word` (UTF-8), or nullptr.
    const SqlWordEntry* findWholeWord(std::string_view word) const;
    // The entry for an operator character matched anywhere in the text, or nullptr.
    const SqlWordEntry* findOperatorCharacter(char character) const;

private:
    struct TransparentHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    static void addGroup(std::vector<SqlWordEntry>& entries, SqlWordGroup group, const char* const* words,
                         size_t count);
    void indexEntry(const SqlWordEntry& entry);

    std::vector<SqlWordEntry> m_entries;
    std::vector<SqlWordEntry> m_addedEntries;
    // Into the two lists above, which never change once built.
    std::unordered_map<std::string, const SqlWordEntry*, TransparentHash, std::equal_to<>> m_wholeWords;
    std::unordered_map<char, const SqlWordEntry*> m_operatorCharacters;
    size_t m_longestWholeWord = 0;
};
