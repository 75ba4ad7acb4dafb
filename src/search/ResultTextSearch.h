#pragma once

#include <QString>

#include <atomic>
#include <optional>
#include <vector>

class ResultTextLines;

// One occurrence in the text of a result set: offsets in display cells from the start of
// the text (each line break two), as the text view counts them; end one past the last character.
struct TextOccurrence
{
    qint64 start = 0;
    qint64 end = 0;
};

// Finding a text in the lines of a result set as the text view shows them, without building
// the whole text: one line at a time. An occurrence never spans a line break.
class ResultTextSearch
{
public:
    // The first occurrence that starts at or after `from`. Whole words are bounded by the text
    // view's word separators or the ends of a line; without matchCase letter case is ignored.
    // Gives up, finding nothing, once `stop` is set.
    static std::optional<TextOccurrence> next(const ResultTextLines& lines, qint64 from, const QString& text,
                                              bool matchCase, bool wholeWord,
                                              const std::atomic<bool>* stop = nullptr);
    // Up to `limit` occurrences one after the other from `from`; with `wrap`, when there is none
    // from there on, the first one from the start of the text.
    static std::vector<TextOccurrence> occurrences(const ResultTextLines& lines, qint64 from, const QString& text,
                                                   bool matchCase, bool wholeWord, int limit, bool wrap,
                                                   const std::atomic<bool>* stop = nullptr);

private:
    static qsizetype indexInLine(const QString& line, qsizetype from, const QString& text, bool matchCase,
                                 bool wholeWord);
};
