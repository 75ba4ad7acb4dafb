#pragma once

#include <QString>

#include <compare>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace dal {
class TVirtualTable;
}
class TResultSetToTextRenderEngine;

// A place in the text of a result set: a line (0 the header) and a column in
// display cells (DisplayWidth), from 0 (before the first character) to the
// line width (after the last blank, before the line break). A column inside a
// wide character stands for the boundary before it.
struct TextPosition
{
    qint64 line = 0;
    int column = 0;
    auto operator<=>(const TextPosition&) const = default;
};

// The text of a result set as the renderer writes it, one line at a time, so
// that a view renders only the lines it shows: line 0 is the header, line 1 the
// dashes, line 2 + n the row at position n of an order of the records (the rows
// grid's node order, followed as it changes; record order when there is none).
// Every line is lineWidth() display cells wide and ends with "\r\n" in the
// text, so a place and an offset map onto each other by arithmetic: offsets
// count cells, each line break two. A line's code units differ from its cells
// where it holds wide or zero-width characters; DisplayWidth maps the two.
//
// Refers to the table, the renderer (prepared for the table) and the order
// without owning them: it must not outlive them, and they must not change
// while it is used, except the order's content. Reading lines changes nothing,
// so several threads may read at once.
class ResultTextLines
{
public:
    ResultTextLines() = default;
    ResultTextLines(const dal::TVirtualTable& table, const TResultSetToTextRenderEngine& renderer,
                    const std::vector<int>* order = nullptr);

    bool isEmpty() const { return m_table == nullptr; }
    // For a table whose rows still arrive: what a line takes while it reads the
    // table (TResultSetDataLink::readLock); lines past the rows read as empty.
    using ReadLock = std::function<std::unique_lock<std::recursive_mutex>()>;
    void setReadLock(ReadLock readLock) { m_readLock = std::move(readLock); }
    // The same lines in another order (nullptr: record order).
    ResultTextLines withOrder(const std::vector<int>* order) const;
    const std::vector<int>* order() const { return m_order; }
    // The header and the dashes come before the rows.
    static constexpr qint64 headerLines = 2;

    qint64 lineCount() const;
    int lineWidth() const { return m_lineWidth; }
    // The record a row line shows; -1 for the header and dashes lines.
    int recordOfLine(qint64 line) const;

    // A line without its line break.
    QString line(qint64 line) const;
    // A line with its "\r\n", appended as UTF-8.
    void appendLineUtf8(qint64 line, std::string& target) const;

    // Offsets count display cells of the text from its start, line breaks included.
    qint64 offsetOf(TextPosition position) const;
    TextPosition positionOf(qint64 offset) const;
    qint64 textLength() const { return offsetOf({lineCount(), 0}); }

    // The text between two places (in either order), lines joined by "\r\n";
    // a place inside a wide character leaves that character out.
    QString text(TextPosition from, TextPosition to) const;
    // The same appended to target a line at a time, for long ranges: asks
    // proceed(lines done) every few thousand lines and stops, returning false,
    // when it answers false.
    bool appendText(TextPosition from, TextPosition to, QString& target,
                    const std::function<bool(qint64 linesDone)>& proceed = {}) const;

private:
    const dal::TVirtualTable* m_table = nullptr;
    const TResultSetToTextRenderEngine* m_renderer = nullptr;
    const std::vector<int>* m_order = nullptr;
    int m_lineWidth = 0;
    ReadLock m_readLock;
};
