/*
 * Decides, in one left-to-right pass over the raw bytes and without tokenizing, whether a
 * statement is an INSERT ... VALUES holding only plain literals. read drives one Reader through
 * the keywords, the table name, an optional column list and the rows. Each Reader call skips
 * blanks first and moves its offset past what it matched. literal also appends each literal's kind
 * and offsets to the caller's vector. The first read that fails ends the whole attempt, and read
 * then returns no shape and drops the literals gathered so far.
 */
#include "dialect/PlainInsert.h"

#include "dialect/RewriteWords.h"
#include "dialect/SqlTokenizer.h"

#include <cstring>
#include <string_view>

namespace dal {

namespace {

bool isBlank(char c)
{
    // Form feed and vertical tab are not blanks here, unlike in SqlTokenizer.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether digits (no sign) stand for a value of at most 2^63 - 1, which SQLite
// reads as an integer; a bigger one it reads as a real.
bool fitsInteger(std::string_view digits)
{
    // Leading zeros are dropped, but one digit is always kept, so "000" is compared as "0".
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    constexpr std::string_view largest = "9223372036854775807";
    // Fewer digits always fit, and the same number of digits compares bytewise. Example:
    // "9223372036854775808" has 19 digits and sorts above the largest value, so it becomes a Real.
    return digits.size() < largest.size() || (digits.size() == largest.size() && digits <= largest);
}

// Reads the statement front to back; every read either moves past what it
// read and returns true, or returns false (the statement is not plain).
class Reader
{
public:
    Reader(const QByteArray& text, std::vector<InsertLiteral>& literals)
        : m_text(text)
        , m_bytes(text.constData())
        , m_size(int(text.size()))
        , m_literals(literals)
    {
    }

    int offset() const { return m_at; }
    bool atEnd()
    {
        // Trailing blanks are skipped first, so a statement ending in " \n" still ends cleanly.
        skipBlanks();
        return m_at == m_size;
    }
    bool punct(char c)
    {
        skipBlanks();
        if (m_at == m_size || m_bytes[m_at] != c)
            return false;
        ++m_at;
        return true;
    }
    bool keyword(const char* word)
    {
        skipBlanks();
        // The whole run of word bytes is handed to spells, so a longer word such as "intox" is not
        // read as "into" followed by more text.
        const int end = wordEnd(m_at);
        if (!SqlTokenizer::spells(m_bytes + m_at, end - m_at, word))
            return false;
        m_at = end;
        return true;
    }
    // A name; [start, end) are the bytes it stands for.
    bool name(int& start, int& end)
    {
        skipBlanks();
        if (m_at == m_size)
            return false;
        const char open = m_bytes[m_at];
        if (open == '[' || open == '"')
            return quotedName(open == '[' ? ']' : '"', start, end);
        // A bare name cannot start with a digit.
        if (isDigit(open) || !SqlTokenizer::isWordByte(open))
            return false;
        start = m_at;
        end = wordEnd(m_at);
        m_at = end;
        // A bare word that a rewrite starts at, such as top or cast, rejects the statement even as
        // a name.
        return !RewriteWords::startsRewrite(m_bytes + start, end - start);
    }
    bool literal()
    {
        using Kind = InsertLiteral::Kind;
        skipBlanks();
        if (m_at == m_size)
            return false;
        const int start = m_at;
        const char c = m_bytes[m_at];
        if (c == '\'') {
            const int end = SqlTokenizer::closedStringEnd(m_text, m_at);
            // closedStringEnd returns its own offset when no closing quote follows, so an unclosed
            // string fails.
            if (end == m_at)
                return false;
            m_at = end;
            m_literals.push_back({Kind::Text, start, end});
            return true;
        }
        if (isDigit(c)) {
            bool fraction = false;
            if (!number(fraction))
                return false;
            // A number with a dot is always Real, even "12.0"; digits without one are Integer only
            // while fitsInteger holds.
            const bool integer = !fraction && fitsInteger(std::string_view(m_bytes + start, std::size_t(m_at - start)));
            m_literals.push_back({integer ? Kind::Integer : Kind::Real, start, m_at});
            return true;
        }
        // A sign, N'...', a leading '.', or a name reaches this point and fails; NULL is the last
        // form tried.
        if (!keyword("null"))
            return false;
        m_literals.push_back({Kind::Null, start, m_at});
        return true;
    }

private:
    void skipBlanks()
    {
        while (m_at < m_size && isBlank(m_bytes[m_at]))
            ++m_at;
    }
    int wordEnd(int from) const
    {
        int end = from;
        while (end < m_size && SqlTokenizer::isWordByte(m_bytes[end]))
            ++end;
        return end;
    }
    // Digits with an optional fraction, then a blank or punctuation: 0x..., 1e5
    // and the like are not plain.
    bool number(bool& fraction)
    {
        while (m_at < m_size && isDigit(m_bytes[m_at]))
            ++m_at;
        // Only a '.' directly after the digits starts a fraction, and the fraction's digits may be
        // none, as in "5.".
        fraction = m_at < m_size && m_bytes[m_at] == '.';
        if (fraction) {
            ++m_at;
            while (m_at < m_size && isDigit(m_bytes[m_at]))
                ++m_at;
        }
        // The number must stop at a non-word byte. In 1e5 or 0x1F the 'e' or 'x' is a word byte
        // right after the digits, so the read fails.
        return m_at == m_size || !SqlTokenizer::isWordByte(m_bytes[m_at]);
    }
    // Words and spaces between the quotes, none of them a word a rewrite starts at.
    bool quotedName(char close, int& start, int& end)
    {
        start = m_at + 1;
        int i = start;
        // The first closing byte ends the name; a doubled closing quote is not read as an escape.
        while (i < m_size && m_bytes[i] != close) {
            if (m_bytes[i] == ' ') {
                ++i;
                continue;
            }
            const int wordStart = i;
            i = wordEnd(i);
            // A byte that is neither a space nor a word byte makes wordEnd return at once, so
            // punctuation or a tab inside the quotes rejects the name.
            if (i == wordStart || RewriteWords::startsRewrite(m_bytes + wordStart, i - wordStart))
                return false;
        }
        // An unclosed name or an empty one such as [] fails.
        if (i == m_size || i == start)
            return false;
        end = i;
        m_at = i + 1;
        return true;
    }

    const QByteArray& m_text;
    const char* m_bytes;
    int m_size;
    std::vector<InsertLiteral>& m_literals;
    int m_at = 0;
};

bool readColumnList(Reader& reader)
{
    int start = 0;
    int end = 0;
    do {
        if (!reader.name(start, end))
            return false;
    } while (reader.punct(','));
    // The caller has already read the opening "(".
    return reader.punct(')');
}

// The rows after VALUES; count is how many.
bool readRows(Reader& reader, int& count)
{
    do {
        if (!reader.punct('('))
            return false;
        do {
            if (!reader.literal())
                return false;
        } while (reader.punct(','));
        if (!reader.punct(')'))
            return false;
        // Rows are counted, but their lengths are not compared with each other or with the column
        // list.
        ++count;
    } while (reader.punct(','));
    // Any text after the last row's ")" other than blanks rejects the statement.
    return reader.atEnd();
}

} // namespace

std::optional<PlainInsert::Shape> PlainInsert::read(const QByteArray& text)
{
    // A text holding a NUL byte is never taken as plain.
    if (std::memchr(text.constData(), '\0', std::size_t(text.size())))
        return std::nullopt;
    std::vector<InsertLiteral> literals;
    Reader reader(text, literals);
    int tableStart = 0;
    int tableEnd = 0;
    if (!reader.keyword("insert") || !reader.keyword("into") || !reader.name(tableStart, tableEnd))
        return std::nullopt;
    // afterTable is taken before any column list is read, so it points just past the name or its
    // closing quote or bracket.
    const int afterTable = reader.offset();
    int columnListStart = -1;
    int columnListEnd = -1;
    if (reader.punct('(')) {
        // punct has already moved past "(", so the offset minus one is the "(" itself; the same
        // holds for ")" below.
        columnListStart = reader.offset() - 1;
        if (!readColumnList(reader))
            return std::nullopt;
        columnListEnd = reader.offset() - 1;
    }
    int rows = 0;
    if (!reader.keyword("values") || !readRows(reader, rows))
        return std::nullopt;
    // The table is the name without its quotes: [Order Lines] gives Order Lines.
    return Shape{QString::fromUtf8(text.constData() + tableStart, tableEnd - tableStart), afterTable, columnListStart,
                 columnListEnd, rows, std::move(literals)};
}

} // namespace dal
