#pragma once

#include "resultsets/ResultTextLines.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>

#include <optional>
#include <utility>
#include <vector>

// The read-only text view of a result set (mmResults): a scroll area over
// "line count x line width" that paints only the lines it shows, each taken
// from ResultTextLines as the renderer writes it, so a million rows take no
// more memory or time to show than ten. The lines follow the rows grid's order.
//
// It has a gutter with line numbers as wide as the last number, a caret and a
// stream selection (mouse drag, Shift with the movement keys, double-click on
// a word, Ctrl+A) that stays visible when the view loses the focus. Copy gives
// the selected text as the renderer writes it, lines joined by CR LF; long
// selections are copied off the user-interface thread (see ResultTextCopy).
//
// Columns are display cells (DisplayWidth), as the renderer pads by them: a
// wide character takes two cells and a combining mark none, so that a column
// of the text is a column on the screen. Every character other than printable
// ASCII is drawn at the place of its first cell, whatever the font's advance,
// so the columns stay in line also where the font's glyphs are not exactly
// one or two cells wide. The caret and the ends of a selection stay on
// character boundaries. Line breaks and tabs inside values show as blanks.
//
// The lines refer to a store: setLines({}) (or clear()) before the store is
// emptied. User-interface thread only.
class ResultTextView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int minimumGutterWidth = 30;
    static constexpr int highlightedRangesShown = 100;

    explicit ResultTextView(QWidget* parent = nullptr);
    ~ResultTextView() override;

    // Shows lines with the caret at the start and no selection; the view
    // opens at the header line.
    void setLines(const ResultTextLines& lines);
    void clear() { setLines({}); }
    // Takes the same lines with more of them (rows arrived): caret, selection
    // and scrolling stay.
    void linesAdded();
    // Takes new lines of the same text (new widths) keeping the caret's line
    // and the scrolling.
    void replaceLines(const ResultTextLines& lines);
    const ResultTextLines& lines() const { return m_lines; }
    qint64 lineCount() const { return m_lines.lineCount(); }
    // The text of one line as shown, without its line break.
    QString lineText(qint64 line) const { return m_lines.line(line); }
    bool isReadOnly() const { return true; }

    // --- caret and selection ---
    TextPosition caret() const { return m_caret; }
    TextPosition anchor() const { return m_anchor; }
    // Moves the caret (keeping the anchor when extending) and scrolls it into view.
    void setCaret(TextPosition position, bool extendSelection = false);
    void setSelection(TextPosition anchor, TextPosition caret);
    void selectAll();
    bool hasSelectedText() const { return m_anchor != m_caret; }
    // Display cells of the selected text, each line break two.
    qint64 selectedLength() const;
    // The selected text; builds it whole, so mind selectedLength().
    QString selectedText() const;
    // Puts the selection on the clipboard (an empty selection empties the
    // clipboard's text): at once when short, otherwise off the user-interface
    // thread with progress and Cancel; refuses what the clipboard cannot take.
    void copy();

    // --- what a search needs (the text search fills these) ---
    // Offsets are display cells from the start of the text, each line break two.
    qint64 offsetOf(TextPosition position) const { return m_lines.offsetOf(position); }
    TextPosition positionOf(qint64 offset) const { return m_lines.positionOf(offset); }
    // Selects start..end, caret at end, and scrolls it into view, centred when it was out of sight.
    void selectRange(qint64 start, qint64 end);
    // Marks ranges (start, end) in yellow: the first highlightedRangesShown
    // whose start is not negative, up to the first start of -1.
    void setHighlightedRanges(const std::vector<std::pair<qint64, qint64>>& ranges);
    const std::vector<std::pair<qint64, qint64>>& highlightedRanges() const { return m_highlighted; }
    // The word at the caret, bounded by the word separators; empty when the
    // caret touches none.
    QString wordAtCaret() const;
    // Whether a character separates words here: tab, line feed, carriage
    // return, blank and $ % & , . / : ; < = >.
    static bool isWordSeparator(QChar character);

    // --- geometry ---
    int gutterWidth() const { return m_gutterWidth; }
    qint64 firstVisibleLine() const;
    // Lines that fit the viewport whole.
    int visibleLineCount() const;
    int lineHeight() const { return m_lineHeight; }
    // The width of a character cell, maybe a fraction of a pixel.
    qreal characterWidth() const { return m_characterWidth; }
    // Pixels from the start of a line to a column.
    qreal columnOffset(int column) const { return column * m_characterWidth; }
    // Scrolls the least that shows the place (or centres it).
    void scrollTo(TextPosition position, bool centre = false) { ensureVisible(position, centre); }
    // The lines of the last paint: first, and one past the last.
    std::pair<qint64, qint64> paintedLines() const { return m_painted; }
    // The place under a point of the viewport: the character boundary nearest to it.
    TextPosition positionAt(const QPoint& point) const;
    // The place before the character under a point of the viewport.
    TextPosition characterAt(const QPoint& point) const;
    // The rectangle of the caret's cell in viewport coordinates.
    QRect caretRect() const;

Q_SIGNALS:
    void cursorPositionChanged();
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateMetrics();
    void updateScrollBars();
    void ensureVisible(TextPosition position, bool centre = false);
    void moveCaret(TextPosition position, bool extendSelection);
    // Within the text and on a character boundary.
    TextPosition clamped(TextPosition position) const;
    std::pair<TextPosition, TextPosition> ordered() const;
    // The word around a code unit index of text, as indexes.
    std::pair<qsizetype, qsizetype> wordAround(const QString& text, qsizetype index) const;
    TextPosition nextWordStart(TextPosition from) const;
    TextPosition previousWordStart(TextPosition from) const;
    void paintLine(QPainter& painter, qint64 line, int top, int firstColumn, int lastColumn);
    void drawText(QPainter& painter, QStringView text, int top, int firstColumn, int lastColumn) const;
    void dragTo(const QPoint& point);
    qint64 lineAt(int y) const;
    // Cells from the start of a line to an x of the viewport.
    qreal cellsAt(int x) const;
    void notifyAccessibility(bool selection);

    ResultTextLines m_lines;
    TextPosition m_caret;
    TextPosition m_anchor;
    // The column a run of Up, Down, Page Up and Page Down aims at: the caret's
    // column before the first of them, though wide characters on the way move
    // the caret to their start.
    std::optional<int> m_verticalColumn;
    std::vector<std::pair<qint64, qint64>> m_highlighted;
    int m_gutterWidth = minimumGutterWidth;
    int m_lineHeight = 1;
    int m_ascent = 0;
    qreal m_characterWidth = 1;
    std::pair<qint64, qint64> m_painted{0, 0};
    bool m_dragging = false;
    QPoint m_dragPoint;
    QBasicTimer m_dragScroll;
};
