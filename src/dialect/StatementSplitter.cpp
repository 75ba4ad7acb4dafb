#include "dialect/StatementSplitter.h"

#include "dialect/SqlTokenizer.h"

#include <array>
#include <cstring>

namespace dal {

namespace {

using Token = SqlTokenizer::Token;
using Kind = SqlTokenizer::Kind;

bool wordIs(const QByteArray& text, const Token& token, const char* word)
{
    return token.kind == Kind::Word && SqlTokenizer::spells(text.constData() + token.start, token.end - token.start, word);
}

int lineBreaksIn(const QByteArray& text, int start, int end)
{
    const char* from = text.constData() + start;
    const std::size_t length = std::size_t(end - start);
    if (!std::memchr(from, '\n', length) && !std::memchr(from, '\r', length))
        return 0;
    int count = 0;
    for (int i = start; i < end; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++count;
    }
    return count;
}

// Whether the rest of the line after offset holds only blanks and an optional comment.
bool restOfLineIsEmpty(const QByteArray& text, int offset)
{
    int i = offset;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    return i >= text.size() || text[i] == '\n' || text[i] == '\r'
        || (i + 1 < text.size() && ((text[i] == '-' && text[i + 1] == '-') || (text[i] == '/' && text[i + 1] == '*')));
}

// A character that is a token of its own and means nothing to the splitting.
constexpr bool isPlainPunctuation(char c)
{
    switch (c) {
    case '(': case ')': case ',': case '.': case '=': case '<': case '>': case '+': case '*': case '%':
    case '|': case '&': case '~': case '!': case ':': case '?':
        return true;
    default:
        return false;
    }
}

// End of a token at i that means nothing to the splitting (a punctuation
// character, a number, or a word when words are of no interest); i when the
// token needs a closer look.
int plainTokenEnd(const QByteArray& text, int i, bool wordsArePlain)
{
    const char c = text[i];
    if (isPlainPunctuation(c))
        return i + 1;
    const bool digit = c >= '0' && c <= '9';
    const bool word = wordsArePlain && SqlTokenizer::isWordByte(c) && !digit
        && !((c == 'x' || c == 'X') && i + 1 < text.size() && text[i + 1] == '\'');
    if (!digit && !word)
        return i;
    int end = i + 1;
    while (end < text.size() && (SqlTokenizer::isWordByte(text[end]) || (digit && text[end] == '.')))
        ++end;
    return end;
}

// Bytes that, on a line that already holds tokens and where words mean nothing,
// cannot end, start or nest anything: word and number bytes, blanks within a
// line and the plain punctuation.
constexpr std::array<bool, 256> runBytes = [] {
    std::array<bool, 256> marks{};
    for (int b = 0; b < 256; ++b) {
        marks[std::size_t(b)] = SqlTokenizer::wordBytes[std::size_t(b)] || isPlainPunctuation(char(b)) || b == ' ' || b == '\t';
    }
    return marks;
}();

// End of the run of such bytes from i.
int plainRunEnd(const char* bytes, int i, int size)
{
    while (i < size && runBytes[static_cast<unsigned char>(bytes[i])])
        ++i;
    return i;
}

// Offset just past the line that holds offset.
int nextLineStart(const QByteArray& text, int offset)
{
    for (int i = offset; i < text.size(); ++i) {
        if (text[i] == '\n')
            return i + 1;
        if (text[i] == '\r')
            return i + 1 < text.size() && text[i + 1] == '\n' ? i + 2 : i + 1;
    }
    return int(text.size());
}

// Follows one statement's tokens: its first words, and the BEGIN ... END
// nesting of a CREATE TRIGGER body, inside which ";" does not end it.
class StatementState
{
public:
    void reset()
    {
        m_words = 0;
        m_create = false;
        m_trigger = false;
        m_depth = 0;
    }
    void see(const QByteArray& text, const Token& token)
    {
        if (m_words < 4 && token.kind == Kind::Word) {
            ++m_words;
            if (m_words == 1)
                m_create = wordIs(text, token, "create");
            else if (m_create && wordIs(text, token, "trigger"))
                m_trigger = true;
        }
        if (!m_trigger || token.kind != Kind::Word)
            return;
        if (wordIs(text, token, "begin") || (m_depth > 0 && wordIs(text, token, "case")))
            ++m_depth;
        else if (m_depth > 0 && wordIs(text, token, "end"))
            --m_depth;
    }
    bool semicolonEnds() const { return m_depth == 0; }
    // Whether words still matter: the first word, the next ones after CREATE,
    // and every word of a trigger.
    bool wantsWords() const { return m_words == 0 || (m_create && m_words < 4) || m_trigger; }

private:
    int m_words = 0;
    bool m_create = false;
    bool m_trigger = false;
    int m_depth = 0;
};

} // namespace

StatementSplitter::StatementSplitter(const QByteArray& text)
    : m_text(text)
{
}

std::vector<StatementSplitter::Statement> StatementSplitter::split(const QByteArray& text)
{
    std::vector<Statement> statements;
    StatementSplitter splitter(text);
    for (Statement statement; splitter.next(statement);)
        statements.push_back(statement);
    return statements;
}

bool StatementSplitter::next(Statement& statement)
{
    const QByteArray& text = m_text;
    Statement current;
    current.start = -1;
    StatementState state;
    state.reset();
    int& line = m_line;
    bool& lineHasTokens = m_lineHasTokens;
    int& i = m_offset;
    // Ends the piece before end; true when it is a statement, which is then given out.
    const auto finish = [&](int end) {
        if (current.start < 0) {
            state.reset();
            return false;
        }
        current.end = end;
        statement = current;
        return true;
    };
    while (i < text.size()) {
        if (lineHasTokens && current.start >= 0 && !state.wantsWords()) {
            i = plainRunEnd(text.constData(), i, int(text.size()));
            if (i >= text.size())
                break;
        }
        const char c = text[i];
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        if (c == '\n' || c == '\r') {
            if (c == '\n' || i + 1 >= text.size() || text[i + 1] != '\n')
                ++line;
            lineHasTokens = false;
            ++i;
            continue;
        }
        if (c == '\'') {
            const int end = SqlTokenizer::closedStringEnd(text, i);
            if (end > i) {
                if (current.start < 0) {
                    current.start = i;
                    current.line = line;
                }
                line += lineBreaksIn(text, i, end);
                lineHasTokens = true;
                i = end;
                continue;
            }
        }
        const int plainEnd = plainTokenEnd(text, i, lineHasTokens && !state.wantsWords());
        if (plainEnd > i) {
            if (current.start < 0) {
                current.start = i;
                current.line = line;
            }
            lineHasTokens = true;
            i = plainEnd;
            continue;
        }
        const Token token = SqlTokenizer::next(text, i);
        const int breaks = (token.kind == Kind::Blank || token.kind == Kind::Comment || token.kind == Kind::String
                            || token.kind == Kind::QuotedName)
            ? lineBreaksIn(text, token.start, token.end)
            : 0;
        if (token.kind == Kind::Blank || token.kind == Kind::Comment) {
            if (token.unterminated && current.unterminatedAt < 0) {
                current.unterminatedAt = token.start;
                current.unterminatedLine = line;
                if (current.start < 0) {
                    current.start = token.start;
                    current.line = line;
                }
            }
        } else if (!lineHasTokens && wordIs(text, token, "go") && restOfLineIsEmpty(text, token.end)) {
            const int next = nextLineStart(text, token.end);
            line += lineBreaksIn(text, token.start, next);
            i = next;
            if (finish(token.start))
                return true;
            continue;
        } else if (token.kind == Kind::Punct && text[token.start] == ';' && state.semicolonEnds()) {
            i = token.end;
            lineHasTokens = true;
            if (finish(token.start))
                return true;
            continue;
        } else {
            if (current.start < 0) {
                current.start = token.start;
                current.line = line;
            }
            if (token.unterminated && current.unterminatedAt < 0) {
                current.unterminatedAt = token.start;
                current.unterminatedLine = line;
            }
            state.see(text, token);
        }
        if (breaks > 0)
            lineHasTokens = false;
        if (token.kind != Kind::Blank && token.kind != Kind::Comment)
            lineHasTokens = true;
        line += breaks;
        i = token.end;
    }
    return finish(int(text.size()));
}

} // namespace dal
