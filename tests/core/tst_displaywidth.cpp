/*
 * Tests DisplayWidth, which measures text in character cells and maps between cell columns and
 * UTF-16 indexes. ofText counts two cells for wide characters such as CJK ideographs, kana, Hangul
 * syllables, fullwidth forms and emoji, none for combining marks and zero-width characters, and
 * one for anything else. indexAtColumn and columnAtIndex convert in both directions, and a column
 * inside a wide character snaps back to its start. nextBoundary, previousBoundary and
 * nearestBoundary move a caret by whole characters, keeping an accent with its letter. The ucs4
 * helper builds strings with characters beyond the first plane, each of which takes two UTF-16
 * units.
 */
#include "TestEnvironment.h"

#include "core/DisplayWidth.h"

namespace {

// Takes a null-terminated UTF-32 literal.
QString ucs4(const char32_t* text) { return QString::fromUcs4(text); }

} // namespace

class TestDisplayWidth : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void widthOfText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cells");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("ASCII") << QStringLiteral("Hello, world") << 12;
        // Control characters are not zero-width here: tab, CR and LF add one cell each, so two
        // letters plus three gives 5.
        QTest::newRow("control characters take a cell each") << QStringLiteral("a\tb\r\n") << 5;
        QTest::newRow("Latin-1 and Greek") << QStringLiteral("Grüße αβγ") << 9;
        QTest::newRow("CJK ideographs") << QStringLiteral("日本語") << 6;
        // Four kana at two cells each plus the ideographic space U+3000, also two, give 10.
        QTest::newRow("kana and the ideographic space") << QStringLiteral("ひらカタ\u3000") << 10;
        // U+303F counts as one cell even though the wide CJK symbols around it count two.
        QTest::newRow("U+303F is narrow") << QStringLiteral("\u303F") << 1;
        QTest::newRow("Hangul syllables") << QStringLiteral("한국어") << 6;
        QTest::newRow("Hangul leading consonant and vowel") << QStringLiteral("\u1100\u1161") << 2;
        QTest::newRow("fullwidth forms") << QStringLiteral("ＡＢ￥") << 6;
        // Halfwidth katakana take one cell each.
        QTest::newRow("halfwidth katakana") << QStringLiteral("ｶﾀｶﾅ") << 4;
        QTest::newRow("emoji beyond the first plane") << ucs4(U"\U0001F600\U0001F680\U0001F9E1") << 6;
        // The watch and the check mark are first-plane characters that still count two cells each.
        QTest::newRow("emoji in the first plane") << QStringLiteral("\u231A\u2705") << 2 + 2;
        QTest::newRow("narrow symbol beyond the first plane") << ucs4(U"\U0001D400") << 1;
        QTest::newRow("ideographs beyond the first plane") << ucs4(U"\U00020000\U0003134A") << 4;
        QTest::newRow("combining acute") << QStringLiteral("e\u0301") << 1;
        QTest::newRow("several combining marks") << QStringLiteral("a\u0300\u0316\u0330") << 1;
        QTest::newRow("enclosing mark") << QStringLiteral("1\u20DD") << 1;
        QTest::newRow("combining mark beyond the first plane") << ucs4(U"a\U0001D167") << 1;
        // The variation selector adds no width, and U+2764 stays at one cell even with it.
        QTest::newRow("variation selector") << QStringLiteral("\u2764\uFE0F") << 1;
        QTest::newRow("zero-width space and joiners") << QStringLiteral("a\u200Bb\u200C\u200Dc") << 3;
        QTest::newRow("direction marks and byte order mark") << QStringLiteral("\u200E\u200F\uFEFFx") << 1;
        // Surrogates without a partner count one cell each, whichever order they come in.
        QTest::newRow("lone surrogates take a cell each") << QString(QChar(0xDC00)) + QChar(0xD800) << 2;
    }

    void widthOfText()
    {
        QFETCH(QString, text);
        QFETCH(int, cells);
        QCOMPARE(DisplayWidth::ofText(text), cells);
    }

    // Boundaries in "a日e\u0301\U0001F600b": a at cell 0, 日 at 1-2, e with its accent at 3,
    // the emoji at 4-5, b at 6.
    void columnsAndBoundaries_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("boundaryColumn");
        QTest::newRow("start") << 0 << 0 << 0;
        QTest::newRow("before the wide character") << 1 << 1 << 1;
        // Column 2 is the right half of 日, so it maps back to index 1, whose column is 1.
        QTest::newRow("inside the wide character") << 2 << 1 << 1;
        // Column 3 is e at index 2; the accent at index 3 has no column of its own.
        QTest::newRow("after it") << 3 << 2 << 3;
        // Column 4 is the emoji at index 4 because the accent is skipped, and the emoji's two
        // UTF-16 units put b at index 6.
        QTest::newRow("after the letter with its accent") << 4 << 4 << 4;
        QTest::newRow("inside the emoji") << 5 << 4 << 4;
        QTest::newRow("after the emoji") << 6 << 6 << 6;
        QTest::newRow("end") << 7 << 7 << 7;
        // Columns past the 7 cells clamp to the end index, 7.
        QTest::newRow("past the end") << 12 << 7 << 7;
    }

    void columnsAndBoundaries()
    {
        QFETCH(int, column);
        QFETCH(int, index);
        QFETCH(int, boundaryColumn);
        const QString text = ucs4(U"a日e\u0301\U0001F600b");
        QCOMPARE(DisplayWidth::indexAtColumn(text, column), index);
        QCOMPARE(DisplayWidth::columnAtIndex(text, index), boundaryColumn);
    }

    // The caret's steps over the same text: whole characters, the accent with its letter.
    void boundariesBeforeAndAfter()
    {
        const QString text = ucs4(U"a日e\u0301\U0001F600b");
        QList<int> forward;
        // Each step goes to the next column where a character starts, skipping cell 2 inside 日 and
        // cell 5 inside the emoji.
        for (int column = 0; column < 7; column = DisplayWidth::nextBoundary(text, column))
            forward << column;
        QCOMPARE(forward, (QList<int>{0, 1, 3, 4, 6}));
        QList<int> backward;
        for (int column = 7; column > 0; column = DisplayWidth::previousBoundary(text, column))
            backward << column;
        QCOMPARE(backward, (QList<int>{7, 6, 4, 3, 1}));
        // A combining mark at the very start joins the a after it at column 0, so the next
        // boundary is column 1.
        QCOMPARE(DisplayWidth::nextBoundary(QStringLiteral("\u0301ab"), 0), 1);
        // Past the 7-cell end, columns step by one in each direction: from 9 to 10 forward and to
        // 8 backward.
        QCOMPARE(DisplayWidth::nextBoundary(text, 9), 10);
        QCOMPARE(DisplayWidth::previousBoundary(text, 9), 8);
    }

    void aCombiningMarkAtTheStartStaysAtColumnZero()
    {
        QCOMPARE(DisplayWidth::indexAtColumn(QStringLiteral("\u0301ab"), 0), 0);
        // The leading mark and a share column 0, so column 1 is b at index 2.
        QCOMPARE(DisplayWidth::indexAtColumn(QStringLiteral("\u0301ab"), 1), 2);
    }

    // A click takes the nearer side of the character under it.
    void nearestBoundary_data()
    {
        QTest::addColumn<double>("cells");
        QTest::addColumn<int>("column");
        QTest::newRow("left half of a narrow character") << 0.4 << 0;
        // The a spans cells 0 to 1, so 0.4 goes to the left edge and 0.6 to the right.
        QTest::newRow("right half of a narrow character") << 0.6 << 1;
        QTest::newRow("left half of a wide character") << 1.9 << 1;
        // 日 spans cells 1 to 3 with its middle at 2, so 1.9 gives 1 and 2.1 gives 3.
        QTest::newRow("right half of a wide character") << 2.1 << 3;
        QTest::newRow("right half of the emoji") << 5.5 << 6;
        // Past the end, the position rounds to the nearest whole cell, 9, and is not clamped to
        // the text's 7 cells.
        QTest::newRow("past the end") << 9.2 << 9;
    }

    void nearestBoundary()
    {
        QFETCH(double, cells);
        QFETCH(int, column);
        QCOMPARE(DisplayWidth::nearestBoundary(ucs4(U"a日e\u0301\U0001F600b"), cells), column);
    }
};

TESSALY_TEST_MAIN(TestDisplayWidth)
#include "tst_displaywidth.moc"
