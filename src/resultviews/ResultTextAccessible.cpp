/*
 * Presents a result text view to assistive technology as a read-only, multi-line editable text.
 * The text is the lines currently on screen joined by CR LF, so it changes whenever the view
 * scrolls. offsetOf and positionOf convert between the view's places (line, display column) and
 * offsets in that joined text, and every text-interface method goes through them. Each call
 * rebuilds the shown lines from the view. Setting the caret or the selection calls into the view,
 * which then sends its own accessibility events back through this interface.
 */
#include "resultviews/ResultTextAccessible.h"

#include "core/DisplayWidth.h"
#include "resultviews/ResultTextView.h"

#include <QScrollBar>
#include <QtMath>

#include <algorithm>

ResultTextAccessible::ResultTextAccessible(ResultTextView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

QAccessibleInterface* ResultTextAccessible::create(const QString& className, QObject* object)
{
    auto* view = qobject_cast<ResultTextView*>(object);
    // The factory is asked about every object; it answers only for the exact ResultTextView class
    // and returns null for anything else.
    if (view && className == QLatin1String(ResultTextView::staticMetaObject.className()))
        return new ResultTextAccessible(view);
    return nullptr;
}

ResultTextView* ResultTextAccessible::view() const { return static_cast<ResultTextView*>(widget()); }

void* ResultTextAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State ResultTextAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    state.focusable = true;
    return state;
}

QString ResultTextAccessible::text(QAccessible::Text type) const
{
    // The Value of the widget is the whole shown text.
    if (type == QAccessible::Value)
        return text(0, characterCount());
    return QAccessibleWidget::text(type);
}

QStringList ResultTextAccessible::shownLines() const
{
    const ResultTextView* shown = view();
    QStringList lines;
    // On the last page fewer lines than fit may exist, so the end stops at lineCount.
    const qint64 end = std::min(shown->firstVisibleLine() + shown->visibleLineCount(), shown->lineCount());
    for (qint64 line = shown->firstVisibleLine(); line < end; ++line)
        lines << shown->lineText(line);
    return lines;
}

int ResultTextAccessible::offsetOf(TextPosition position) const
{
    const QStringList lines = shownLines();
    const qint64 first = view()->firstVisibleLine();
    // A place above the shown lines maps to the start of the text.
    if (lines.isEmpty() || position.line < first)
        return 0;
    int offset = 0;
    const qint64 last = std::min<qint64>(position.line - first, lines.size());
    for (qint64 line = 0; line < last; ++line)
        offset += int(lines[line].size()) + 2;
    if (position.line - first >= lines.size())
        return offset - 2;
    return offset + int(DisplayWidth::indexAtColumn(lines[position.line - first], position.column));
}

TextPosition ResultTextAccessible::positionOf(int offset) const
{
    const QStringList lines = shownLines();
    const qint64 first = view()->firstVisibleLine();
    for (qsizetype line = 0; line < lines.size(); ++line) {
        // An offset inside a CR LF becomes negative on the next line and is raised to 0: offset 3
        // of "ab\r\ncde" lands at the start of the second line.
        if (offset <= lines[line].size())
            return {first + line, DisplayWidth::columnAtIndex(lines[line], std::max(offset, 0))};
        offset -= int(lines[line].size()) + 2;
    }
    // Offsets past the end, or no shown lines, give the end of the last shown line.
    return {first + std::max<qsizetype>(lines.size() - 1, 0), view()->lines().lineWidth()};
}

void ResultTextAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !view()->hasSelectedText())
        return;
    const TextPosition anchor = view()->anchor();
    const TextPosition caret = view()->caret();
    *startOffset = offsetOf(std::min(anchor, caret));
    *endOffset = offsetOf(std::max(anchor, caret));
}

int ResultTextAccessible::selectionCount() const { return view()->hasSelectedText() ? 1 : 0; }

void ResultTextAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void ResultTextAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        view()->setCaret(view()->caret());
}

void ResultTextAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    view()->setSelection(positionOf(startOffset), positionOf(endOffset));
}

int ResultTextAccessible::cursorPosition() const { return offsetOf(view()->caret()); }

void ResultTextAccessible::setCursorPosition(int position) { view()->setCaret(positionOf(position)); }

QString ResultTextAccessible::text(int startOffset, int endOffset) const
{
    // A reversed range gives an empty string rather than a negative length.
    return shownLines().join(QStringLiteral("\r\n")).mid(startOffset, std::max(endOffset - startOffset, 0));
}

int ResultTextAccessible::characterCount() const { return int(shownLines().join(QStringLiteral("\r\n")).size()); }

QRect ResultTextAccessible::characterRect(int offset) const
{
    const ResultTextView* shown = view();
    const TextPosition position = positionOf(offset);
    // Screen rectangle of the character: the gutter and the horizontal scroll move it, and its
    // width spans every cell up to the next boundary, two for a wide character.
    const int x = shown->gutterWidth() + qRound(shown->columnOffset(position.column))
                - shown->horizontalScrollBar()->value();
    const int y = int(position.line - shown->firstVisibleLine()) * shown->lineHeight();
    const QPoint topLeft = shown->viewport()->mapToGlobal(QPoint(x, y));
    const int cells = DisplayWidth::nextBoundary(shown->lineText(position.line), position.column) - position.column;
    return {topLeft, QSize(qCeil(shown->columnOffset(cells)), shown->lineHeight())};
}

int ResultTextAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint inView = view()->viewport()->mapFromGlobal(point);
    // Points outside the viewport hit no character.
    if (!view()->viewport()->rect().contains(inView))
        return -1;
    return offsetOf(view()->characterAt(inView));
}

void ResultTextAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    const TextPosition start = positionOf(startIndex);
    // Scrolling to the end first and then to the start leaves the start shown when both do not
    // fit.
    view()->scrollTo(positionOf(endIndex));
    view()->scrollTo(start);
}

QString ResultTextAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    // No text attributes: an empty range at the offset.
    return {};
}
