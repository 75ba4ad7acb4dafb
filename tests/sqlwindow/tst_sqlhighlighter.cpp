/*
 * Tests the SQL highlighter set on QScintilla editors: the colour of each style, the style each
 * character gets in sample texts, how far a restyle reaches after an edit, and whether one lexer
 * instance can serve several editors. makeEditor binds every editor to the single shared
 * m_highlighter. A test then forces styling with styleAll and reads the result back. styleLetters
 * turns the document into one letter per character, which the data rows compare as plain strings.
 * styleAt and lineStart read styles at byte positions, because Scintilla addresses UTF-8 bytes
 * rather than QString units.
 */
#include "TestEnvironment.h"

#include "sqlwindow/TSQLCompact30HighlighterU.h"

#include <memory>

namespace {

// One letter per style in the expected-style strings of the tests below.
char letterOf(int style)
{
    // Each SqlStyle maps to one letter. Any value that no case names gives '?', and no expected
    // string uses '?', so a style outside the enum shows up as a mismatch.
    switch (static_cast<SqlStyle>(style)) {
    case SqlStyle::Default: return '.';
    case SqlStyle::Keyword: return 'K';
    case SqlStyle::Comment: return 'C';
    case SqlStyle::String: return 'S';
    case SqlStyle::OperatorCharacter: return 'O';
    case SqlStyle::Function: return 'F';
    case SqlStyle::Predicate: return 'P';
    case SqlStyle::DataType: return 'T';
    case SqlStyle::SystemObject: return 'Y';
    case SqlStyle::BlockComment: return 'B';
    }
    return '?';
}

void styleAll(QsciScintilla& editor)
{
    // Start 0 and end -1 colour the whole document at once. The editors are never shown, so
    // nothing else would make Scintilla style them before their styles are read.
    editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
}

// The style letters of the editor's text, one per character (the style of its first byte).
QString styleLetters(const QsciScintilla& editor)
{
    // Scintilla positions count UTF-8 bytes while QString counts UTF-16 units, so the loop keeps
    // its own byte position beside the character index.
    const QString text = editor.text();
    QString letters;
    int position = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate and the unit after it form one character, so they get one letter and
        // are skipped together.
        const qsizetype units = text.at(i).isHighSurrogate() ? 2 : 1;
        letters += QLatin1Char(letterOf(int(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, position))));
        // The position advances by the character's UTF-8 length. For example, é is one QChar but
        // two bytes, so after "SELECTé" the next style is read at byte 8, not 7.
        position += int(text.mid(i, units).toUtf8().size());
        // This skips the low surrogate when the loop took a pair; with units of 1 it adds nothing.
        i += units - 1;
    }
    return letters;
}

int styleAt(const QsciScintilla& editor, int line, int index)
{
    // Index is added straight to the line's start, so it counts bytes. The tests that use it have
    // ASCII-only lines, where bytes and characters agree.
    const long position = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line) + index;
    return int(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, position));
}

int lineStart(const QsciScintilla& editor, int line)
{
    return int(editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
}

} // namespace

class TestSqlHighlighter : public QObject
{
    Q_OBJECT

private:
    // One lexer shared by every editor the tests make. It is a member so that it outlives each
    // editor, which is destroyed at the end of its test.
    TSQLCompact30HighlighterU m_highlighter;

    std::unique_ptr<QsciScintilla> makeEditor(const QString& text)
    {
        auto editor = std::make_unique<QsciScintilla>();
        // UTF-8 mode is set before the text goes in, so the document holds UTF-8 bytes, which the
        // byte arithmetic in styleLetters assumes.
        editor->setUtf8(true);
        editor->setLexer(&m_highlighter);
        editor->setText(text);
        return editor;
    }

private Q_SLOTS:
    void editorShowsTheTablesColours_data()
    {
        // Colours are written as 0xRRGGBB, the way QColor(int) reads them.
        QTest::addColumn<int>("style");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("keyword") << int(SqlStyle::Keyword) << QColor(0x0000FF);
        QTest::newRow("function") << int(SqlStyle::Function) << QColor(0xFF00FF);
        QTest::newRow("predicate") << int(SqlStyle::Predicate) << QColor(0x808080);
        QTest::newRow("data type") << int(SqlStyle::DataType) << QColor(0x0000FF);
        QTest::newRow("operator") << int(SqlStyle::OperatorCharacter) << QColor(0x808080);
        QTest::newRow("string") << int(SqlStyle::String) << QColor(0xFF0000);
        QTest::newRow("comment") << int(SqlStyle::Comment) << QColor(0x008000);
        QTest::newRow("block comment") << int(SqlStyle::BlockComment) << QColor(0x008000);
        QTest::newRow("sys span") << int(SqlStyle::SystemObject) << QColor(0x008000);
    }

    void editorShowsTheTablesColours()
    {
        QFETCH(int, style);
        QFETCH(QColor, colour);
        const auto editor = makeEditor(QString());
        // Scintilla packs a colour with red in the low byte, then green, then blue. The next line
        // unpacks it; for example keyword blue comes back as 0xFF0000 and becomes QColor(0, 0,
        // 255), which equals QColor(0x0000FF).
        const long bgr = editor->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, style);
        QCOMPARE(QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)), colour);
        // No style may be italic or bold.
        QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_STYLEGETITALIC, style), 0L);
        QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_STYLEGETBOLD, style), 0L);
    }

    void stylesOfLines_data()
    {
        // Each styles string has one letter per character of text, newlines included; a newline
        // outside a comment is '.'.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("styles");
        QTest::newRow("select from sys span and comment")
            << "SELECT name FROM sys.tables -- comment"
            << "KKKKKK......KKKK.YYYYYYYYYY.CCCCCCCCCC";
        // Operators need no spaces around them to end the words next to them.
        QTest::newRow("operator characters touching words") << "a+b=c" << ".O.O.";
        // NOTE is not a predicate even though it starts with NOT. Lower-case not is one.
        QTest::newRow("predicates are whole words") << "NOTE NOT not" << ".....PPP.PPP";
        // The string has no closing quote, so it stops at the newline, which is '.'. The next line
        // starts fresh and FROM is a keyword.
        QTest::newRow("unclosed quote ends at line end")
            << "SELECT 'abc\nFROM t"
            << "KKKKKK.SSSS.KKKK..";
        QTest::newRow("closed strings") << "'a' \"b\" c" << "SSS.SSS..";
        QTest::newRow("block comment across lines")
            << "/* a\nSELECT\n*/ SELECT"
            << "BBBBBBBBBBBBBB.KKKKKK";
        QTest::newRow("block comment within a line") << "a/*b*/c" << ".BBBBB.";
        QTest::newRow("slash star slash does not close") << "/*/ x\nSELECT" << "BBBBBBBBBBBB";
        // "--" starts a comment even right after x. It ends at the newline, so AND on the next
        // line is a predicate.
        QTest::newRow("line comment touching a word") << "x--y\nAND" << ".CCC.PPP";
        // The control character \x01 styles like a line comment: it and the rest of its line are
        // C, up to the newline.
        QTest::newRow("control character comment") << "a\x01 b\nOR" << ".CCC.PP";
        QTest::newRow("function with brackets") << "count(*)" << "FFFFFO.O";
        // The brackets are operators, and the word inside them is still styled as a keyword.
        QTest::newRow("keyword in square brackets") << "[order]" << "OKKKKKO";
        QTest::newRow("global variable and type") << "@@IDENTITY bigint" << "FFFFFFFFFF.TTTTTT";
        QTest::newRow("sys span any case") << "SYS.Objects x" << "YYYYYYYYYYY..";
        // sys starts a span only at the start of a word, so mysys.x stays default.
        QTest::newRow("sys inside a name is no span") << "mysys.x" << ".......";
        QTest::newRow("quote inside comment") << "-- it's\nSELECT" << "CCCCCCC.KKKKKK";
        QTest::newRow("comment start inside string") << "'--' AS" << "SSSS.KK";
        // é counts as a letter, so SELECTé is one unknown word: seven dots plus the space, then
        // FROM.
        QTest::newRow("non-ASCII letters belong to the word") << QString::fromUtf8("SELECTé FROM")
                                                                << "........KKKK";
        // Both the \r and the \n of a CRLF line end stay inside the block comment: ten B's before
        // " IN".
        QTest::newRow("carriage return line ends") << "/* a\r\nb */ IN" << "BBBBBBBBBB.PP";
    }

    void stylesOfLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, styles);
        const auto editor = makeEditor(text);
        styleAll(*editor);
        QCOMPARE(styleLetters(*editor), styles);
    }

    // Typing in a long script restyles from the edited line up to where the editor asks,
    // never the lines above it nor the whole rest of the text.
    void editingRestylesFromTheEditedLineOnly()
    {
        // 10000 identical lines, so the test can tell a restyle limited to a few lines from one
        // that runs to the end.
        QStringList lines;
        for (int i = 0; i < 10000; ++i)
            lines << QStringLiteral("SELECT a FROM t WHERE b = 'x' -- note");
        const auto editor = makeEditor(lines.join('\n'));
        styleAll(*editor);

        // Style 20 marks lines by hand. If the lexer restyles them, their style changes away from
        // 20.
        const int untouchedStyle = 20;
        const int lineLength = lineStart(*editor, 1);
        for (const int line : {10, 4999}) {
            editor->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, lineStart(*editor, line));
            editor->SendScintilla(QsciScintillaBase::SCI_SETSTYLING, lineLength, untouchedStyle);
        }

        editor->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, lineStart(*editor, 5000), "/*");
        editor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, lineStart(*editor, 5000), lineStart(*editor, 5020));

        QCOMPARE(styleAt(*editor, 10, 0), untouchedStyle);
        QCOMPARE(styleAt(*editor, 4999, 3), untouchedStyle);
        QCOMPARE(styleAt(*editor, 5000, 3), int(SqlStyle::BlockComment));
        QCOMPARE(styleAt(*editor, 5019, 0), int(SqlStyle::BlockComment));
        const long endStyled = editor->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
        QVERIFY(endStyled >= lineStart(*editor, 5020));
        QVERIFY(endStyled < lineStart(*editor, 5100));

        editor->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, lineStart(*editor, 5010), "*/");
        editor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, lineStart(*editor, 5010), lineStart(*editor, 5020));
        QCOMPARE(styleAt(*editor, 5009, 0), int(SqlStyle::BlockComment));
        QCOMPARE(styleAt(*editor, 5010, 1), int(SqlStyle::BlockComment));
        QCOMPARE(styleAt(*editor, 5010, 2), int(SqlStyle::Keyword));
        QCOMPARE(styleAt(*editor, 5011, 0), int(SqlStyle::Keyword));
    }

    void oneInstanceColoursEveryEditor()
    {
        // Two editors share m_highlighter. The first restyles, is then destroyed, and the second
        // must still be coloured.
        auto first = makeEditor(QStringLiteral("SELECT 1"));
        const auto second = makeEditor(QStringLiteral("x"));
        first->setText(QStringLiteral("FROM x"));
        styleAll(*first);
        QCOMPARE(styleLetters(*first), QStringLiteral("KKKK.."));

        // This destroys the first editor while the second still uses the same lexer.
        first.reset();
        second->setText(QStringLiteral("x AND y"));
        styleAll(*second);
        QCOMPARE(styleLetters(*second), QStringLiteral("..PPP.."));
        // The lexer stays set on the second editor after the first one is gone.
        QCOMPARE(second->lexer(), &m_highlighter);
    }
};

TESSALY_TEST_MAIN(TestSqlHighlighter)
#include "tst_sqlhighlighter.moc"
