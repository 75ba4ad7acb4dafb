#pragma once

#include <QString>

#include <optional>

class ResultTextLines;

// One occurrence in the text of a result set: offsets in code units from the start of the
// text (line breaks included), end one past the last character.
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
    static std::optional<TextOccurrence> next(const ResultTextLines& lines, qint64 from, const QString& text,
                                              bool matchCase, bool wholeWord);

private:
    static qsizetype indexInLine(const QString& line, qsizetype from, const QString& text, bool matchCase,
                                 bool wholeWord);
};
