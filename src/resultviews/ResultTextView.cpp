/*
 * Draws a ResultTextLines store as monospaced text in a scroll area: a numbered gutter, then lines
 * that all share one width in display cells. Places are (line, display column); columnOffset turns
 * columns into pixels and DisplayWidth turns columns into string indices and back. The vertical
 * scroll bar counts lines, so its value is the first visible line, while the horizontal one counts
 * pixels. Keys, mouse and accessibility all move the caret through moveCaret, which clamps,
 * scrolls and signals. Copying goes through ResultTextCopy, and each method that swaps the store
 * cancels a running copy first, because its worker reads the store.
 */
#include "resultviews/ResultTextView.h"

#include "core/DisplayWidth.h"
#include "resultviews/ResultTextAccessible.h"
#include "resultviews/ResultTextCopy.h"

#include <QAccessible>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>
#include <QScrollBar>

#include <algorithm>

namespace {

// Space around the line numbers in the gutter; half of it is kept right of the numbers.
constexpr int gutterPadding = 8;
// Blank between the line numbers' band and the text.
constexpr int textGap = 4;
// Pixels of the caret bar, also added to the content width so a caret at the line end can be
// scrolled into view.
constexpr int caretWidth = 2;
// Milliseconds between scroll steps while a drag is held outside the view.
constexpr int dragScrollInterval = 50;
const QColor highlightColour(255, 255, 0);

// Printable ASCII, drawn in runs of one cell per character.
bool isPlainText(QChar character) { return character.unicode() >= 0x20 && character.unicode() < 0x7F; }

// The end of the zero-width characters from index.
qsizetype zeroWidthEnd(QStringView text, qsizetype index)
{
    while (index < text.size()) {
        qsizetype length = 1;
        // Steps by whole code points, so a surrogate pair advances two indices.
        if (DisplayWidth::ofCodePoint(DisplayWidth::codePointAt(text, index, &length)) != 0)
            break;
        index += length;
    }
    return index;
}

// The end of the run of printable ASCII from index, without its last character
// when zero-width characters (combining marks) follow it: they are drawn with it.
qsizetype plainRunEnd(QStringView text, qsizetype index)
{
    qsizetype end = index;
    while (end < text.size() && isPlainText(text[end]))
        ++end;
    // For "abc" followed by a combining mark, the run ends before 'c', so 'c' is drawn together
    // with its mark.
    if (end > index && zeroWidthEnd(text, end) > end)
        --end;
    return end;
}

} // namespace

ResultTextView::ResultTextView(QWidget* parent) : QAbstractScrollArea(parent)
{
    // The function-local static makes the factory install once, on the first view constructed.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(&ResultTextAccessible::create);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    // With both bars always shown, the viewport size does not depend on the content, so
    // visibleLineCount stays stable.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    updateMetrics();
}

// A copy still running reads the store: it ends before the view does.
ResultTextView::~ResultTextView() { ResultTextCopy::cancel(this); }

bool ResultTextView::isWordSeparator(QChar character)
{
    switch (character.unicode()) {
    case '\t': case '\n': case '\r': case ' ':
    case '$': case '%': case '&': case ',': case '.': case '/': case ':': case ';': case '<': case '=': case '>':
        return true;
    default:
        return false;
    }
}

void ResultTextView::setLines(const ResultTextLines& lines)
{
    // Cancelled before the store changes, as the worker reads it.
    ResultTextCopy::cancel(this);
    m_lines = lines;
    // A new store puts caret and selection at its start and scrolls back to the top.
    m_caret = {};
    m_anchor = {};
    m_highlighted.clear();
    updateMetrics();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    Q_EMIT cursorPositionChanged();
    Q_EMIT selectionChanged();
}

// Rows appended: only the gutter width and scroll ranges change; caret and scroll position stay.
void ResultTextView::linesAdded()
{
    updateMetrics();
    viewport()->update();
}

void ResultTextView::replaceLines(const ResultTextLines& lines)
{
    // Top line and caret are read first; the top is set back only after updateMetrics has sized
    // the range for the new line count.
    const int top = verticalScrollBar()->value();
    const TextPosition caret = m_caret;
    ResultTextCopy::cancel(this);
    m_lines = lines;
    // The caret is clamped into the new lines and the selection is dropped.
    m_anchor = m_caret = clamped(caret);
    m_highlighted.clear();
    updateMetrics();
    verticalScrollBar()->setValue(top);
    viewport()->update();
    Q_EMIT cursorPositionChanged();
    Q_EMIT selectionChanged();
}

void ResultTextView::updateMetrics()
{
    const QFontMetrics metrics(font());
    m_lineHeight = std::max(1, metrics.height());
    m_ascent = metrics.ascent();
    // The advance of a character as text layout places it, which may be a
    // fraction of a pixel: rounding it would put the cells of a long line
    // away from the characters drawn in one run.
    constexpr int probeLength = 100;
    const qreal advance = QFontMetricsF(font()).horizontalAdvance(QString(probeLength, QLatin1Char('X')));
    m_characterWidth = std::max<qreal>(advance / probeLength, 1.0);
    const qint64 lastRow = lineCount() - ResultTextLines::headerLines;
    // Gutter digits come from the largest row number, at least one: 12345 rows need five.
    const int digits = int(QString::number(std::max<qint64>(lastRow, 1)).size());
    m_gutterWidth = std::max(minimumGutterWidth,
                             digits * metrics.horizontalAdvance(QLatin1Char('9')) + gutterPadding + textGap);
    updateScrollBars();
}

void ResultTextView::updateScrollBars()
{
    const int lines = visibleLineCount();
    QScrollBar* vertical = verticalScrollBar();
    // The range ends where the last line sits on the bottom row, so scrolling never shows blank
    // lines past the end.
    vertical->setRange(0, int(std::max<qint64>(lineCount() - lines, 0)));
    vertical->setPageStep(std::max(lines, 1));
    vertical->setSingleStep(1);
    const int textWidth = std::max(viewport()->width() - m_gutterWidth, 1);
    QScrollBar* horizontal = horizontalScrollBar();
    const int contentWidth = qCeil(columnOffset(m_lines.lineWidth())) + caretWidth;
    horizontal->setRange(0, std::max(contentWidth - textWidth, 0));
    horizontal->setPageStep(textWidth);
    horizontal->setSingleStep(qCeil(m_characterWidth));
}

qint64 ResultTextView::firstVisibleLine() const { return verticalScrollBar()->value(); }

// Only whole lines count, and at least one even when the viewport is shorter than a line.
int ResultTextView::visibleLineCount() const { return std::max(viewport()->height() / m_lineHeight, 1); }

TextPosition ResultTextView::clamped(TextPosition position) const
{
    // Line into 0..last, column into 0..lineWidth; an empty store gives 0, 0.
    const qint64 last = std::max<qint64>(lineCount() - 1, 0);
    position.line = std::clamp<qint64>(position.line, 0, last);
    position.column = lineCount() == 0 ? 0 : std::clamp(position.column, 0, m_lines.lineWidth());
    if (position.column > 0 && position.column < m_lines.lineWidth()) {
        const QString text = lineText(position.line);
        if (!text.isEmpty())
            position.column = DisplayWidth::columnAtIndex(text, DisplayWidth::indexAtColumn(text, position.column));
    }
    return position;
}

std::pair<TextPosition, TextPosition> ResultTextView::ordered() const
{
    return m_anchor < m_caret ? std::pair(m_anchor, m_caret) : std::pair(m_caret, m_anchor);
}

qint64 ResultTextView::lineAt(int y) const
{
    const qint64 line = firstVisibleLine() + (y < 0 ? (y - m_lineHeight + 1) : y) / m_lineHeight;
    return std::clamp<qint64>(line, 0, std::max<qint64>(lineCount() - 1, 0));
}

qreal ResultTextView::cellsAt(int x) const
{
    // Fractional cells from the text's left edge, counting the horizontal scroll; points over the
    // gutter give 0.
    return std::max(x - m_gutterWidth + horizontalScrollBar()->value(), 0) / m_characterWidth;
}

TextPosition ResultTextView::positionAt(const QPoint& point) const
{
    const qint64 line = lineAt(point.y());
    // The nearest boundary puts the caret after a character when its right half is clicked.
    return clamped({line, DisplayWidth::nearestBoundary(lineText(line), cellsAt(point.x()))});
}

TextPosition ResultTextView::characterAt(const QPoint& point) const
{
    // Unlike positionAt, takes the cell under the point, rounded down.
    return clamped({lineAt(point.y()), qFloor(cellsAt(point.x()))});
}

QRect ResultTextView::caretRect() const
{
    const int x = m_gutterWidth + qRound(columnOffset(m_caret.column)) - horizontalScrollBar()->value();
    const int y = int(m_caret.line - firstVisibleLine()) * m_lineHeight;
    return {x, y, qCeil(m_characterWidth), m_lineHeight};
}

// --- caret and selection ---

void ResultTextView::moveCaret(TextPosition position, bool extendSelection)
{
    // Any move forgets the column aimed at by vertical moves; keyPressEvent sets it again after
    // Up, Down and page keys.
    const TextPosition before = m_caret;
    const bool hadSelection = hasSelectedText();
    m_verticalColumn.reset();
    m_caret = clamped(position);
    if (!extendSelection)
        m_anchor = m_caret;
    ensureVisible(m_caret);
    viewport()->update();
    // Signals and accessibility events go out only when something changed: the caret moved, or a
    // selection existed before or exists now.
    if (m_caret != before) {
        Q_EMIT cursorPositionChanged();
        notifyAccessibility(false);
    }
    if (hadSelection || hasSelectedText()) {
        Q_EMIT selectionChanged();
        notifyAccessibility(true);
    }
}

void ResultTextView::notifyAccessibility(bool selection)
{
    // Nothing to do when no assistive technology is listening; the interface is otherwise created
    // through the installed factory.
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(this);
    QAccessibleTextInterface* text = accessible ? accessible->textInterface() : nullptr;
    if (!text)
        return;
    if (selection) {
        int start = 0;
        int end = 0;
        text->selection(0, &start, &end);
        QAccessibleTextSelectionEvent event(this, start, end);
        event.setCursorPosition(text->cursorPosition());
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextCursorEvent event(this, text->cursorPosition());
        QAccessible::updateAccessibility(&event);
    }
}

void ResultTextView::setCaret(TextPosition position, bool extendSelection) { moveCaret(position, extendSelection); }

void ResultTextView::setSelection(TextPosition anchor, TextPosition caret)
{
    // The anchor is clamped here because moveCaret clamps only the caret.
    m_anchor = clamped(anchor);
    moveCaret(caret, true);
}

void ResultTextView::selectAll()
{
    if (lineCount() == 0)
        return;
    m_anchor = {0, 0};
    const TextPosition end{lineCount() - 1, m_lines.lineWidth()};
    // Scroll position is saved because moveCaret scrolls to the caret at the very end.
    const qint64 first = firstVisibleLine();
    const int left = horizontalScrollBar()->value();
    moveCaret(end, true);
    // Selecting everything does not move the view.
    verticalScrollBar()->setValue(int(first));
    horizontalScrollBar()->setValue(left);
}

qint64 ResultTextView::selectedLength() const
{
    const auto [from, to] = ordered();
    // Length in the units of the store's offsets, not in characters of the text.
    return m_lines.offsetOf(to) - m_lines.offsetOf(from);
}

QString ResultTextView::selectedText() const
{
    if (!hasSelectedText())
        return {};
    const auto [from, to] = ordered();
    return m_lines.text(from, to);
}

void ResultTextView::copy()
{
    const auto [from, to] = ordered();
    // With no selection the range is empty, and the copy clears the clipboard.
    ResultTextCopy::start(this, m_lines, from, to);
}

void ResultTextView::selectRange(qint64 start, qint64 end)
{
    const TextPosition from = clamped(positionOf(start));
    const TextPosition to = clamped(positionOf(end));
    const qint64 first = firstVisibleLine();
    // Checked before the move, since moveCaret scrolls only as far as needed.
    const bool inSight = to.line >= first && to.line < first + visibleLineCount();
    m_anchor = from;
    moveCaret(to, true);
    if (!inSight)
        ensureVisible(to, true);
}

void ResultTextView::setHighlightedRanges(const std::vector<std::pair<qint64, qint64>>& ranges)
{
    m_highlighted.clear();
    for (const auto& range : ranges) {
        // Stops at the first range with a negative start or once highlightedRangesShown ranges are
        // kept.
        if (range.first < 0 || int(m_highlighted.size()) == highlightedRangesShown)
            break;
        m_highlighted.push_back(range);
    }
    viewport()->update();
}

// Grows from the index to the separators on both sides: in "a,b" index 1 gives 0..1, the word
// ending there.
std::pair<qsizetype, qsizetype> ResultTextView::wordAround(const QString& text, qsizetype index) const
{
    qsizetype start = std::clamp<qsizetype>(index, 0, text.size());
    qsizetype end = start;
    while (start > 0 && !isWordSeparator(text[start - 1]))
        --start;
    while (end < text.size() && !isWordSeparator(text[end]))
        ++end;
    return {start, end};
}

// Word moves stay on their line and pass on to the next (or previous) line
// at its end (or start).
TextPosition ResultTextView::nextWordStart(TextPosition from) const
{
    const QString text = lineText(from.line);
    qsizetype index = DisplayWidth::indexAtColumn(text, from.column);
    // At or past the end of the text, moves to the start of the next line, or stays on the last
    // line.
    if (index >= text.size())
        return from.line + 1 < lineCount() ? TextPosition{from.line + 1, 0} : from;
    // Skips the rest of the current word, then the separators after it.
    while (index < text.size() && !isWordSeparator(text[index]))
        ++index;
    while (index < text.size() && isWordSeparator(text[index]))
        ++index;
    return {from.line, DisplayWidth::columnAtIndex(text, index)};
}

TextPosition ResultTextView::previousWordStart(TextPosition from) const
{
    if (from.column == 0)
        return from.line > 0 ? TextPosition{from.line - 1, m_lines.lineWidth()} : from;
    const QString text = lineText(from.line);
    qsizetype index = DisplayWidth::indexAtColumn(text, from.column);
    // Skips separators before the caret, then the word before them.
    while (index > 0 && isWordSeparator(text[index - 1]))
        --index;
    while (index > 0 && !isWordSeparator(text[index - 1]))
        --index;
    return {from.line, DisplayWidth::columnAtIndex(text, index)};
}

QString ResultTextView::wordAtCaret() const
{
    if (lineCount() == 0)
        return {};
    const QString text = lineText(m_caret.line);
    const auto [start, end] = wordAround(text, DisplayWidth::indexAtColumn(text, m_caret.column));
    return text.mid(start, end - start);
}

// --- scrolling ---

void ResultTextView::ensureVisible(TextPosition position, bool centre)
{
    const int lines = visibleLineCount();
    const qint64 first = firstVisibleLine();
    QScrollBar* vertical = verticalScrollBar();
    // Centring puts the line half a page below the top; otherwise the view moves only as far as
    // needed to show it.
    if (centre)
        vertical->setValue(int(std::max<qint64>(position.line - lines / 2, 0)));
    else if (position.line < first)
        vertical->setValue(int(position.line));
    else if (position.line >= first + lines)
        vertical->setValue(int(position.line - lines + 1));

    QScrollBar* horizontal = horizontalScrollBar();
    const int cellWidth = qCeil(m_characterWidth);
    const int textWidth = std::max(viewport()->width() - m_gutterWidth, cellWidth);
    const int x = qRound(columnOffset(position.column));
    // Past the right edge, the view scrolls so the caret and one more cell fit: x 1000, text width
    // 600, cells of 8 gives 1000 + 2 + 8 - 600 = 410.
    if (x < horizontal->value())
        horizontal->setValue(x);
    else if (x + caretWidth > horizontal->value() + textWidth)
        horizontal->setValue(x + caretWidth + cellWidth - textWidth);
}

void ResultTextView::scrollContentsBy(int, int)
{
    // The deltas are ignored: each paint is worked out from the scroll bars' values.
    viewport()->update();
    if (QAccessible::isActive()) {
        // The accessible text is the shown lines: scrolling changes it.
        QAccessibleEvent event(this, QAccessible::VisibleDataChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void ResultTextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The scroll ranges depend on the viewport size.
    updateScrollBars();
}

void ResultTextView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateMetrics();
}

// --- painting ---

void ResultTextView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setFont(font());
    const QPalette& colours = palette();
    const int height = viewport()->height();
    painter.fillRect(viewport()->rect(), colours.color(QPalette::Base));

    const qint64 first = firstVisibleLine();
    const int left = horizontalScrollBar()->value();
    // Only visible columns are drawn: scrolled 100 pixels with 8-pixel cells, drawing starts at
    // column 12.
    const int firstColumn = qFloor(left / m_characterWidth);
    const int lastColumn = std::min(m_lines.lineWidth(),
                                    qFloor((left + viewport()->width() - m_gutterWidth) / m_characterWidth) + 1);
    // Clipped to the text area so text scrolled left does not draw over the gutter.
    painter.setClipRect(m_gutterWidth, 0, viewport()->width() - m_gutterWidth, height);
    // Records the lines painted, first up to one past the last.
    m_painted = {first, first};
    for (qint64 line = first, top = 0; line < lineCount() && top < height; ++line, top += m_lineHeight) {
        paintLine(painter, line, int(top), firstColumn, lastColumn);
        m_painted.second = line + 1;
    }

    // The caret is shown only while the view has focus.
    if (hasFocus() && lineCount() > 0) {
        const QRect cell = caretRect();
        painter.fillRect(cell.x(), cell.y(), caretWidth, cell.height(), colours.color(QPalette::Text));
    }

    painter.setClipping(false);
    // The rows are numbered from 1, as in the grid; the header and dashes get no number.
    const int band = m_gutterWidth - textGap;
    painter.fillRect(0, 0, band, height, colours.color(QPalette::Button));
    painter.setPen(colours.color(QPalette::ButtonText));
    for (qint64 line = first, top = 0; line < lineCount() && top < height; ++line, top += m_lineHeight) {
        // The first line after the header lines is numbered 1.
        if (line >= ResultTextLines::headerLines)
            painter.drawText(QRect(0, int(top), band - gutterPadding / 2, m_lineHeight),
                             Qt::AlignRight | Qt::AlignVCenter,
                             QString::number(line - ResultTextLines::headerLines + 1));
    }
}

void ResultTextView::paintLine(QPainter& painter, qint64 line, int top, int firstColumn, int lastColumn)
{
    const int origin = m_gutterWidth - horizontalScrollBar()->value();
    auto columnX = [&](int column) { return origin + columnOffset(column); };
    // Offsets of this line run from lineStart over lineWidth columns, so highlighted offsets
    // convert to columns by subtracting lineStart.
    const qint64 lineStart = m_lines.offsetOf({line, 0});
    const qint64 lineEnd = lineStart + m_lines.lineWidth();

    for (const auto& [start, end] : m_highlighted) {
        if (end <= lineStart || start >= lineEnd)
            continue;
        const int from = int(std::max(start, lineStart) - lineStart);
        const int to = int(std::min(end, lineEnd) - lineStart);
        painter.fillRect(QRectF(columnX(from), top, columnOffset(to - from), m_lineHeight), highlightColour);
    }

    int selectedFrom = 0;
    int selectedTo = 0;
    if (hasSelectedText()) {
        const auto [from, to] = ordered();
        if (line >= from.line && line <= to.line) {
            selectedFrom = line == from.line ? from.column : 0;
            selectedTo = line == to.line ? to.column : m_lines.lineWidth();
        }
    }
    // Selection colours follow focus, using the inactive group when the view is not focused.
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    const QRectF selection(columnX(selectedFrom), top, columnOffset(selectedTo - selectedFrom), m_lineHeight);
    if (selectedTo > selectedFrom)
        painter.fillRect(selection, palette().color(group, QPalette::Highlight));

    const QString text = lineText(line);
    painter.setPen(palette().color(QPalette::Text));
    drawText(painter, text, top, firstColumn, lastColumn);
    // The text is drawn again in the highlighted-text colour, clipped to the selection, so only
    // the selected part changes colour.
    if (selectedTo > selectedFrom) {
        painter.save();
        painter.setClipRect(selection, Qt::IntersectClip);
        painter.setPen(palette().color(group, QPalette::HighlightedText));
        drawText(painter, text, top, firstColumn, lastColumn);
        painter.restore();
    }
}

// Runs of printable ASCII are drawn at once; any other character, with the
// zero-width characters after it, alone at the place of its first cell, so
// that every character keeps its columns whatever its glyph's advance; control
// characters (line breaks inside values) stay blank. Draws the characters that
// touch the columns firstColumn up to lastColumn (exclusive).
void ResultTextView::drawText(QPainter& painter, QStringView text, int top, int firstColumn, int lastColumn) const
{
    const qreal origin = m_gutterWidth - horizontalScrollBar()->value();
    const int baseline = top + m_ascent;
    int column = 0;
    qsizetype index = 0;
    while (index < text.size() && column < lastColumn) {
        const qsizetype runEnd = plainRunEnd(text, index);
        if (runEnd > index) {
            // Plain characters take one column each, so the visible part of a run is found by
            // column arithmetic: a run at column 0 with firstColumn 12 starts 12 characters in.
            const qsizetype from = index + std::clamp<qsizetype>(firstColumn - column, 0, runEnd - index);
            const qsizetype to = index + std::clamp<qsizetype>(lastColumn - column, 0, runEnd - index);
            if (to > from)
                painter.drawText(QPointF(origin + columnOffset(column + int(from - index)), baseline),
                                 text.sliced(from, to - from).toString());
            column += int(runEnd - index);
            index = runEnd;
            continue;
        }
        qsizetype length = 1;
        const char32_t codePoint = DisplayWidth::codePointAt(text, index, &length);
        const int width = DisplayWidth::ofCodePoint(codePoint);
        const qsizetype clusterEnd = zeroWidthEnd(text, index + length);
        // Control characters are skipped but still take their width; a zero-width character counts
        // as one cell so one at firstColumn is still drawn.
        if (codePoint >= 0x20 && column + std::max(width, 1) > firstColumn)
            painter.drawText(QPointF(origin + columnOffset(column), baseline),
                             text.sliced(index, clusterEnd - index).toString());
        column += width;
        index = clusterEnd;
    }
}

// --- keys and mouse ---

void ResultTextView::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const int width = m_lines.lineWidth();
    const qint64 last = std::max<qint64>(lineCount() - 1, 0);
    TextPosition target = m_caret;
    const bool vertical = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down || event->key() == Qt::Key_PageUp
        || event->key() == Qt::Key_PageDown;
    // Vertical moves aim at the column where they began, so crossing a line where snapping moved
    // the caret does not shift the column for good.
    const int aimedColumn = m_verticalColumn.value_or(m_caret.column);
    if (vertical)
        target.column = aimedColumn;
    switch (event->key()) {
    case Qt::Key_Left:
        if (control)
            target = previousWordStart(target);
        else if (target.column > 0)
            target.column = DisplayWidth::previousBoundary(lineText(target.line), target.column);
        else if (target.line > 0)
            target = {target.line - 1, width};
        break;
    case Qt::Key_Right:
        if (control)
            target = nextWordStart(target);
        else if (target.column < width)
            target.column = DisplayWidth::nextBoundary(lineText(target.line), target.column);
        else if (target.line < last)
            target = {target.line + 1, 0};
        break;
    // Moving above the first line or below the last is clamped by moveCaret.
    case Qt::Key_Up: --target.line; break;
    case Qt::Key_Down: ++target.line; break;
    case Qt::Key_PageUp:
        target.line -= visibleLineCount();
        // Page keys scroll the view by a page as well as moving the caret; the scroll bar keeps
        // the value within its range.
        verticalScrollBar()->setValue(verticalScrollBar()->value() - visibleLineCount());
        break;
    case Qt::Key_PageDown:
        target.line += visibleLineCount();
        verticalScrollBar()->setValue(verticalScrollBar()->value() + visibleLineCount());
        break;
    case Qt::Key_Home: target = control ? TextPosition{0, 0} : TextPosition{target.line, 0}; break;
    case Qt::Key_End: target = control ? TextPosition{last, width} : TextPosition{target.line, width}; break;
    default:
        // Other keys go to the scroll area.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    moveCaret(target, extend);
    if (vertical)
        m_verticalColumn = aimedColumn;
}

void ResultTextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // Shift with a click extends the selection from the anchor.
    moveCaret(positionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
    m_dragging = true;
}

void ResultTextView::dragTo(const QPoint& point)
{
    m_dragPoint = point;
    const TextPosition target = positionAt(point);
    if (target != m_caret)
        moveCaret(target, true);
    // Inside the view the drag follows the mouse directly; outside, a timer keeps it moving.
    if (viewport()->rect().contains(point))
        m_dragScroll.stop();
    else if (!m_dragScroll.isActive())
        m_dragScroll.start(dragScrollInterval, this);
}

void ResultTextView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        dragTo(event->position().toPoint());
}

void ResultTextView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    m_dragScroll.stop();
}

void ResultTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || lineCount() == 0)
        return;
    // The character under the mouse decides: a word selects the word, a
    // separator only itself.
    const TextPosition at = characterAt(event->position().toPoint());
    const QString text = lineText(at.line);
    // Past the end of the text, the last character decides, so a double-click right of a line
    // selects its last word.
    const qsizetype index =
        std::min(DisplayWidth::indexAtColumn(text, at.column), std::max<qsizetype>(text.size() - 1, 0));
    auto [start, end] = wordAround(text, index);
    if (index < text.size() && isWordSeparator(text[index])) {
        start = index;
        end = index + 1;
    } else if (index < text.size()) {
        end = std::max(end, index + 1);
    }
    // The press before the double-click started a drag; stopping it keeps a mouse move from
    // replacing the word selection.
    m_dragging = false;
    m_anchor = {at.line, DisplayWidth::columnAtIndex(text, start)};
    moveCaret({at.line, DisplayWidth::columnAtIndex(text, end)}, true);
}

void ResultTextView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_dragScroll.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    // Keep selecting while the mouse stays outside the view: the caret moves a
    // line (or a column) at a time past the edge, and the view follows it.
    TextPosition target = positionAt(m_dragPoint);
    // At least one line per tick beyond the caret, so the selection keeps growing while the mouse
    // is held still above or below the view.
    if (m_dragPoint.y() < 0)
        target.line = std::min(target.line, m_caret.line - 1);
    else if (m_dragPoint.y() >= viewport()->height())
        target.line = std::max(target.line, m_caret.line + 1);
    moveCaret(target, true);
}

void ResultTextView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Repainted so the caret appears or disappears and the selection changes colour.
    viewport()->update();
}

void ResultTextView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
