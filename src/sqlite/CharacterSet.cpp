/*
 * Parses the text between a LIKE set's brackets into UTF-16 code-unit ranges. It then sorts the
 * ranges and merges any that overlap or touch, so that contains() can find a character with one
 * binary search.
 */
#include "sqlite/CharacterSet.h"

#include <algorithm>

namespace dal {

CharacterSet::CharacterSet(QStringView members)
{
    for (qsizetype i = 0; i < members.size(); ++i) {
        // A '-' makes a range only when it has a character on each side, so a leading or trailing
        // '-' is a literal. A reversed range such as "z-a" adds nothing, but all three of its
        // characters are still consumed.
        if (i + 2 < members.size() && members.at(i + 1) == QLatin1Char('-')) {
            if (members.at(i) <= members.at(i + 2))
                m_ranges.emplace_back(members.at(i).unicode(), members.at(i + 2).unicode());
            i += 2;
        } else {
            m_ranges.emplace_back(members.at(i).unicode(), members.at(i).unicode());
        }
    }
    std::sort(m_ranges.begin(), m_ranges.end());
    std::vector<std::pair<char16_t, char16_t>> merged;
    for (const auto& range : m_ranges) {
        // Ranges that touch merge as well: 'a'-'c' and 'd'-'f' become 'a'-'f', because 'd' <= 'c'
        // + 1.
        if (!merged.empty() && range.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    }
    m_ranges = std::move(merged);
}

bool CharacterSet::contains(QChar c) const
{
    const char16_t code = c.unicode();
    // upper_bound finds the first range that starts after the code, so only the range just before
    // it can hold the code.
    const auto after = std::upper_bound(m_ranges.begin(), m_ranges.end(), code,
                                        [](char16_t value, const auto& range) { return value < range.first; });
    return after != m_ranges.begin() && code <= std::prev(after)->second;
}

} // namespace dal
