/*
 * Tests ResultTextLines, which serves the text of TResultSetToTextRenderEngine one line at a time
 * once prepare has measured the table. Each test checks it against the engine's whole rendering.
 * The lines are the header, the dashes and one line per record, and records can be taken through
 * an optional order vector that is read each time a line is asked for. Places are (line, cell)
 * pairs counted in display cells, and offsetOf, positionOf and text convert between places and
 * offsets in the rendered text.
 */
#include "TestEnvironment.h"
#include "TestFixtures.h"

#include "core/DisplayWidth.h"
#include "resultsets/ResultTextLines.h"
#include "resultsets/TResultSetToTextRenderEngine.h"
#include "table/TVirtualTable.h"

using fixtures::field;

using dal::DataType;
using dal::TVirtualTable;

namespace {

// Rows with a NULL, a value wider than its column, non-ASCII text (a
// surrogate pair cut at the column's edge among them) and a memo holding a line break.
void fill(TVirtualTable& table)
{
    table.addField(field(QStringLiteral("id"), DataType::Integer));
    table.addField(field(QStringLiteral("name"), DataType::WideString, 6));
    table.addField(field(QStringLiteral("note"), DataType::Memo));
    table.open();
    table.appendRecord({1, QStringLiteral("beta"), QStringLiteral("first")});
    table.appendRecord({2, QVariant(), QStringLiteral("two\r\nlines")});
    table.appendRecord({3, QStringLiteral("much wider than six"), QVariant()});
    table.appendRecord({4, QStringLiteral("Grüße\U0001F600"), QStringLiteral("日本語")});
    // The third name is three emoji and an x, which the 6-wide name column has to cut.
    table.appendRecord({5, QStringLiteral("\U0001F600\U0001F600\U0001F600x"), QStringLiteral("")});
}

QStringList renderedLines(const TVirtualTable& table)
{
    TResultSetToTextRenderEngine engine;
    return fixtures::renderedLines(engine.renderToString(table));
}

} // namespace

class TestResultTextLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linesAreTheRenderersLines()
    {
        TVirtualTable table;
        fill(table);
        TResultSetToTextRenderEngine renderer;
        // prepare runs before ResultTextLines is built over the renderer; every test here keeps
        // that order.
        renderer.prepare(table);
        const ResultTextLines lines(table, renderer);
        const QStringList expected = renderedLines(table);
        // The header, the dashes and five records make seven lines.
        QCOMPARE(lines.lineCount(), 7);
        QCOMPARE(qsizetype(lines.lineCount()), expected.size());
        for (int line = 0; line < expected.size(); ++line) {
            QCOMPARE(lines.line(line), expected[line]);
            QCOMPARE(DisplayWidth::ofText(lines.line(line)), lines.lineWidth());
        }
        QVERIFY(lines.line(3).contains(QStringLiteral("NULL")));
        // A record's line keeps the memo's CRLF as it is, so one record is still one line here.
        QVERIFY(lines.line(3).contains(QStringLiteral("two\r\nlines")));
        // Asking for a line past the last one gives an empty string.
        QCOMPARE(lines.line(7), QString());
    }

    void linesFollowAnOrder()
    {
        TVirtualTable table;
        fill(table);
        TResultSetToTextRenderEngine renderer;
        renderer.prepare(table);
        std::vector<int> order{4, 3, 2, 1, 0};
        // The lines keep a pointer to the order and not a copy. Assigning a new order below
        // changes which record each line shows, without building the lines again.
        const ResultTextLines lines(table, renderer, &order);
        const QStringList expected = renderedLines(table);
        QCOMPARE(lines.line(0), expected[0]);
        QCOMPARE(lines.line(1), expected[1]);
        for (int position = 0; position < 5; ++position)
            QCOMPARE(lines.line(2 + position), expected[2 + order[std::size_t(position)]]);
        // The order is followed as it changes.
        order = {0, 1, 2, 3, 4};
        QCOMPARE(lines.line(2), expected[2]);
        QCOMPARE(lines.recordOfLine(6), 4);
        QCOMPARE(lines.recordOfLine(1), -1);
    }

    void textBetweenPlacesIsTheRenderedText()
    {
        TVirtualTable table;
        fill(table);
        TResultSetToTextRenderEngine renderer;
        const QString whole = renderer.renderToString(table);
        renderer.prepare(table);
        const ResultTextLines lines(table, renderer);
        QCOMPARE(lines.textLength(), DisplayWidth::ofText(whole)); // a line break is two control characters
        // Asking from the start to (lineCount, 0) returns the whole rendering, line breaks
        // included.
        QCOMPARE(lines.text({0, 0}, {lines.lineCount(), 0}), whole);
        const TextPosition from{1, 3};
        const TextPosition to{4, 7};
        const qint64 start = lines.offsetOf(from);
        const qint64 end = lines.offsetOf(to);
        QCOMPARE(lines.text(from, to), whole.mid(start, end - start));
        // The two places may be given in either order.
        QCOMPARE(lines.text(to, from), whole.mid(start, end - start));
        QCOMPARE(lines.positionOf(start), from);
        QCOMPARE(lines.positionOf(end), to);

        QString stopped;
        int asked = 0;
        // The callback would return false the first time it is called. The full text and the true
        // result show that a range this short finishes without calling it.
        QVERIFY(lines.appendText(from, to, stopped, [&asked](qint64) { return ++asked < 1; }));
        QCOMPARE(stopped, whole.mid(start, end - start)); // too short to be asked
    }

    // Places count display cells: on the line of 'Grüße😀' (cut to 'Grüße', its name column
    // 6 cells wide) and '日本語' (from cell 19), a place inside a wide character stands for
    // the boundary before it.
    void placesCountDisplayCells_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("text");
        QTest::newRow("one wide character") << 19 << 21 << QStringLiteral("日");
        QTest::newRow("two wide characters") << 21 << 25 << QStringLiteral("本語");
        QTest::newRow("from inside a wide character") << 20 << 23 << QStringLiteral("日本");
        // From cell 14 (ü) to cell 21, the text is 'üße', the pad, the separating blank and '日'.
        QTest::newRow("after accented letters") << 14 << 21 << QStringLiteral("üße  日");
    }

    void placesCountDisplayCells()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, text);
        TVirtualTable table;
        fill(table);
        TResultSetToTextRenderEngine renderer;
        renderer.prepare(table);
        const ResultTextLines lines(table, renderer);
        // The id column is 11 cells plus a blank, so the name starts at cell 12. 'Grüße', one pad
        // cell and a blank end at cell 18, which puts 日 at cells 19–20, 本 at 21–22 and 語 at 23–24.
        QVERIFY(lines.line(5).startsWith(QStringLiteral("4           Grüße  日本語 ")));
        QCOMPARE(lines.text({5, from}, {5, to}), text);
        // The offsets differ by exactly the number of cells asked for, even when from falls inside
        // 日.
        QCOMPARE(lines.offsetOf({5, to}) - lines.offsetOf({5, from}), to - from);
    }

    void emptyResultSetHasHeaderAndDashes()
    {
        TVirtualTable table;
        table.addField(field(QStringLiteral("id"), DataType::Integer));
        table.open();
        TResultSetToTextRenderEngine renderer;
        renderer.prepare(table);
        const ResultTextLines lines(table, renderer);
        QCOMPARE(lines.lineCount(), 2);
        QCOMPARE(lines.line(0), QStringLiteral("id          "));
        QCOMPARE(lines.line(1), QStringLiteral("----------- "));
        // A default-constructed ResultTextLines is empty and has no lines.
        QVERIFY(ResultTextLines().isEmpty());
        QCOMPARE(ResultTextLines().lineCount(), 0);
    }
};

TESSALY_TEST_MAIN(TestResultTextLines)
#include "tst_resulttextlines.moc"
