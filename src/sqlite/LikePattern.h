#pragma once

#include "sqlite/CharacterSet.h"

#include <QString>

#include <optional>
#include <vector>

namespace dal {

class FunctionInterruption;

// A LIKE pattern of the dialect, ignoring case: % any run of characters, _ one
// character, [abc], [a-z] and [^x] one character of a set, anything else
// itself. A [ without its ] matches nothing.
//
// Matching runs without recursion in time proportional to the text's length
// times the pattern's (runs of % count as one), whatever the pattern.
class LikePattern
{
public:
    explicit LikePattern(const QString& pattern);

    // The first position (from 0) at which the pattern starts a match that
    // covers the rest of text; a pattern starting with % may start anywhere,
    // any other only at 0. -1 when there is none; nullopt when interruption
    // asked the match to stop.
    std::optional<qsizetype> firstMatch(const QString& text, FunctionInterruption& interruption) const;

private:
    struct Element
    {
        enum class Kind { AnyRun, AnyOne, Character, Set };
        Kind kind;
        QChar character; // Character: lower case
        std::optional<CharacterSet> set; // Set: the characters and ranges between the brackets, lower case, without ^
        bool negated = false;
    };

    void add(const Element& element);
    bool matches(const Element& element, QChar c) const;

    std::vector<Element> m_elements; // without the leading % of an unanchored pattern
    bool m_unanchored = false;
    bool m_matchesNothing = false;
};

} // namespace dal
