/*
 * Splits SQL text into tokens that cover every byte in order: tokenize calls next at the end of
 * the previous token until the text runs out. next classifies one token by its first one or two
 * bytes: a run of blanks, a comment, a quoted run, an @@variable, a number, an x'...' literal or a
 * word. It also marks unclosed quotes and block comments. Every token is at least one byte long,
 * so the loop always advances. The same helpers serve skipBlanksAndComments and closedStringEnd,
 * which work on raw offsets instead of tokens.
 */
#include "dialect/SqlTokenizer.h"

#include <cstring>

namespace dal {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// End of a quoted run that starts at start with quote character close; a doubled
// closing character stays inside. Unterminated runs end at the text's end, with closed false.
int quotedEnd(const QByteArray& text, int start, char close, bool& closed)
{
    closed = true;
    int i = start + 1;
    while (i < text.size()) {
        if (text[i] == close) {
            // A ']' is never doubled: the first one always ends a bracketed name.
            if (close != ']' && i + 1 < text.size() && text[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    closed = false;
    return int(text.size());
}

int commentEnd(const QByteArray& text, int start)
{
    // The caller has checked startsComment, so a '-' here means "--". That comment runs through
    // its newline, which is included.
    if (text[start + 1] == '-') {
        const int newline = int(text.indexOf('\n', start));
        return newline < 0 ? int(text.size()) : newline + 1;
    }
    const int close = int(text.indexOf("*/", start + 2));
    return close < 0 ? int(text.size()) : close + 2;
}

bool startsComment(const QByteArray& text, int i)
{
    return i + 1 < text.size()
        && ((text[i] == '-' && text[i + 1] == '-') || (text[i] == '/' && text[i + 1] == '*'));
}

} // namespace

SqlTokenizer::Token SqlTokenizer::next(const QByteArray& text, int i)
{
    const int size = int(text.size());
    const char c = text[i];
    int end = i + 1;
    Kind kind = Kind::Punct;
    bool unterminated = false;
    if (isBlank(c)) {
        while (end < size && isBlank(text[end]))
            ++end;
        kind = Kind::Blank;
    } else if (startsComment(text, i)) {
        end = commentEnd(text, i);
        kind = Kind::Comment;
        unterminated = text[i] == '/' && !(end >= i + 4 && text[end - 1] == '/' && text[end - 2] == '*');
    } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
        const char close = c == '[' ? ']' : c;
        bool closed = true;
        end = quotedEnd(text, i, close, closed);
        kind = c == '\'' ? Kind::String : Kind::QuotedName;
        unterminated = !closed;
    } else if (c == '@' && i + 1 < size && text[i + 1] == '@') {
        end = i + 2;
        while (end < size && isWordByte(text[end]))
            ++end;
        kind = Kind::Variable;
    } else if (isDigit(c) || (c == '.' && i + 1 < size && isDigit(text[i + 1]))) {
        // In a hex number an 'e' is a digit, so 0x1e+5 ends before the '+'.
        const bool hex = c == '0' && i + 1 < size && (text[i + 1] == 'x' || text[i + 1] == 'X');
        // 1e-5: the sign of an exponent belongs to the number.
        const auto exponentSign = [&](int at) {
            return !hex && (text[at] == '+' || text[at] == '-') && (text[at - 1] == 'e' || text[at - 1] == 'E')
                && at + 1 < size && isDigit(text[at + 1]);
        };
        // Word bytes and dots keep extending the token, so "1.5e-3" and also "12abc" are single
        // Number tokens.
        while (end < size && (isWordByte(text[end]) || text[end] == '.' || exponentSign(end)))
            ++end;
        kind = Kind::Number;
    } else if ((c == 'x' || c == 'X') && i + 1 < size && text[i + 1] == '\'') {
        bool closed = true;
        end = quotedEnd(text, i + 1, '\'', closed);
        kind = Kind::String;
        unterminated = !closed;
    } else if (isWordByte(c)) {
        while (end < size && isWordByte(text[end]))
            ++end;
        kind = Kind::Word;
    }
    // Any other byte, such as ',' or '<', is a one-byte Punct, so "<=" gives two tokens.
    return {kind, i, end, unterminated};
}

int SqlTokenizer::closedStringEnd(const QByteArray& text, int offset)
{
    const char* bytes = text.constData();
    const int size = int(text.size());
    int j = offset + 1;
    while (j < size) {
        // memchr jumps to each next quote. Example: for 'it''s' at offset 0, the doubled quote at
        // 3 and 4 is passed over and the result is 7.
        const auto* quote = static_cast<const char*>(std::memchr(bytes + j, '\'', std::size_t(size - j)));
        // With no closing quote the offset itself comes back, which callers read as failure.
        if (!quote)
            return offset;
        j = int(quote - bytes) + 1;
        if (j >= size || bytes[j] != '\'')
            return j;
        ++j;
    }
    return offset;
}

std::vector<SqlTokenizer::Token> SqlTokenizer::tokenize(const QByteArray& text)
{
    std::vector<Token> tokens;
    // next requires i < size, and every token ends past its start.
    for (int i = 0; i < text.size(); i = tokens.back().end)
        tokens.push_back(next(text, i));
    return tokens;
}

int SqlTokenizer::skipBlanksAndComments(const QByteArray& text, int offset)
{
    int i = offset;
    while (i < text.size()) {
        if (isBlank(text[i]))
            ++i;
        else if (startsComment(text, i))
            i = commentEnd(text, i);
        else
            break;
    }
    // The result is the text's size when only blanks and comments follow; an unclosed comment runs
    // to the end.
    return i;
}

QByteArray SqlTokenizer::unquote(const QByteArray& text, const Token& token)
{
    const QByteArray raw = text.mid(token.start, token.end - token.start);
    // Strings, words and other tokens come back as written, with any quotes kept.
    if (token.kind != Kind::QuotedName || raw.size() < 2)
        return raw;
    const char open = raw[0];
    const char close = open == '[' ? ']' : open;
    // The last byte is dropped only when it is the closing character, so an unterminated name
    // loses just its opening byte.
    QByteArray inner = raw.mid(1, raw.size() - (raw.endsWith(close) ? 2 : 1));
    // Doubled quotes collapse for " and ` only, to match quotedEnd, which never doubles ']'.
    if (open != '[')
        inner.replace(QByteArray(2, close), QByteArray(1, close));
    return inner;
}

} // namespace dal
