/*
 * Chooses, once per column and search text, the cheapest test that can decide a match, then
 * applies it to each record through matches(). testFor rejects columns whose text form cannot
 * contain the search text and compares whole integers and floats by value. Every other case
 * formats the cell into a reused buffer and compares the text. The constructor prepares the parsed
 * number, the Latin-1 bytes and the case sensitivity the tests share, so matches() parses nothing
 * per record.
 */
#include "resultsets/CellMatcher.h"

#include "table/TVirtualTable.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace {

// Whether the text can be part of a text form made of these characters only; in a number's
// form a sign stands first or after an exponent.
bool couldBeWithin(const QString& text, QStringView characters, bool number)
{
    // With number false a sign may stand anywhere. With number true, "-5" and "1e-5" pass the sign
    // rule, but "5-" fails.
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar character = text.at(index);
        if (!characters.contains(character))
            return false;
        const bool sign = character == QLatin1Char('-') || character == QLatin1Char('+');
        if (number && sign && index > 0 && text.at(index - 1).toUpper() != QLatin1Char('E'))
            return false;
    }
    return true;
}

bool hasLetter(const QString& text)
{
    for (QChar character : text) {
        if (character.isLetter())
            return true;
    }
    return false;
}

// A float field of this precision shows 7 significant digits, any other 15.
constexpr int singlePrecision = 7;

constexpr QStringView integerCharacters = u"-0123456789";
constexpr QStringView currencyCharacters = u"-.0123456789";
constexpr QStringView floatCharacters = u"-+.0123456789EeINFAinfa";
constexpr QStringView dateTimeCharacters = u"-:. 0123456789";

} // namespace

// A text without letters is compared case-sensitively, since letter case cannot matter for it.
CellMatcher::CellMatcher(const dal::TVirtualTable& table, int field, const QString& text, bool matchCase,
                         bool wholeWord)
    : m_table(table),
      m_field(field),
      m_text(text),
      m_latin1(text.toLatin1()),
      m_sensitivity(matchCase || !hasLetter(text) ? Qt::CaseSensitive : Qt::CaseInsensitive),
      m_wholeWord(wholeWord),
      m_test(testFor(table, field, text, matchCase, wholeWord))
{
    // Only the equality tests need a parsed value; testFor has already checked that the text
    // parses.
    if (m_test == Test::IntegerEquals)
        m_integer = text.toLongLong();
    else if (m_test == Test::FloatEquals)
        m_float = text.toDouble();
    // Fields that show 7 significant digits get the looser relative tolerance, since their text
    // rounds away more of the value.
    m_tolerance = table.fieldDef(field).precision == singlePrecision ? 1e-6 : 1e-13;
}

CellMatcher::Test CellMatcher::testFor(const dal::TVirtualTable& table, int field, const QString& text,
                                       bool matchCase, bool wholeWord)
{
    const dal::FieldDef& definition = table.fieldDef(field);
    if (definition.isIntegerField() || definition.isLargeIntField()) {
        if (!couldBeWithin(text, integerCharacters, true))
            return Test::Never;
        if (!wholeWord)
            return Test::IntegerText;
        bool valid = false;
        const qint64 value = text.toLongLong(&valid);
        // The round trip rejects texts that parse but print differently: "007" parses to 7 and
        // prints "7", so no cell's whole text can equal it, and the result is Never.
        return valid && QString::number(value) == text ? Test::IntegerEquals : Test::Never;
    }
    // A currency's text always has four decimals, a date-time's a date.
    if (definition.dataType == dal::DataType::Currency) {
        // A whole-word currency text must contain a point, because the cell's text always shows
        // decimals.
        const bool possible = couldBeWithin(text, currencyCharacters, true)
                              && (!wholeWord || text.contains(QLatin1Char('.')));
        return possible ? Test::Text : Test::Never;
    }
    if (definition.isFloatField()) {
        const QString compared = matchCase ? text : text.toUpper();
        if (!couldBeWithin(compared, floatCharacters, true))
            return Test::Never;
        bool valid = false;
        const double value = text.toDouble(&valid);
        // Only a whole-word search with a finite number compares by value; partial searches, and
        // texts that do not parse to a finite number, fall back to text.
        return wholeWord && valid && std::isfinite(value) ? Test::FloatEquals : Test::Text;
    }
    if (definition.isDateTimeField()) {
        // Date-time texts skip the sign rule, since '-' separates date parts. A whole cell always
        // holds a date, so a whole-word text needs a '-'.
        const bool possible = couldBeWithin(text, dateTimeCharacters, false)
                              && (!wholeWord || text.contains(QLatin1Char('-')));
        return possible ? Test::Text : Test::Never;
    }
    return Test::Text;
}

bool CellMatcher::matches(int record)
{
    switch (m_test) {
    case Test::Never:
        return false;
    case Test::IntegerEquals:
        return !m_table.isNull(record, m_field) && m_table.asInteger(record, m_field) == m_integer;
    case Test::IntegerText: {
        if (m_table.isNull(record, m_field))
            return false;
        // 24 bytes hold any qint64 in decimal (at most 19 digits and a sign). find works on the
        // Latin-1 bytes because the search text holds only ASCII digits and '-'.
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, m_table.asInteger(record, m_field)).ptr;
        return std::string_view(buffer, std::size_t(end - buffer)).find(m_latin1.constData()) != std::string_view::npos;
    }
    case Test::FloatEquals: {
        // Values whose significant digits show as the text lie within a few units of the last
        // digit of it; only those are formatted.
        if (m_table.isNull(record, m_field))
            return false;
        const double value = m_table.asFloat(record, m_field);
        // For example, with m_float 1.5 and the 1e-13 tolerance, values within 1.5e-13 pass. The
        // 1e-300 term keeps two values at zero from facing a tolerance of exactly zero.
        const double tolerance = std::max(std::abs(m_float), std::abs(value)) * m_tolerance + 1e-300;
        // The text test still runs, so the value check only spares formatting for cells that could
        // never show the text.
        return std::abs(value - m_float) <= tolerance && textMatches(record);
    }
    case Test::Text:
        return textMatches(record);
    }
    return false;
}

bool CellMatcher::textMatches(int record)
{
    m_cell.resize(0);
    m_table.appendDisplayText(record, m_field, m_cell);
    // An empty cell text never matches, whatever the search text.
    if (m_cell.isEmpty())
        return false;
    if (m_wholeWord)
        return m_cell.compare(m_text, m_sensitivity) == 0;
    return m_cell.contains(m_text, m_sensitivity);
}
