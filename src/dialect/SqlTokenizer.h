#pragma once

#include <QByteArray>

#include <array>
#include <vector>

namespace dal {

// Splits SQL text (UTF-8) into tokens the way SQLite reads it, enough for the
// layer's rewrites: blanks, comments, string literals, quoted identifiers,
// words, @@variables, numbers and single punctuation characters.
class SqlTokenizer
{
public:
    enum class Kind { Blank, Comment, String, QuotedName, Word, Variable, Number, Punct };

    struct Token
    {
        Kind kind;
        int start; // byte offset
        int end;   // byte offset past the token
        // A string, quoted name or block comment that the text ends before it is closed.
        bool unterminated = false;
    };

    // The token starting at offset (offset < text.size()).
    static Token next(const QByteArray& text, int offset);

    static std::vector<Token> tokenize(const QByteArray& text);
    // Whether the byte can be part of a word (letters, digits, _, $, any byte of a multi-byte character).
    static bool isWordByte(char c) { return wordBytes[static_cast<unsigned char>(c)]; }
    // Whether the length bytes at bytes spell word, a lower-case ASCII word, in any letter case.
    static bool spells(const char* bytes, qsizetype length, const char* word)
    {
        for (qsizetype i = 0; i < length; ++i) {
            const char c = bytes[i];
            if (word[i] == '\0' || (c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c) != word[i])
                return false;
        }
        return word[length] == '\0';
    }
    // End of the string literal that starts at offset (a quote), found with
    // memchr; offset itself when the text ends before the literal is closed.
    static int closedStringEnd(const QByteArray& text, int offset);
    // Offset of the first byte at or after offset that is not blank or comment.
    static int skipBlanksAndComments(const QByteArray& text, int offset);
    static constexpr std::array<bool, 256> wordBytes = [] {
        std::array<bool, 256> table{};
        for (int c = 0; c < 256; ++c)
            table[std::size_t(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
                || c == '$' || c >= 0x80;
        return table;
    }();

    // The name a word or quoted identifier stands for: quotes removed, doubled quotes undone.
    static QByteArray unquote(const QByteArray& text, const Token& token);
};

} // namespace dal
