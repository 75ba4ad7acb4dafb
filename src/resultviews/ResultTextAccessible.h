#pragma once

#include "resultsets/ResultTextLines.h"

#include <QAccessibleWidget>
#include <QStringList>

class ResultTextView;

// What screen readers see of a result text view: a read-only multi-line text
// whose content is the lines the view shows (from its first visible line, as
// many as fit, joined by CR LF), with the caret and the selection in offsets
// of that text: UTF-16 code units, where the view counts display cells.
// Moving the caret or the selection through it moves the view's.
class ResultTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit ResultTextAccessible(ResultTextView* view);

    // The factory for QAccessible::installFactory.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    ResultTextView* view() const;
    // The shown lines, without their line breaks.
    QStringList shownLines() const;
    // The offset of a place of the view in the shown text, held within it.
    int offsetOf(TextPosition position) const;
    // The place of the view at an offset of the shown text.
    TextPosition positionOf(int offset) const;
};
