/*
 * Compiles a LIKE-style pattern into elements (%, _, [set], [^set] and single characters, all
 * compared lower-cased) and finds where it matches up to the end of a text. A pattern starting
 * with % is unanchored: the leading % is dropped, and firstMatch returns the first position from
 * which the rest matches to the end. Otherwise only a match of the whole text counts, at position
 * 0.
 */
#include "sqlite/LikePattern.h"

#include "sqlite/FunctionInterruption.h"

namespace dal {

LikePattern::LikePattern(const QString& pattern)
{
    for (qsizetype p = 0; p < pattern.size(); ++p) {
        const QChar c = pattern.at(p);
        if (c == QLatin1Char('%')) {
            add({Element::Kind::AnyRun, {}, {}});
        } else if (c == QLatin1Char('_')) {
            add({Element::Kind::AnyOne, {}, {}});
        } else if (c == QLatin1Char('[')) {
            const qsizetype close = pattern.indexOf(QLatin1Char(']'), p + 1);
            // A [ without a closing ] makes the whole pattern match nothing; firstMatch then
            // returns -1.
            if (close < 0) {
                m_matchesNothing = true;
                return;
            }
            QString set = pattern.mid(p + 1, close - p - 1).toLower();
            const bool negated = set.startsWith(QLatin1Char('^'));
            if (negated)
                set.remove(0, 1);
            add({Element::Kind::Set, {}, CharacterSet(set), negated});
            p = close;
        } else {
            add({Element::Kind::Character, c.toLower(), {}});
        }
    }
    // A lone % is kept, so it matches every text from position 0.
    m_unanchored = !m_elements.empty() && m_elements.front().kind == Element::Kind::AnyRun;
    if (m_unanchored && m_elements.size() > 1)
        m_elements.erase(m_elements.begin());
}

void LikePattern::add(const Element& element)
{
    // Adjacent % collapse into one, which matches the same texts and keeps the rows shorter.
    const bool repeatedRun = element.kind == Element::Kind::AnyRun && !m_elements.empty()
        && m_elements.back().kind == Element::Kind::AnyRun;
    if (!repeatedRun)
        m_elements.push_back(element);
}

bool LikePattern::matches(const Element& element, QChar c) const
{
    switch (element.kind) {
    case Element::Kind::AnyRun:
    case Element::Kind::AnyOne:
        return true;
    case Element::Kind::Character:
        return element.character == c;
    case Element::Kind::Set:
        return element.set->contains(c) != element.negated;
    }
    return false;
}

// Walks the text from its end to its start, keeping for each element j whether
// the pattern from j on matches the text from the current position to the end
// (one dynamic-programming row per position, updated in place).
std::optional<qsizetype> LikePattern::firstMatch(const QString& text, FunctionInterruption& interruption) const
{
    if (m_matchesNothing)
        return -1;
    const std::size_t count = m_elements.size();
    std::vector<unsigned char> row(count + 1, 0);
    row[count] = 1;
    for (std::size_t j = count; j-- > 0;)
        row[j] = m_elements[j].kind == Element::Kind::AnyRun && row[j + 1];
    // row[0] now says whether the pattern matches the empty tail; an empty pattern thus matches
    // only an empty text.
    qsizetype found = row[0] ? text.size() : -1;
    for (qsizetype position = text.size(); position-- > 0;) {
        // When the interruption says to stop, the search ends with no answer rather than -1.
        if (interruption.stopAfter(std::int64_t(count) + 1))
            return std::nullopt;
        const QChar c = text.at(position).toLower();
        unsigned char afterNext = row[count]; // the row of position + 1, at j + 1
        row[count] = 0;
        for (std::size_t j = count; j-- > 0;) {
            const unsigned char here = row[j];
            const Element& element = m_elements[j];
            row[j] = element.kind == Element::Kind::AnyRun ? (row[j + 1] | here) : (afterNext && matches(element, c));
            afterNext = here;
        }
        if (row[0])
            found = position;
    }
    // For %ab on xab the elements are a and b, and row[0] holds only at position 1, so 1 is
    // returned; ab on the same text gives -1.
    return m_unanchored || found == 0 ? found : qsizetype(-1);
}

} // namespace dal
