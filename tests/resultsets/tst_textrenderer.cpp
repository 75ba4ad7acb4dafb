/*
 * Tests TResultSetToTextRenderEngine, which renders a table as fixed-width text: a header of field
 * names, a line of dashes and one line per record. Each cell is padded to its column's width and
 * followed by a blank, and each line ends with CRLF. Column widths come from the field's type, its
 * declared size, its name and its values, bounded by DisplayLimits; as these tests use it, the
 * first value limits text columns and the second limits binary ones. Widths are counted in display
 * cells with DisplayWidth, so wide, combining and zero-width characters leave the columns aligned,
 * and a field whose type has width 0 gets no column.
 */
#include "TestEnvironment.h"
#include "TestFixtures.h"

#include "core/DisplayWidth.h"
#include "resultsets/TResultSetToTextRenderEngine.h"
#include "table/TVirtualTable.h"

using fixtures::field;

using dal::DataType;
using dal::FieldDef;
using dal::TVirtualTable;

namespace {

// A table of one field holding the values, open.
std::unique_ptr<TVirtualTable> column(const FieldDef& definition, const QVariantList& values)
{
    // Fields are added before open and records are appended after it; every test here uses
    // TVirtualTable in this order.
    auto table = std::make_unique<TVirtualTable>();
    table->addField(definition);
    table->open();
    for (const QVariant& value : values)
        table->appendRecord({value});
    return table;
}

QStringList renderedLines(const TVirtualTable& table, DisplayLimits limits = {})
{
    TResultSetToTextRenderEngine engine(limits);
    QStringList lines = engine.renderToString(table).split(QStringLiteral("\r\n"));
    // Splitting on CRLF leaves an empty string after the final break; removing it leaves the
    // header, the dashes and the records. A value holding CRLF would split into extra entries.
    lines.removeLast(); // the text ends with a line break
    return lines;
}

// The cell of the first data row, without the blank that ends every cell.
QString firstCell(const TVirtualTable& table, DisplayLimits limits = {})
{
    // Index 2 skips the header and the dashes. Dropping the last code unit removes the blank that
    // closes the cell.
    const QString line = renderedLines(table, limits).at(2);
    return line.left(line.size() - 1);
}

} // namespace

class TestTextRenderer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void widthsFollowTheDataType_data()
    {
        QTest::addColumn<FieldDef>("definition");
        QTest::addColumn<int>("width");
        FieldDef identity = field(QStringLiteral("Id"), DataType::Integer);
        identity.autoIncrement = true;
        FieldDef fixedChar = field(QStringLiteral("Code"), DataType::String, 6);
        fixedChar.fixedLength = true;
        FieldDef fixedWide = field(QStringLiteral("C"), DataType::WideString, 10);
        fixedWide.fixedLength = true;
        // An integer is 11 cells wide whatever its name, and the identity flag below does not
        // change that.
        QTest::newRow("integer named Id") << field(QStringLiteral("Id"), DataType::Integer) << 11;
        QTest::newRow("identity column") << identity << 11;
        // A bit column is 4 cells wide both for the name 'Flag' and for the name 'B'.
        QTest::newRow("bit named Flag") << field(QStringLiteral("Flag"), DataType::Boolean) << 4;
        QTest::newRow("bit named B") << field(QStringLiteral("B"), DataType::Boolean) << 4;
        QTest::newRow("smallint") << field(QStringLiteral("S"), DataType::SmallInt) << 7;
        QTest::newRow("tinyint") << field(QStringLiteral("T"), DataType::Word) << 4;
        // The name can widen a column: 'Quantity' has 8 letters, more than the 4 cells a tinyint
        // gets.
        QTest::newRow("tinyint with a long name") << field(QStringLiteral("Quantity"), DataType::Word) << 8;
        // 20 cells fit the smallest bigint, -9223372036854775808, as the value rows below show.
        QTest::newRow("bigint") << field(QStringLiteral("B"), DataType::LargeInt) << 20;
        // A float's width depends on its precision: 15 gives 54 cells and 7 gives 24.
        QTest::newRow("float") << field(QStringLiteral("F"), DataType::Float, 0, 15) << 54;
        QTest::newRow("real") << field(QStringLiteral("F"), DataType::Float, 0, 7) << 24;
        QTest::newRow("money") << field(QStringLiteral("M"), DataType::Currency, 0, 15) << 21;
        QTest::newRow("datetime") << field(QStringLiteral("D"), DataType::DateTime) << 24;
        QTest::newRow("nvarchar(10)") << field(QStringLiteral("N"), DataType::WideString, 10) << 10;
        // A large declared size is capped at the default text limit of 255.
        QTest::newRow("nvarchar(4000): the text limit") << field(QStringLiteral("N"), DataType::WideString, 4000) << 255;
        QTest::newRow("char(6)") << fixedChar << 6;
        QTest::newRow("nchar(10)") << fixedWide << 10;
        // binary(4) is shown as 0x followed by eight hex digits, which takes ten cells.
        QTest::newRow("binary(4)") << field(QStringLiteral("Bin"), DataType::Bytes, 4) << 10;
        // varbinary(300) is capped at 254 cells, not at 255 like text.
        QTest::newRow("varbinary(300)") << field(QStringLiteral("V"), DataType::VarBytes, 300) << 254;
        QTest::newRow("ntext") << field(QStringLiteral("Notes"), DataType::Memo) << 255;
        QTest::newRow("image") << field(QStringLiteral("Photo"), DataType::Blob) << 255;
        // A GUID column is 36 cells wide, the length of the GUID text without its braces.
        QTest::newRow("uniqueidentifier") << field(QStringLiteral("G"), DataType::Guid, 38) << 36;
        QTest::newRow("numeric") << field(QStringLiteral("N"), DataType::FmtBcd, 0, 18) << 39;
        // A type with width 0 gets no column at all; see unhandledTypesAreLeftOut.
        QTest::newRow("plain date") << field(QStringLiteral("D"), DataType::Date) << 0;
        QTest::newRow("auto-increment type") << field(QStringLiteral("A"), DataType::AutoInc) << 0;
        QTest::newRow("unknown") << field(QStringLiteral("U"), DataType::Unknown) << 0;
    }

    void widthsFollowTheDataType()
    {
        QFETCH(FieldDef, definition);
        QFETCH(int, width);
        QCOMPARE(TResultSetToTextRenderEngine::columnWidth(definition, DisplayLimits{}), width);
    }

    void valuesFollowTheDisplayRules_data()
    {
        QTest::addColumn<FieldDef>("definition");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("cell");
        const FieldDef wide10 = field(QStringLiteral("Name"), DataType::WideString, 10);
        // nvarchar(10) cuts a value at 10 characters and pads a shorter one with blanks to 10.
        QTest::newRow("nvarchar cut") << wide10 << QVariant(QStringLiteral("abcdefghijklmn")) << "abcdefghij";
        QTest::newRow("nvarchar padded") << wide10 << QVariant(QStringLiteral("abc")) << "abc       ";
        QTest::newRow("integer") << field(QStringLiteral("Id"), DataType::Integer) << QVariant(-42)
                                 << "-42        ";
        QTest::newRow("bigint") << field(QStringLiteral("B"), DataType::LargeInt)
                                << QVariant(Q_INT64_C(-9223372036854775807) - 1) << "-9223372036854775808";
        QTest::newRow("bit true") << field(QStringLiteral("Flag"), DataType::Boolean) << QVariant(true) << "1   ";
        QTest::newRow("bit false") << field(QStringLiteral("Flag"), DataType::Boolean) << QVariant(false)
                                   << "0   ";
        // Money is shown with four decimals in a 21-cell column, and the negative case below is
        // shown the same way.
        QTest::newRow("money four decimals") << field(QStringLiteral("M"), DataType::Currency, 0, 15)
                                             << QVariant(12.5) << QStringLiteral("12.5000").leftJustified(21);
        QTest::newRow("money negative") << field(QStringLiteral("M"), DataType::Currency, 0, 15)
                                        << QVariant(-0.25) << QStringLiteral("-0.2500").leftJustified(21);
        // A float is shown as its plain text, 2.5, with no padding zeros.
        QTest::newRow("float default text") << field(QStringLiteral("F"), DataType::Float, 0, 7) << QVariant(2.5)
                                            << QStringLiteral("2.5").leftJustified(24);
        // A datetime is shown with three millisecond digits, and these are zero-filled when the
        // time has none, as the next row shows.
        QTest::newRow("datetime") << field(QStringLiteral("D"), DataType::DateTime)
                                  << QVariant(QDateTime(QDate(2008, 1, 10), QTime(13, 45, 7, 123), Qt::UTC))
                                  << "2008-01-10 13:45:07.123 ";
        QTest::newRow("datetime without milliseconds") << field(QStringLiteral("D"), DataType::DateTime)
                                  << QVariant(QDateTime(QDate(2008, 1, 10), QTime(3, 4, 5), Qt::UTC))
                                  << "2008-01-10 03:04:05.000 ";
        // The opening brace is dropped, and the 36-cell column leaves no room for the closing one.
        QTest::newRow("guid without braces")
            << field(QStringLiteral("G"), DataType::Guid, 38)
            << QVariant(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"))
            << "6F9619FF-8B86-D011-B42D-00C04FC964FF";
        // The 39-letter name widens the column to 39 cells, so after the opening brace is dropped,
        // the closing brace fits.
        QTest::newRow("guid in a wide column shows the closing brace")
            << field(QStringLiteral("A_rather_long_column_name_of_40_letters"), DataType::Guid, 38)
            << QVariant(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"))
            << QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF}").leftJustified(39);
        QTest::newRow("binary(4) as hex") << field(QStringLiteral("Bin"), DataType::Bytes, 4)
                                          << QVariant(QByteArray::fromHex("0AFF0010")) << "0x0AFF0010";
        QTest::newRow("numeric") << field(QStringLiteral("N"), DataType::FmtBcd, 0, 18)
                                 << QVariant(QStringLiteral("12.50")) << QStringLiteral("12.50").leftJustified(39);
        // An image value is shown as a placeholder rather than its bytes, padded to 255 cells.
        QTest::newRow("image placeholder") << field(QStringLiteral("Photo"), DataType::Blob)
                                           << QVariant(QByteArray("ab"))
                                           << QStringLiteral("(BINARY)").leftJustified(255);
        // A cut never leaves half of a surrogate pair: a blank takes its place.
        QTest::newRow("cut before a surrogate pair")
            << field(QStringLiteral("Name"), DataType::WideString, 4)
            << QVariant(QStringLiteral("abc") + QString::fromUcs4(U"\U0001F600")) << "abc ";
    }

    void valuesFollowTheDisplayRules()
    {
        QFETCH(FieldDef, definition);
        QFETCH(QVariant, value);
        QFETCH(QString, cell);
        const auto table = column(definition, {value});
        QCOMPARE(firstCell(*table), cell);
    }

    void dateTimesOfEveryEra_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::newRow("day zero of the old engines") << QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
        QTest::newRow("before 1970") << QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
        QTest::newRow("leap day") << QDateTime(QDate(2000, 2, 29), QTime(12, 0, 0, 1), Qt::UTC);
        QTest::newRow("first day") << QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("last day") << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
        QTest::newRow("1 March 1900") << QDateTime(QDate(1900, 3, 1), QTime(1, 2, 3, 4), Qt::UTC);
    }

    void dateTimesOfEveryEra()
    {
        QFETCH(QDateTime, value);
        // The NULL row between two equal values checks that a NULL does not disturb how the next
        // datetime is rendered.
        const auto table = column(field(QStringLiteral("D"), DataType::DateTime), {value, QVariant(), value});
        // The 23-character datetime, one pad cell and the closing blank make 25.
        const QString expected = value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).leftJustified(25);
        const QStringList lines = renderedLines(*table);
        QCOMPARE(lines.at(2), expected);
        QCOMPARE(lines.at(4), expected);
    }

    // Widths count display cells: a wide character takes two, a combining mark or a zero-width
    // character none; a cut keeps whole characters and pads the cell that a wide one would overrun.
    // A column of a declared size widens to show that many characters whole; a memo column keeps
    // its width.
    void nonAsciiTextIsCutByDisplayCells_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("memoCell");
        const QString memo = QStringLiteral("(MEMO)");
        // In the 6-wide column, ten accented letters are cut to six. In the memo, ten characters
        // are over the limit of 6, so it shows (MEMO).
        QTest::newRow("accents cut") << QStringLiteral("ÄÖÜäöüßéèê") << QStringLiteral("ÄÖÜäöü") << memo;
        QTest::newRow("accents padded") << QStringLiteral("Ünï") << QStringLiteral("Ünï   ") << QStringLiteral("Ünï   ");
        // Eight ideographs are cut to six, which take 12 cells: twice the declared size.
        QTest::newRow("CJK cut after the declared size") << QStringLiteral("漢字仮名交じり文") << QStringLiteral("漢字仮名交じ")
                                                         << memo;
        // In the text column, 'a漢字仮名' takes 9 cells and fits. In the memo cut at 6 cells, 'a漢字'
        // takes 5 and '仮' would reach 7, so a blank fills the sixth cell.
        QTest::newRow("CJK cut in the middle of a character")
            << QStringLiteral("a漢字仮名") << QStringLiteral("a漢字仮名") << QStringLiteral("a漢字 ");
        QTest::newRow("CJK padded") << QStringLiteral("漢字") << QStringLiteral("漢字  ") << QStringLiteral("漢字  ");
        QTest::newRow("Hangul") << QStringLiteral("한국어입니다") << QStringLiteral("한국어입니다") << memo;
        QTest::newRow("fullwidth forms") << QStringLiteral("ＡＢ1") << QStringLiteral("ＡＢ1 ") << QStringLiteral("ＡＢ1 ");
        // The combining accent takes no cell, so 'cafés' takes five cells and gets one pad cell.
        QTest::newRow("combining marks take no cell") << QStringLiteral("cafe\u0301s") << QStringLiteral("cafe\u0301s ")
                                                      << memo;
        QTest::newRow("a combining mark at the cut stays with its letter")
            << QStringLiteral("abcdee\u0301x") << QStringLiteral("abcdee\u0301") << memo;
        // Only 30 of the combining marks follow the a. The a takes one cell and the marks none, so
        // five blanks fill the six cells.
        QTest::newRow("at most 30 combining marks in a row")
            << (QLatin1Char('a') + QString(40, QChar(0x0301)) + QLatin1Char('b'))
            << (QLatin1Char('a') + QString(30, QChar(0x0301)) + QStringLiteral("     ")) << memo;
        QTest::newRow("zero-width characters") << QStringLiteral("a\u200Bb\uFEFFc") << QStringLiteral("a\u200Bb\uFEFFc   ")
                                               << QStringLiteral("a\u200Bb\uFEFFc   ");
        QTest::newRow("emoji fits") << (QStringLiteral("abcd") + QString::fromUcs4(U"\U0001F600"))
                                    << (QStringLiteral("abcd") + QString::fromUcs4(U"\U0001F600")) << memo;
        // 'abcde😀' is seven code units. The cell ends after 'abcde' with a blank rather than half
        // of the emoji.
        QTest::newRow("emoji at the cut") << (QStringLiteral("abcde") + QString::fromUcs4(U"\U0001F600"))
                                          << QStringLiteral("abcde ") << memo;
        // '𠀀' is two code units and two cells; with 'ab' it takes 4 cells, and two blanks fill the
        // cell to 6.
        QTest::newRow("ideograph beyond the first plane")
            << (QString::fromUcs4(U"\U00020000") + QStringLiteral("ab"))
            << (QString::fromUcs4(U"\U00020000") + QStringLiteral("ab  "))
            << (QString::fromUcs4(U"\U00020000") + QStringLiteral("ab  "));
    }

    void nonAsciiTextIsCutByDisplayCells()
    {
        QFETCH(QString, value);
        QFETCH(QString, cell);
        QFETCH(QString, memoCell);
        const auto wide = column(field(QStringLiteral("Name"), DataType::WideString, 6), {value});
        QCOMPARE(firstCell(*wide), cell);
        // A memo below the text limit (counted in UTF-16 code units) is cut by cells at that limit.
        const auto memo = column(field(QStringLiteral("Memo"), DataType::Memo), {value});
        // DisplayLimits{6, 255} sets the text limit to 6, so the memo column is 6 cells wide.
        TResultSetToTextRenderEngine engine(DisplayLimits{6, 255});
        const QString line = engine.renderToString(*memo).split(QStringLiteral("\r\n")).at(2);
        QCOMPARE(line, memoCell + QLatin1Char(' '));
    }

    // Whatever the cells of a line hold, the columns after them start at the same cell on
    // every line, the header's too, and every line is as wide as the others.
    void columnsStayInLineWithWideAndCombiningCharacters_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("ASCII") << QStringLiteral("plain");
        QTest::newRow("CJK") << QStringLiteral("日本語のテキスト");
        QTest::newRow("emoji") << QString::fromUcs4(U"\U0001F600\U0001F680\U0001F9E1 ok");
        QTest::newRow("combining") << QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301");
        QTest::newRow("zero-width") << QStringLiteral("\u200B\u200Cab\u200D\uFEFFcd");
        QTest::newRow("mixed") << QString::fromUcs4(U"a漢\U0001F600e\u0301한");
    }

    void columnsStayInLineWithWideAndCombiningCharacters()
    {
        QFETCH(QString, value);
        TVirtualTable table;
        // The header '名前' takes four cells, and 7 is the first column's declared size.
        table.addField(field(QStringLiteral("名前"), DataType::WideString, 7));
        table.addField(field(QStringLiteral("Mark"), DataType::WideString, 2));
        table.addField(field(QStringLiteral("Note"), DataType::WideString, 5));
        table.open();
        table.appendRecord({value, QStringLiteral("|"), value});
        // The rows change which columns hold the wide text, so any misalignment would move the
        // '|'.
        table.appendRecord({QStringLiteral("x"), QStringLiteral("|"), value.right(3)});
        table.appendRecord({value.left(3), QStringLiteral("|"), QStringLiteral("x")});
        const QStringList lines = renderedLines(table);
        QCOMPARE(lines.size(), 5);
        const int mark = DisplayWidth::columnAtIndex(lines.at(0), lines.at(0).indexOf(QStringLiteral("Mark")));
        // The first column takes at least its 7 cells plus its blank, so Mark starts at cell 8 or
        // later.
        QVERIFY(mark >= 8);
        for (const QString& line : lines)
            QCOMPARE(DisplayWidth::ofText(line), DisplayWidth::ofText(lines.at(0)));
        // The '|' in each data line must start at the same cell as the header's Mark.
        // columnAtIndex turns the code-unit index into a cell, so wide characters count as two
        // cells.
        for (int line = 2; line < lines.size(); ++line)
            QCOMPARE(DisplayWidth::columnAtIndex(lines.at(line), lines.at(line).indexOf(QLatin1Char('|'))), mark);
    }

    void lineBreaksInsideAMemoBreakTheTextLine()
    {
        const auto table = column(field(QStringLiteral("Note"), DataType::Memo), {QStringLiteral("a\r\nb")});
        TResultSetToTextRenderEngine engine;
        const QString text = engine.renderToString(*table);
        // The CRLF inside the memo is written as it is and counts as two of the 255 code units the
        // cell is padded to. The line then ends with the blank and CRLF.
        QVERIFY(text.endsWith(QStringLiteral("\r\n") + QStringLiteral("a\r\nb").leftJustified(255)
                              + QStringLiteral(" \r\n")));
    }

    void nullShowsInEveryKind_data()
    {
        QTest::addColumn<FieldDef>("definition");
        QTest::newRow("integer") << field(QStringLiteral("I"), DataType::Integer);
        QTest::newRow("nvarchar") << field(QStringLiteral("N"), DataType::WideString, 10);
        QTest::newRow("varchar") << field(QStringLiteral("V"), DataType::String, 10);
        QTest::newRow("bit") << field(QStringLiteral("B"), DataType::Boolean);
        QTest::newRow("money") << field(QStringLiteral("M"), DataType::Currency, 0, 15);
        QTest::newRow("float") << field(QStringLiteral("F"), DataType::Float, 0, 15);
        QTest::newRow("datetime") << field(QStringLiteral("D"), DataType::DateTime);
        QTest::newRow("guid") << field(QStringLiteral("G"), DataType::Guid, 38);
        QTest::newRow("binary") << field(QStringLiteral("Bin"), DataType::Bytes, 4);
        QTest::newRow("image") << field(QStringLiteral("P"), DataType::Blob);
        QTest::newRow("ntext") << field(QStringLiteral("T"), DataType::Memo);
        QTest::newRow("numeric") << field(QStringLiteral("N"), DataType::FmtBcd, 0, 18);
    }

    void nullShowsInEveryKind()
    {
        QFETCH(FieldDef, definition);
        const auto table = column(definition, {QVariant()});
        // Padding is trimmed, so each kind, the narrow 4-cell bit column included, must show NULL
        // itself.
        QCOMPARE(firstCell(*table).trimmed(), QStringLiteral("NULL"));
    }

    void binaryLimitMakesAPlaceholderCutToTheNameWidth()
    {
        const auto table = column(field(QStringLiteral("Bin"), DataType::Bytes, 4), {QByteArray::fromHex("0AFF0010")});
        // A binary limit of 4 narrows the binary(4) column from 10 cells to 4.
        TResultSetToTextRenderEngine engine(DisplayLimits{255, 4});
        engine.renderToString(*table);
        QCOMPARE(engine.widths(), std::vector<int>{4});
        // The (BINARY) placeholder stands in for the hex and is cut to the 4 cells as '(BIN'.
        QCOMPARE(firstCell(*table, DisplayLimits{255, 4}), QStringLiteral("(BIN"));
    }

    // A huge text value sizes its undeclared column by its length; every line stays as
    // wide as the text display limit, the header and dash lines too.
    void hugeTextValueIsCutAtTheTextLimit()
    {
        const QString huge(1'000'000, QLatin1Char('x'));
        FieldDef text = field(QStringLiteral("Body"), DataType::WideString, int(huge.size()));
        // sizedByValues sizes the column by its longest value, here a million code units, which
        // the text limit of 100 then cuts.
        text.sizedByValues = true;
        const auto table = column(text, {huge, QStringLiteral("short")});
        const QStringList lines = renderedLines(*table, DisplayLimits{100, 255});
        // The header, the dashes and two rows make four lines, each 100 cells plus the closing
        // blank.
        QCOMPARE(lines.size(), 4);
        for (const QString& line : lines)
            QCOMPARE(line.size(), 101);
        QCOMPARE(lines.at(2), QString(100, QLatin1Char('x')) + QLatin1Char(' '));
    }

    // A text column is as long as its size in characters (without a declared size, its longest
    // value in code units); wide characters take more cells than that, and the column widens to
    // show them whole: as far as the text limit, or twice a declared size.
    void textColumnsFitTheirWidestValueInCells_data()
    {
        QTest::addColumn<bool>("sizedByValues");
        QTest::newRow("sized by its values") << true;
        QTest::newRow("declared size") << false;
    }

    void textColumnsFitTheirWidestValueInCells()
    {
        QFETCH(bool, sizedByValues);
        FieldDef text = field(QStringLiteral("Word"), DataType::WideString, 5);
        text.sizedByValues = sizedByValues;
        // '日本語の本' is five characters, within the size of 5, but it takes ten cells, so the column
        // widens to 10; the dashes show that width, and 'short' and NULL are padded to it.
        const auto table = column(text, {QStringLiteral("日本語の本"), QStringLiteral("short"), QVariant()});
        const QStringList lines = renderedLines(*table);
        QCOMPARE(lines, (QStringList{QStringLiteral("Word       "), QStringLiteral("---------- "),
                                     QStringLiteral("日本語の本 "), QStringLiteral("short      "),
                                     QStringLiteral("NULL       ")}));
        // With a text limit of 7, '日本語' takes 6 cells and 'の' would reach 8, so one blank pads the
        // cell to 7 before the closing blank.
        const QStringList limited = renderedLines(*table, DisplayLimits{7, 255});
        QCOMPARE(limited.at(2), QStringLiteral("日本語  "));
    }

    // The engine does not hold values to their declared size: a longer one is cut at the cells
    // the declared size can take.
    void declaredTextColumnsStopAtTwiceTheirSize()
    {
        const auto table = column(field(QStringLiteral("W"), DataType::WideString, 3), {QStringLiteral("日本語の本")});
        // A size of 3 allows 6 cells: '日本語' fills them, and 'の本' is cut.
        QCOMPARE(renderedLines(*table).at(2), QStringLiteral("日本語 "));
    }

    void memoLimitIsExclusive_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("shown");
        // The memo limit excludes its own value: 254 'é' are shown and 255 become (MEMO). Each 'é'
        // is one code unit and one cell.
        QTest::newRow("254 characters") << 254 << true;
        QTest::newRow("255 characters") << 255 << false;
    }

    void memoLimitIsExclusive()
    {
        QFETCH(int, length);
        QFETCH(bool, shown);
        const QString text(length, QChar(0x00E9));
        const auto table = column(field(QStringLiteral("Notes"), DataType::Memo), {text});
        const QString cell = firstCell(*table).trimmed();
        QCOMPARE(cell, shown ? text : QStringLiteral("(MEMO)"));
    }

    void unhandledTypesAreLeftOut()
    {
        TVirtualTable table;
        table.addField(field(QStringLiteral("Id"), DataType::Integer));
        table.addField(field(QStringLiteral("Day"), DataType::Date));
        table.addField(field(QStringLiteral("Name"), DataType::WideString, 5));
        table.open();
        table.appendRecord({7, QDateTime(QDate(2020, 1, 2), QTime(0, 0), Qt::UTC), QStringLiteral("x")});
        const QStringList lines = renderedLines(table);
        // The Date field Day gets no column and its value is skipped, so Id and Name sit next to
        // each other.
        QCOMPARE(lines, (QStringList{QStringLiteral("Id          Name  "), QStringLiteral("----------- ----- "),
                                     QStringLiteral("7           x     ")}));
    }

    void emptyResultSetGivesHeaderAndDashes()
    {
        TVirtualTable table;
        table.addField(field(QStringLiteral("Id"), DataType::Integer));
        table.addField(field(QStringLiteral("Flag"), DataType::Boolean));
        table.open();
        TResultSetToTextRenderEngine engine;
        // With no records, only the header and the dashes are written, each with its closing blank
        // and CRLF.
        QCOMPARE(engine.renderToString(table), QStringLiteral("Id          Flag \r\n----------- ---- \r\n"));
    }

    void everyLineEndsWithABlankAndChunksEndAtLineEnds()
    {
        TVirtualTable table;
        table.addField(field(QStringLiteral("Id"), DataType::Integer));
        table.addField(field(QStringLiteral("Text"), DataType::WideString, 200));
        table.open();
        for (int row = 0; row < 2000; ++row)
            table.appendRecord({row, QString(row % 200, QLatin1Char('x'))});
        TResultSetToTextRenderEngine engine;
        QStringList chunks;
        // render delivers its output through the callback in chunks. Each chunk ends at a line
        // end, so no line is split between two chunks.
        engine.render(table, [&chunks](QStringView chunk) { chunks.append(chunk.toString()); });
        QVERIFY(chunks.size() > 1);
        for (const QString& chunk : chunks)
            QVERIFY(chunk.endsWith(QStringLiteral(" \r\n")));
        const QStringList lines = chunks.join(QString()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // 2000 records plus the header and the dashes make 2002 lines.
        QCOMPARE(lines.size(), 2002);
        for (const QString& line : lines) {
            // Every line is padded to the full width, whatever the length of its text: 11 cells
            // for Id and 200 for Text, each followed by a blank.
            QCOMPARE(line.size(), 11 + 1 + 200 + 1);
            QVERIFY(line.endsWith(QLatin1Char(' ')));
        }
    }
};

TESSALY_TEST_MAIN(TestTextRenderer)
#include "tst_textrenderer.moc"
