#pragma once

namespace dal {

// The words and bytes that a rewrite of the dialect (CommandText) can start at. A
// statement without any of them needs no rewrite: the quick looks over a statement
// (CommandText, PlainInsert) skip the translation for it.
class RewriteWords
{
public:
    // Whether the word of length bytes at word is one that a rewrite starts at (a
    // conservative check that lets most statements skip the rewriter).
    static bool startsRewrite(const char* word, int length);
    // Whether a quick look over a statement must stop at the byte: an operator, '@', '0'
    // (of 0x), a quote, or a letter that a rewrite word or N'...' starts with.
    static bool isNotable(char byte);
};

} // namespace dal
