/*
 * Searches the result set's text one line at a time. next() turns a display-cell offset into a
 * line and column, maps the column to a string index in that line, asks indexInLine for a match
 * and turns the match back into offsets. occurrences() chains next() calls, each starting at the
 * previous end, and with wrap falls back to one search from offset 0. A set stop flag is checked
 * once per line, so a line already being searched is still searched to its end.
 */
#include "search/ResultTextSearch.h"

#include "core/DisplayWidth.h"
#include "resultsets/ResultTextLines.h"
#include "resultviews/ResultTextView.h"

namespace {

// The line's start and end count as word boundaries, so a match that fills the whole line always
// qualifies.
bool boundedByWordSeparators(const QString& line, qsizetype start, qsizetype length)
{
    const qsizetype end = start + length;
    const bool before = start == 0 || ResultTextView::isWordSeparator(line.at(start - 1));
    const bool after = end >= line.size() || ResultTextView::isWordSeparator(line.at(end));
    return before && after;
}

} // namespace

std::optional<TextOccurrence> ResultTextSearch::next(const ResultTextLines& lines, qint64 from, const QString& text,
                                                     bool matchCase, bool wholeWord, const std::atomic<bool>* stop)
{
    if (text.isEmpty() || lines.isEmpty())
        return std::nullopt;
    // A negative `from` is taken as 0.
    TextPosition position = lines.positionOf(std::max<qint64>(from, 0));
    for (qint64 line = position.line; line < lines.lineCount() && !(stop && *stop); ++line) {
        const QString shown = lines.line(line);
        // Only the first line is entered mid-line; later lines start at index 0. Columns are
        // display cells rather than string indices, so the conversion runs both ways.
        const qsizetype startIndex = line == position.line ? DisplayWidth::indexAtColumn(shown, position.column) : 0;
        const qsizetype index = indexInLine(shown, startIndex, text, matchCase, wholeWord);
        if (index >= 0)
            return TextOccurrence{lines.offsetOf({line, DisplayWidth::columnAtIndex(shown, index)}),
                                  lines.offsetOf({line, DisplayWidth::columnAtIndex(shown, index + text.size())})};
    }
    return std::nullopt;
}

qsizetype ResultTextSearch::indexInLine(const QString& line, qsizetype from, const QString& text, bool matchCase,
                                        bool wholeWord)
{
    const Qt::CaseSensitivity sensitivity = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // After a whole-word rejection the search moves on by one character, not by the text's length,
    // so overlapping candidates are still tried.
    for (qsizetype index = line.indexOf(text, from, sensitivity); index >= 0;
         index = line.indexOf(text, index + 1, sensitivity)) {
        if (!wholeWord || boundedByWordSeparators(line, index, text.size()))
            return index;
    }
    return -1;
}

std::vector<TextOccurrence> ResultTextSearch::occurrences(const ResultTextLines& lines, qint64 from, const QString& text,
                                                          bool matchCase, bool wholeWord, int limit, bool wrap,
                                                          const std::atomic<bool>* stop)
{
    std::vector<TextOccurrence> found;
    while (int(found.size()) < limit) {
        const auto occurrence = next(lines, from, text, matchCase, wholeWord, stop);
        if (!occurrence)
            break;
        found.push_back(*occurrence);
        from = occurrence->end;
    }
    // The wrap search runs only when nothing was found from `from`, so `from` is still the
    // caller's value, and it adds at most one occurrence. Requiring from > 0 avoids searching the
    // same text a second time.
    if (found.empty() && wrap && from > 0) {
        if (const auto first = next(lines, 0, text, matchCase, wholeWord, stop))
            found.push_back(*first);
    }
    return found;
}
