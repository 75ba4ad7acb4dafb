#include "search/ResultTextSearch.h"

#include "resultsets/ResultTextLines.h"
#include "resultviews/ResultTextView.h"

namespace {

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
    TextPosition position = lines.positionOf(std::max<qint64>(from, 0));
    for (qint64 line = position.line; line < lines.lineCount() && !(stop && *stop); ++line) {
        const qsizetype column =
            indexInLine(lines.line(line), line == position.line ? position.column : 0, text, matchCase, wholeWord);
        if (column >= 0) {
            const qint64 start = lines.offsetOf({line, int(column)});
            return TextOccurrence{start, start + text.size()};
        }
    }
    return std::nullopt;
}

qsizetype ResultTextSearch::indexInLine(const QString& line, qsizetype from, const QString& text, bool matchCase,
                                        bool wholeWord)
{
    const Qt::CaseSensitivity sensitivity = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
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
    if (found.empty() && wrap && from > 0) {
        if (const auto first = next(lines, 0, text, matchCase, wholeWord, stop))
            found.push_back(*first);
    }
    return found;
}
