/*
 * Tests a text view of a table result against one reference string. Each fill helper loads a
 * virtual table, renders it to a single string with the render engine to get the expected text,
 * and gives the view lines built from the same table and engine. Each check then compares what the
 * view paints, selects, copies or reports to screen readers with the matching slice of that
 * string. init gives every test slot a fresh view, shown at 640 by 320, and cleanup drops it, so a
 * slot must call fill or fillWide before it reads any lines. The helpers turn view positions,
 * counted in display cells, into string indices or viewport points.
 */
#include "TestEnvironment.h"
#include "TestFixtures.h"

#include "core/DisplayWidth.h"
#include "resultsets/ResultTextLines.h"
#include "resultsets/TResultSetToTextRenderEngine.h"
#include "resultviews/GridRoutines.h"
#include "resultviews/ResultTextCopy.h"
#include "resultviews/ResultTextView.h"
#include "table/TVirtualTable.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QProgressDialog>
#include <QScrollBar>
#include <QtMath>

using fixtures::field;

using dal::DataType;
using dal::TVirtualTable;

class TestResultTextView : public QObject
{
    Q_OBJECT

private:
    // The table the view's lines are built from. Each fill closes it, replaces its fields and
    // reopens it, and cleanup closes it again.
    TVirtualTable m_table;
    // One engine renders both the expected string and, after prepare, the view's lines, so both
    // get the same column widths.
    TResultSetToTextRenderEngine m_renderer;
    // The whole rendered text. textIndex relies on every line in it being followed by a
    // two-character break.
    QString m_text;
    // The rendered lines without their breaks, indexed by view line: 0 is the header, 1 the dashes
    // and 2 the first row.
    QStringList m_lines;
    // Created by init and destroyed by cleanup before the table is closed.
    std::unique_ptr<ResultTextView> m_view;

    // rows rows with a NULL, a value wider than its column, non-ASCII text and
    // separators to select words at.
    void fill(int rows)
    {
        // The view's lines are cleared before the table they were built from is closed and given
        // new fields.
        m_view->clear();
        m_table.close();
        m_table.clearFields();
        m_table.addField(field(QStringLiteral("id"), DataType::Integer));
        m_table.addField(field(QStringLiteral("name"), DataType::WideString, 24));
        m_table.addField(field(QStringLiteral("note"), DataType::Memo));
        m_table.open();
        // row % 7 picks the name: 3 gives NULL, 4 a value longer than the 24-cell column, 5
        // accented text with an emoji and CJK characters, and every other row the separator
        // sample, for example "alpha$beta gamma.d0" for row 0.
        for (int row = 0; row < rows; ++row) {
            QVariant name = QStringLiteral("alpha$beta gamma.d%1").arg(row);
            if (row % 7 == 3)
                name = QVariant();
            else if (row % 7 == 4)
                name = QStringLiteral("a value much wider than its twenty-four characters");
            else if (row % 7 == 5)
                name = QStringLiteral("Grüße aus Köln \U0001F600 日本");
            // Ids count from 1. Rows 0, 5, 10 and so on get a note with an embedded CRLF; every
            // other row gets "n".
            m_table.appendRecord({row + 1, name, row % 5 == 0 ? QStringLiteral("two\r\nlines") : QStringLiteral("n")});
        }
        // The expected text is rendered before prepare readies the engine for the line source. A
        // header and a dash line come first, so 500 rows give 502 view lines.
        m_text = m_renderer.renderToString(m_table);
        m_lines = fixtures::renderedLines(m_text);
        m_renderer.prepare(m_table);
        m_view->setLines(ResultTextLines(m_table, m_renderer));
    }

    ResultTextView& view() { return *m_view; }

    // The index in m_text of a place of the view, whose columns are display cells.
    qsizetype textIndex(TextPosition position) const
    {
        qsizetype index = 0;
        for (qint64 line = 0; line < position.line; ++line)
            index += m_lines.at(line).size() + 2;
        return index + DisplayWidth::indexAtColumn(m_lines.at(position.line), position.column);
    }

    QString renderedText(TextPosition from, TextPosition to) const
    {
        // The slice of m_text between two view positions, across line breaks. It is the text a
        // selection or copy over that range must produce.
        return m_text.mid(textIndex(from), textIndex(to) - textIndex(from));
    }

    QPoint pointOf(qint64 line, qreal cells)
    {
        // x is the gutter plus the cell count times the character width, rounded. y is the middle
        // of the line counted from the first visible line, so the line must be on screen. A
        // fractional cell count lets a test click to the left or right of a character's middle.
        return {view().gutterWidth() + qRound(cells * view().characterWidth()),
                int(line - view().firstVisibleLine()) * view().lineHeight() + view().lineHeight() / 2};
    }

    // A table whose second row holds wide, combining and zero-width characters, the third
    // only ASCII: the note column starts at cell 25 on both.
    void fillWide()
    {
        m_view->clear();
        m_table.close();
        m_table.clearFields();
        m_table.addField(field(QStringLiteral("id"), DataType::Integer));
        m_table.addField(field(QStringLiteral("name"), DataType::WideString, 12));
        m_table.addField(field(QStringLiteral("note"), DataType::WideString, 4));
        m_table.open();
        m_table.appendRecord({1, QStringLiteral("plain"), QStringLiteral("end")});
        // The caret checks below expect stops at cells 12, 14, 16, 18, 19 and 20 across this name.
        m_table.appendRecord({2, QString::fromUcs4(U"日本\U0001F600e\u0301\u200Bx"), QStringLiteral("end")});
        m_table.appendRecord({3, QStringLiteral("abcdefghijkl"), QStringLiteral("end")});
        m_text = m_renderer.renderToString(m_table);
        m_lines = fixtures::renderedLines(m_text);
        m_renderer.prepare(m_table);
        m_view->setLines(ResultTextLines(m_table, m_renderer));
    }

    // repaint paints at once, so paintedLines reports the range this paint fetched.
    void verifyPaintedLines()
    {
        view().viewport()->repaint();
        const auto [first, end] = view().paintedLines();
        QVERIFY(end > first);
        // The painted range is one line more than the visible count, for a partly shown last line,
        // unless the text ends first. For example, at the end of 502 lines only lineCount - first
        // lines remain.
        QCOMPARE(end - first, std::min<qint64>(view().visibleLineCount() + 1, view().lineCount() - first));
        for (qint64 line = first; line < end; ++line)
            QCOMPARE(view().lineText(line), m_lines.at(line));
    }

private Q_SLOTS:
    void init()
    {
        // The view is set up before it is shown. Waiting for exposure lets later grabs and focus
        // changes see a painted window.
        m_view = std::make_unique<ResultTextView>();
        SetupTextView(m_view.get());
        m_view->resize(640, 320);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void cleanup()
    {
        // The view goes first, so it no longer holds lines when the table closes.
        m_view.reset();
        m_table.close();
    }

    void paintedLinesAreTheRenderersLines()
    {
        fill(500);
        QCOMPARE(view().lineCount(), 502);
        QCOMPARE(view().firstVisibleLine(), 0);
        verifyPaintedLines();
        QVERIFY(view().lineText(0).startsWith(QStringLiteral("id          name ")));

        // setCaret scrolls so that the caret's line becomes one of the visible lines.
        view().setCaret({250, 0});
        QVERIFY(view().firstVisibleLine() <= 250 && 250 < view().firstVisibleLine() + view().visibleLineCount());
        verifyPaintedLines();

        // Ctrl+End puts the caret at column lineWidth of the last line, which is the shared width
        // of every line, and scrolls fully to the right.
        QTest::keyClick(&view(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(view().caret(), (TextPosition{501, view().lines().lineWidth()}));
        verifyPaintedLines();
        QCOMPARE(view().paintedLines().second, 502);
        QCOMPARE(view().horizontalScrollBar()->value(), view().horizontalScrollBar()->maximum());

        // A line drawn in one run ends where its cells end: the columns of the
        // text are the columns of the selection, the caret and the mouse.
        const qreal drawnWidth = QFontMetricsF(view().font()).horizontalAdvance(view().lineText(1));
        // Allows less than one pixel between the drawn text's width and the offset the view
        // computes for the last column.
        QVERIFY(qAbs(drawnWidth - view().columnOffset(view().lines().lineWidth())) < 1.0);

        QTest::keyClick(&view(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(view().caret(), (TextPosition{0, 0}));
        QCOMPARE(view().firstVisibleLine(), 0);
        QCOMPARE(view().horizontalScrollBar()->value(), 0);
    }

    void keysMoveTheCaretAndPagesScroll()
    {
        fill(500);
        // PageDown moves the caret and the first visible line by one whole visible page.
        const int page = view().visibleLineCount();
        QTest::keyClick(&view(), Qt::Key_PageDown);
        QCOMPARE(view().caret().line, qint64(page));
        QCOMPARE(view().firstVisibleLine(), qint64(page));
        QTest::keyClick(&view(), Qt::Key_Down);
        QTest::keyClick(&view(), Qt::Key_Right);
        QCOMPARE(view().caret(), (TextPosition{page + 1, 1}));
        // From column 1, the first Left reaches column 0 and the second wraps to the end of the
        // line above.
        QTest::keyClick(&view(), Qt::Key_Left);
        QTest::keyClick(&view(), Qt::Key_Left);
        QCOMPARE(view().caret(), (TextPosition{page, view().lines().lineWidth()}));
        QTest::keyClick(&view(), Qt::Key_PageUp);
        QCOMPARE(view().caret().line, 0);
        QCOMPARE(view().firstVisibleLine(), 0);
        QVERIFY(!view().hasSelectedText());

        // Ctrl with the arrows moves by words, bounded by the separators.
        const QString line = view().lineText(2);
        view().setCaret({2, 0});
        QTest::keyClick(&view(), Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(view().caret().column, int(line.indexOf(QStringLiteral("alpha"))));
        QTest::keyClick(&view(), Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(view().caret().column, int(line.indexOf(QStringLiteral("beta"))));
        QCOMPARE(view().selectedText(), QStringLiteral("alpha$"));
        QTest::keyClick(&view(), Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(view().caret().column, int(line.indexOf(QStringLiteral("alpha"))));
        view().setCaret({3, 0});
        // Ctrl+Left at column 0 wraps to the end of the previous line.
        QTest::keyClick(&view(), Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(view().caret(), (TextPosition{2, view().lines().lineWidth()}));
    }

    void draggingPastTheEdgeKeepsSelectingAndScrolling()
    {
        fill(500);
        const QPoint start(view().gutterWidth() + 1, 1);
        QTest::mousePress(view().viewport(), Qt::LeftButton, {}, start);
        const QPoint below(start.x(), view().viewport()->height() + 5);
        // The move is sent as a raw event with the button held and no release, so the drag stays
        // active below the viewport's bottom edge.
        QMouseEvent move(QEvent::MouseMove, below, view().viewport()->mapToGlobal(below), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view().viewport(), &move);
        const qint64 reached = view().caret().line;
        // Waits until the caret has gone more than two lines past where the move put it. That can
        // only happen if scrolling repeats while the button is held.
        QTRY_VERIFY(view().caret().line > reached + 2);
        QTest::mouseRelease(view().viewport(), Qt::LeftButton, {}, below);
        const qint64 end = view().caret().line;
        QVERIFY(view().firstVisibleLine() > 0);
        // However far it scrolled, the caret stays on a visible line.
        QVERIFY(end < view().firstVisibleLine() + view().visibleLineCount());
        QCOMPARE(view().anchor(), (TextPosition{0, 0}));
        // Gives a still-running scroll time to move the caret once the button is released.
        QTest::qWait(120);
        QCOMPARE(view().caret().line, end); // released: no more scrolling
    }

    void selectionAcrossLinesCopiesTheRenderedText()
    {
        fill(50);
        QClipboard* clipboard = QApplication::clipboard();
        // Two Shift+Down and one Shift+Right take the caret from {2, 3} to {4, 4} while the anchor
        // stays at {2, 3}.
        view().setCaret({2, 3});
        QTest::keyClick(&view(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(&view(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(&view(), Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(view().selectedText(), renderedText({2, 3}, {4, 4}));
        // Breaks between view lines are copied as "\r\n".
        QVERIFY(view().selectedText().contains(QStringLiteral("\r\n")));
        view().copy();
        QCOMPARE(clipboard->text(), renderedText({2, 3}, {4, 4}));

        // A selection over a value holding a line break copies it as it is.
        view().setSelection({2, 0}, {3, 0});
        view().copy();
        QCOMPARE(clipboard->text(), m_lines.at(2) + QStringLiteral("\r\n"));
        QVERIFY(clipboard->text().contains(QStringLiteral("two\r\nlines")));

        // Dragging the mouse selects from the press to the release.
        const qreal charWidth = view().characterWidth();
        const int lineHeight = view().lineHeight();
        const QPoint from(view().gutterWidth() + qRound(2 * charWidth), lineHeight / 2);
        const QPoint to(view().gutterWidth() + qRound(5 * charWidth), 3 * lineHeight + lineHeight / 2);
        QTest::mousePress(view().viewport(), Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, to, view().viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view().viewport(), &move);
        QTest::mouseRelease(view().viewport(), Qt::LeftButton, {}, to);
        QCOMPARE(view().anchor(), (TextPosition{0, 2}));
        QCOMPARE(view().caret(), (TextPosition{3, 5}));
        QCOMPARE(view().selectedText(), renderedText({0, 2}, {3, 5}));

        // The selection stays, painted, when the view loses the focus.
        view().activateWindow();
        view().setFocus();
        QTRY_VERIFY(view().hasFocus());
        // A second top-level widget takes the focus away from the view.
        auto other = std::make_unique<QWidget>();
        other->setFocusPolicy(Qt::StrongFocus);
        other->show();
        other->activateWindow();
        other->setFocus();
        QTRY_VERIFY(!view().hasFocus());
        QVERIFY(view().hasSelectedText());
        const QImage painted = view().viewport()->grab().toImage();
        const QPoint inSelection(view().gutterWidth() + qRound(10 * charWidth) + 1, lineHeight + 1);
        const QColor selected = view().palette().color(QPalette::Inactive, QPalette::Highlight);
        // If the highlight matched the base colour, the pixel check could pass over unselected
        // text.
        QVERIFY(selected != view().palette().color(QPalette::Base));
        QCOMPARE(painted.pixelColor(inSelection), selected);

        view().selectAll();
        // Select all covers every line but not the break after the last one.
        QCOMPARE(view().selectedText(), m_text.left(m_text.size() - 2));
        view().setSelection({1, 1}, {1, 1});
        view().copy();
        // A collapsed selection copies an empty string.
        QCOMPARE(clipboard->text(), QString());
    }

    void doubleClickSelectsTheWordBetweenSeparators_data()
    {
        QTest::addColumn<QString>("clickedText");
        QTest::addColumn<QString>("word");
        // Each row clicks inside a piece of "alpha$beta gamma.d0" and names the word a
        // double-click there must select.
        QTest::newRow("before $") << "alpha" << "alpha";
        QTest::newRow("after $") << "beta" << "beta";
        QTest::newRow("before .") << "gamma" << "gamma";
        QTest::newRow("after .") << "d0" << "d0";
        QTest::newRow("a separator") << "$" << "$";
    }

    void doubleClickSelectsTheWordBetweenSeparators()
    {
        QFETCH(QString, clickedText);
        QFETCH(QString, word);
        fill(3);
        const QString line = view().lineText(2);
        // The point lies at column - 0.25 cells, three quarters of the way into the clicked text's
        // first character. For "alpha" at index i, that is i + 0.75.
        const int column = int(line.indexOf(clickedText)) + 1;
        const QPoint point(view().gutterWidth() + qRound((column - 0.25) * view().characterWidth()),
                           2 * view().lineHeight() + view().lineHeight() / 2);
        QTest::mouseDClick(view().viewport(), Qt::LeftButton, {}, point);
        QCOMPARE(view().selectedText(), word);
        // The separator row skips wordAtCaret. For words, the caret is set just after the word's
        // first character.
        if (word != QStringLiteral("$")) {
            view().setCaret({2, column});
            QCOMPARE(view().wordAtCaret(), word);
        }
        QVERIFY(ResultTextView::isWordSeparator(QLatin1Char('/')));
        QVERIFY(!ResultTextView::isWordSeparator(QLatin1Char('_')));
    }

    void searchHooksSelectAndHighlightRanges()
    {
        fill(400);
        const qint64 start = view().offsetOf({300, 12});
        view().selectRange(start, start + 5);
        QCOMPARE(view().selectedText(), renderedText({300, 12}, {300, 17}));
        QVERIFY(view().firstVisibleLine() <= 300 && 300 < view().firstVisibleLine() + view().visibleLineCount());
        verifyPaintedLines();

        std::vector<std::pair<qint64, qint64>> ranges;
        for (int line = 2; line < 152; ++line)
            ranges.emplace_back(view().offsetOf({line, 0}), view().offsetOf({line, 2}));
        view().setHighlightedRanges(ranges);
        QCOMPARE(int(view().highlightedRanges().size()), ResultTextView::highlightedRangesShown);
        // With a {-1, -1} pair at index 3, the view keeps only the three ranges before it.
        ranges[3] = {-1, -1};
        view().setHighlightedRanges(ranges);
        QCOMPARE(int(view().highlightedRanges().size()), 3);
        // Paints with the highlights set. Nothing is compared; the paint just has to complete.
        view().viewport()->repaint();
    }

    void longSelectionsAreCopiedOffTheUserInterfaceThread()
    {
        // 5000 rows more than asyncLineCount, so a select-all copy takes the background path.
        fill(int(ResultTextCopy::asyncLineCount) + 5000);
        QClipboard* clipboard = QApplication::clipboard();
        clipboard->setText(QStringLiteral("before"));
        view().selectAll();
        view().copy();
        // copy returns while the copy is still running, with a child progress dialog named
        // copyProgress showing.
        QVERIFY(ResultTextCopy::isRunning(&view()));
        QVERIFY(view().findChild<QProgressDialog*>(QStringLiteral("copyProgress")));
        // Waits up to 60 seconds for the background copy to put the text on the clipboard.
        QTRY_VERIFY_WITH_TIMEOUT(!ResultTextCopy::isRunning(&view()), 60000);
        QCOMPARE(clipboard->text(), m_text.left(m_text.size() - 2));

        // Cancelled, it leaves the clipboard as it was.
        clipboard->setText(QStringLiteral("before"));
        view().copy();
        QVERIFY(ResultTextCopy::isRunning(&view()));
        // After cancel, isRunning is false at once. The short wait gives a late result time to
        // reach the clipboard if it were going to.
        ResultTextCopy::cancel(&view());
        QVERIFY(!ResultTextCopy::isRunning(&view()));
        QTest::qWait(50);
        QCOMPARE(clipboard->text(), QStringLiteral("before"));

        // New lines cancel a running copy first.
        view().copy();
        // clear stops a running copy before it drops the lines.
        view().clear();
        QVERIFY(!ResultTextCopy::isRunning(&view()));
        QCOMPARE(view().lineCount(), 0);
    }

    void theClipboardLimitIsSaid()
    {
        // At exactly the limit nothing is refused. One more gives a message with both numbers,
        // formatted in the current locale.
        QVERIFY(ResultTextCopy::refusal(ResultTextCopy::clipboardLimit).isEmpty());
        const QString refused = ResultTextCopy::refusal(ResultTextCopy::clipboardLimit + 1);
        QVERIFY(!refused.isEmpty());
        QVERIFY(refused.contains(QLocale().toString(ResultTextCopy::clipboardLimit)));
        QVERIFY(refused.contains(QLocale().toString(ResultTextCopy::clipboardLimit + 1)));
    }

    void screenReadersSeeTheShownLinesTheCaretAndTheSelection()
    {
        fill(300);
        view().setCaret({100, 5});
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view());
        QVERIFY(accessible);
        QAccessibleTextInterface* text = accessible->textInterface();
        QVERIFY(text);
        QVERIFY(accessible->state().readOnly);
        QVERIFY(accessible->state().multiLine);
        const qint64 first = view().firstVisibleLine();
        const int shown = view().visibleLineCount();
        QStringList expected;
        for (qint64 line = first; line < first + shown; ++line)
            expected << m_lines.at(line);
        QCOMPARE(text->characterCount(), int(expected.join(QStringLiteral("\r\n")).size()));
        QCOMPARE(text->text(0, text->characterCount()), expected.join(QStringLiteral("\r\n")));
        QCOMPARE(accessible->text(QAccessible::Value), expected.join(QStringLiteral("\r\n")));
        // Offsets are code units of the shown text, also after lines with wide characters.
        auto offset = [&](TextPosition position) {
            return int(textIndex(position) - textIndex({first, 0}));
        };
        // Rows with row % 7 == 5 hold the CJK text and recur every seven lines. The QVERIFY
        // requires one of them to be among the shown lines.
        const auto wideLine = std::find_if(expected.begin(), expected.end(),
                                           [](const QString& line) { return line.contains(QStringLiteral("日本")); });
        QVERIFY(wideLine != expected.end());
        QCOMPARE(text->cursorPosition(), offset({100, 5}));

        QCOMPARE(text->selectionCount(), 0);
        // The view's selection is reported in offsets of the shown text.
        view().setSelection({first + 1, 2}, {first + 2, 3});
        QCOMPARE(text->selectionCount(), 1);
        int start = 0;
        int end = 0;
        text->selection(0, &start, &end);
        QCOMPARE(start, offset({first + 1, 2}));
        QCOMPARE(end, offset({first + 2, 3}));

        // An accessible selection of offsets 0 to 4 selects the first four characters of the first
        // shown line.
        text->setSelection(0, 0, 4);
        QCOMPARE(view().selectedText(), m_lines.at(first).left(4));
        // Moving the cursor through the interface moves the caret and clears the selection.
        text->setCursorPosition(offset({first + 1, 0}));
        QCOMPARE(view().caret(), (TextPosition{first + 1, 0}));
        QVERIFY(!view().hasSelectedText());
        // A character's rectangle maps back to the same offset.
        QCOMPARE(text->offsetAtPoint(text->characterRect(offset({first + 1, 3})).center()), offset({first + 1, 3}));
        const qint64 wide = first + (wideLine - expected.begin());
        // The code-unit index just past the two CJK characters, which take two code units but four
        // cells. The caret must land at the matching cell, so the view text up to the caret equals
        // the rendered text up to it.
        const int afterWide = int(m_lines.at(wide).indexOf(QStringLiteral("日本"))) + 2;
        text->setCursorPosition(offset({wide, 0}) + afterWide);
        QCOMPARE(view().lineText(wide).left(afterWide), renderedText({wide, 0}, view().caret()));
        QCOMPARE(text->offsetAtPoint(text->characterRect(offset({wide, 0}) + afterWide).center()),
                 offset({wide, 0}) + afterWide);
    }

    // Up and Down keep the column they started from: a wide character on the way takes the
    // caret to its start for that line only. A move along the line starts a new column.
    void upAndDownKeepTheirColumnOverWideCharacters()
    {
        fillWide();
        view().setCaret({4, 15});
        const QList<std::pair<Qt::Key, TextPosition>> moves{{Qt::Key_Up, {3, 14}},   {Qt::Key_Up, {2, 15}},
                                                            {Qt::Key_Down, {3, 14}}, {Qt::Key_Down, {4, 15}},
                                                            {Qt::Key_Up, {3, 14}},   {Qt::Key_Right, {3, 16}},
                                                            {Qt::Key_Down, {4, 16}}};
        for (const auto& [key, position] : moves) {
            QTest::keyClick(&view(), key);
            QCOMPARE(view().caret(), position);
        }
    }

    // On a line with wide, combining and zero-width characters the caret moves over whole
    // characters, and a selection made with the keys or the mouse copies the characters
    // under it.
    void caretAndSelectionFollowTheCellsOfWideCharacters()
    {
        fillWide();
        QClipboard* clipboard = QApplication::clipboard();
        // The id and blanks fill cells 0 to 11, the name starts at cell 12, and "end" sits at cell
        // 25 in a four-cell note column.
        QCOMPARE(m_lines.at(3), QString::fromUcs4(U"2           日本\U0001F600e\u0301\u200Bx     end  "));
        view().setCaret({3, 12});
        // Each CJK character and the emoji take two cells (14, 16, 18). The e with its combining
        // accent takes one (19). The zero-width space takes none, so the next stop is 20, after x.
        const QList<int> rightStops{14, 16, 18, 19, 20};
        for (const int stop : rightStops) {
            QTest::keyClick(&view(), Qt::Key_Right);
            QCOMPARE(view().caret().column, stop);
        }
        for (const int stop : {19, 18, 16, 14, 12}) {
            QTest::keyClick(&view(), Qt::Key_Left);
            QCOMPARE(view().caret().column, stop);
        }
        // Three Shift+Right from cell 12 reach 18, covering both CJK characters and the emoji.
        QTest::keyClick(&view(), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(&view(), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(&view(), Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(view().selectedText(), QString::fromUcs4(U"日本\U0001F600"));
        view().copy();
        QCOMPARE(clipboard->text(), QString::fromUcs4(U"日本\U0001F600"));

        // From the wide line down to the ASCII line: the same cells.
        QTest::keyClick(&view(), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(view().caret(), (TextPosition{4, 18}));
        QCOMPARE(view().selectedText(), QString::fromUcs4(U"日本\U0001F600e\u0301\u200Bx     end  \r\n3           abcdef"));

        // A column inside a wide character is the boundary before it.
        view().setCaret({3, 15});
        QCOMPARE(view().caret(), (TextPosition{3, 14}));
        // None of the name's characters is a separator, so the word at the caret is the whole
        // name.
        QCOMPARE(view().wordAtCaret(), QString::fromUcs4(U"日本\U0001F600e\u0301\u200Bx"));

        // The mouse takes the nearer side of the character under it.
        QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, pointOf(3, 14.8));
        QCOMPARE(view().caret(), (TextPosition{3, 14}));
        QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, pointOf(3, 15.2));
        QCOMPARE(view().caret(), (TextPosition{3, 16}));
        // 18.7 lies past the middle of the accented e at cells 18 to 19, so the drag ends at 19.
        // The expected text puts that boundary after the zero-width space and before x.
        QTest::mousePress(view().viewport(), Qt::LeftButton, {}, pointOf(3, 12.2));
        const QPoint to = pointOf(3, 18.7);
        QMouseEvent move(QEvent::MouseMove, to, view().viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view().viewport(), &move);
        QTest::mouseRelease(view().viewport(), Qt::LeftButton, {}, to);
        QCOMPARE(view().selectedText(), QString::fromUcs4(U"日本\U0001F600e\u0301\u200B"));

        // The note column under the mouse holds the same text on every line.
        for (qint64 line = 2; line < 5; ++line) {
            QTest::mouseDClick(view().viewport(), Qt::LeftButton, {}, pointOf(line, 25.5));
            QCOMPARE(view().selectedText(), QStringLiteral("end"));
            QCOMPARE(view().anchor(), (TextPosition{line, 25}));
        }
    }

    // The characters after wide ones are drawn at their cells: the note column of the wide
    // line looks the same as that of the ASCII lines.
    void charactersAfterWideOnesAreDrawnAtTheirCells()
    {
        fillWide();
        view().clearFocus();
        const QImage painted = view().viewport()->grab().toImage();
        // Scales the logical rectangle to image pixels on high-DPI screens.
        const qreal ratio = painted.devicePixelRatio();
        auto noteCells = [&](qint64 line) {
            // The rectangle starts at the rounded-up offset of cell 25 and spans the rounded-down
            // width of four cells, so it stays inside the note cells.
            const QRect cells(view().gutterWidth() + qCeil(view().columnOffset(25)), int(line) * view().lineHeight(),
                              qFloor(view().columnOffset(4)), view().lineHeight());
            return painted.copy(QRect(cells.topLeft() * ratio, cells.size() * ratio));
        };
        QVERIFY(noteCells(2) != noteCells(0));
        QCOMPARE(noteCells(3), noteCells(2));
        QCOMPARE(noteCells(4), noteCells(2));
    }

    // The gutter numbers the rows from 1 as the grid does, leaves the header and dashes
    // lines unnumbered, and keeps a blank of the text's background before the text.
    void gutterNumbersTheRowsApartFromTheText()
    {
        fill(12);
        view().resize(400, 300);
        const QImage painted = view().viewport()->grab().toImage();
        const int lineHeight = view().lineHeight();
        const QColor band = view().palette().color(QPalette::Button);
        // True when every pixel of the line's gutter, except its last four columns, has the Button
        // colour.
        const auto gutterOfLineIsBlank = [&](int line) {
            for (int y = line * lineHeight; y < (line + 1) * lineHeight; ++y) {
                for (int x = 0; x < view().gutterWidth() - 4; ++x) {
                    if (painted.pixelColor(x, y) != band)
                        return false;
                }
            }
            return true;
        };
        QVERIFY(gutterOfLineIsBlank(0));
        QVERIFY(gutterOfLineIsBlank(1));
        QVERIFY(!gutterOfLineIsBlank(2));
        const QColor text = view().palette().color(QPalette::Base);
        // The gutter's last pixel column is painted in the text's Base colour down all twelve
        // lines.
        for (int y = 0; y < 12 * lineHeight; ++y)
            QCOMPARE(painted.pixelColor(view().gutterWidth() - 1, y), text);
    }

    void gutterFitsTheLastNumber()
    {
        fill(3);
        QCOMPARE(view().gutterWidth(), ResultTextView::minimumGutterWidth);
        // With 123456 rows the gutter must be at least as wide as a six-digit number.
        fill(123456);
        QVERIFY(view().gutterWidth() >= view().fontMetrics().horizontalAdvance(QStringLiteral("123458")));
        // Clearing the lines returns the gutter to its minimum width. The repaint then draws an
        // empty view.
        view().clear();
        QCOMPARE(view().lineCount(), 0);
        QCOMPARE(view().gutterWidth(), ResultTextView::minimumGutterWidth);
        view().viewport()->repaint();
    }
};

TESSALY_TEST_MAIN(TestResultTextView)
#include "tst_resulttextview.moc"
