#include "resultviews/ResultTextAccessible.h"

#include "resultviews/ResultTextView.h"

#include <QScrollBar>
#include <QtMath>

#include <algorithm>

ResultTextAccessible::ResultTextAccessible(ResultTextView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

QAccessibleInterface* ResultTextAccessible::create(const QString& className, QObject* object)
{
    auto* view = qobject_cast<ResultTextView*>(object);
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
    if (type == QAccessible::Value)
        return text(0, characterCount());
    return QAccessibleWidget::text(type);
}

qint64 ResultTextAccessible::windowStart() const { return view()->offsetOf({view()->firstVisibleLine(), 0}); }

qint64 ResultTextAccessible::windowEnd() const
{
    const ResultTextView* shown = view();
    if (shown->lineCount() == 0)
        return 0;
    const qint64 last = std::min(shown->firstVisibleLine() + shown->visibleLineCount(), shown->lineCount()) - 1;
    return shown->offsetOf({last, shown->lines().lineWidth()});
}

int ResultTextAccessible::local(qint64 offset) const
{
    return int(std::clamp(offset, windowStart(), std::max(windowStart(), windowEnd())) - windowStart());
}

void ResultTextAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !view()->hasSelectedText())
        return;
    const qint64 anchor = view()->offsetOf(view()->anchor());
    const qint64 caret = view()->offsetOf(view()->caret());
    *startOffset = local(std::min(anchor, caret));
    *endOffset = local(std::max(anchor, caret));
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
    const qint64 start = windowStart();
    view()->setSelection(view()->positionOf(start + startOffset), view()->positionOf(start + endOffset));
}

int ResultTextAccessible::cursorPosition() const { return local(view()->offsetOf(view()->caret())); }

void ResultTextAccessible::setCursorPosition(int position)
{
    view()->setCaret(view()->positionOf(windowStart() + position));
}

QString ResultTextAccessible::text(int startOffset, int endOffset) const
{
    if (view()->lineCount() == 0 || endOffset <= startOffset)
        return {};
    const qint64 start = windowStart();
    return view()->lines().text(view()->positionOf(start + startOffset),
                                view()->positionOf(std::min(start + endOffset, windowEnd())));
}

int ResultTextAccessible::characterCount() const { return int(windowEnd() - windowStart()); }

QRect ResultTextAccessible::characterRect(int offset) const
{
    const ResultTextView* shown = view();
    const TextPosition position = shown->positionOf(windowStart() + offset);
    const int x = shown->gutterWidth() + qRound(shown->columnOffset(position.column))
                - shown->horizontalScrollBar()->value();
    const int y = int(position.line - shown->firstVisibleLine()) * shown->lineHeight();
    const QPoint topLeft = shown->viewport()->mapToGlobal(QPoint(x, y));
    return {topLeft, QSize(qCeil(shown->characterWidth()), shown->lineHeight())};
}

int ResultTextAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint inView = view()->viewport()->mapFromGlobal(point);
    if (!view()->viewport()->rect().contains(inView))
        return -1;
    // The character under the point, where the view's positionAt() takes the nearest boundary.
    const QPoint cell = inView - QPoint(qRound(view()->characterWidth() / 2), 0);
    return local(view()->offsetOf(view()->positionAt(cell)));
}

void ResultTextAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    const qint64 start = windowStart();
    view()->scrollTo(view()->positionOf(start + endIndex));
    view()->scrollTo(view()->positionOf(start + startIndex));
}

QString ResultTextAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    return {};
}
