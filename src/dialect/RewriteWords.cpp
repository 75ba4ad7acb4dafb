/*
 * Two quick byte-level checks. The first is a 256-entry lookup table, built at compile time, that
 * marks the bytes a quick scan must stop at. The second is startsRewrite, which matches one word
 * against a fixed list of rewrite words.
 */
#include "dialect/RewriteWords.h"

#include "dialect/SqlTokenizer.h"

#include <algorithm>
#include <array>

namespace dal {

namespace {

constexpr std::array<bool, 256> notableBytes = [] {
    std::array<bool, 256> table{};
    for (const char c : {'+', '-', '*', '/', '%', '=', '<', '>', '@', '0', '\''})
        table[static_cast<unsigned char>(c)] = true;
    // Each listed letter is marked in both lower and upper case.
    for (const char c : {'a', 'c', 'd', 'l', 'n', 'o', 't', 'u'}) {
        table[static_cast<unsigned char>(c)] = true;
        table[static_cast<unsigned char>(c - 'a' + 'A')] = true;
    }
    return table;
}();

} // namespace

bool RewriteWords::isNotable(char byte)
{
    return notableBytes[static_cast<unsigned char>(byte)];
}

bool RewriteWords::startsRewrite(const char* word, int length)
{
    static constexpr std::array words = {"dateadd", "datediff", "datepart", "datename", "convert", "top", "create",
                                         "cast", "upper", "lower", "like", "avg", "offset", "apply", "alter"};
    // The listed words are 3 to 8 bytes long, so a word of any other length, or one whose first
    // byte is not notable, is refused without a comparison.
    if (length < 3 || length > 8 || !isNotable(word[0]))
        return false;
    // Setting bit 0x20 turns an ASCII upper-case letter into lower case ('T' becomes 't'). Only
    // candidates starting with that letter are then passed to spells.
    const char first = char(word[0] | ('a' - 'A'));
    return std::any_of(words.begin(), words.end(), [&](const char* candidate) {
        return candidate[0] == first && SqlTokenizer::spells(word, length, candidate);
    });
}

} // namespace dal
