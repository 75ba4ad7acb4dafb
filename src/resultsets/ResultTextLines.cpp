#include "resultsets/ResultTextLines.h"

#include "core/DisplayWidth.h"
#include "resultsets/TResultSetToTextRenderEngine.h"
#include "table/TVirtualTable.h"

#include <algorithm>

namespace {

constexpr qint64 linesPerProgressStep = 4096;

} // namespace

ResultTextLines::ResultTextLines(const dal::TVirtualTable& table, const TResultSetToTextRenderEngine& renderer,
                                 const std::vector<int>* order)
    : m_table(&table), m_renderer(&renderer), m_order(order), m_lineWidth(renderer.lineWidth())
{
}

ResultTextLines ResultTextLines::withOrder(const std::vector<int>* order) const
{
    // The copy keeps the table, renderer, read lock and width; only the order pointer differs, so
    // both objects refer to the same unowned objects.
    ResultTextLines lines = *this;
    lines.m_order = order;
    return lines;
}

qint64 ResultTextLines::lineCount() const
{
    if (!m_table)
        return 0;
    // A closed table still has its header and dashes lines, so lineCount is 2; with no table at
    // all it is 0.
    return headerLines + (m_table->isOpen() ? m_table->recordCount() : 0);
}

int ResultTextLines::recordOfLine(qint64 line) const
{
    if (line < headerLines || line >= lineCount())
        return -1;
    const auto position = std::size_t(line - headerLines);
    if (m_order && m_order->size() == std::size_t(m_table->recordCount()))
        return (*m_order)[position];
    return int(position);
}

void ResultTextLines::appendLineUtf8(qint64 line, std::string& target) const
{
    // The lock is held until the line is appended, so lineCount and the rendering see the same
    // rows; with no read lock set, the empty unique_lock holds nothing.
    const auto lock = m_readLock ? m_readLock() : std::unique_lock<std::recursive_mutex>();
    if (line < 0 || line >= lineCount())
        return;
    const int record = line == 0   ? TResultSetToTextRenderEngine::headerLine
                       : line == 1 ? TResultSetToTextRenderEngine::dashesLine
                                   : recordOfLine(line);
    m_renderer->appendLineUtf8(*m_table, record, target);
}

QString ResultTextLines::line(qint64 line) const
{
    std::string text;
    appendLineUtf8(line, text);
    // Drops the two-byte "\r\n"; an out-of-range line appends nothing and comes back as an empty
    // string.
    if (text.size() >= 2)
        text.resize(text.size() - 2);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

qint64 ResultTextLines::offsetOf(TextPosition position) const
{
    return position.line * (m_lineWidth + 2) + position.column;
}

TextPosition ResultTextLines::positionOf(qint64 offset) const
{
    const qint64 stride = m_lineWidth + 2;
    TextPosition position{offset / stride, int(std::min<qint64>(offset % stride, m_lineWidth))};
    if (position.line >= lineCount())
        position = {std::max<qint64>(lineCount() - 1, 0), lineCount() > 0 ? m_lineWidth : 0};
    return position;
}

QString ResultTextLines::text(TextPosition from, TextPosition to) const
{
    QString result;
    appendText(from, to, result);
    return result;
}

bool ResultTextLines::appendText(TextPosition from, TextPosition to, QString& target,
                                 const std::function<bool(qint64 linesDone)>& proceed) const
{
    if (to < from)
        std::swap(from, to);
    from.line = std::max<qint64>(from.line, 0);
    if (to.line >= lineCount()) // the end of the text, after the last line break
        to = {lineCount() - 1, m_lineWidth + 2};
    // Also ends an empty text: with no lines, to.line has become -1.
    if (to.line < from.line)
        return true;
    // Reserves one code unit per cell of the range as a first estimate; wide or zero-width
    // characters make the real count differ.
    target.reserve(target.size() + qsizetype(offsetOf(to) - offsetOf(from)));
    std::string utf8;
    for (qint64 index = from.line; index <= to.line; ++index) {
        // A range within one line is partial at both ends; lines between the first and last are
        // copied whole, break included.
        const bool partial = index == from.line || index == to.line;
        utf8.clear();
        appendLineUtf8(index, utf8);
        if (!partial) {
            target.append(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
        } else {
            const QString whole = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
            const qsizetype start = index == from.line ? DisplayWidth::indexAtColumn(whole, from.column) : 0;
            const qsizetype end = index == to.line ? DisplayWidth::indexAtColumn(whole, to.column) : whole.size();
            // The length is kept at zero or above, so the piece is never negative.
            target.append(QStringView(whole).mid(start, std::max<qsizetype>(end - start, 0)));
        }
        // Lines are counted from 1, so proceed sees 4096, 8192 and so on; a false answer returns
        // with target holding the lines appended so far.
        if (proceed && (index - from.line + 1) % linesPerProgressStep == 0 && !proceed(index - from.line + 1))
            return false;
    }
    return true;
}
