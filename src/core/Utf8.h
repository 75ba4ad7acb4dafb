#pragma once

// The program's one UTF-8 codec: the length of a sequence from its lead byte, the code point of
// a sequence and the bytes of a code point. The strict reading of script files (UnicodeText)
// checks a sequence's bytes before it takes its code point; the text renderer (TextLineWriter)
// reads stored values, which are UTF-8 already, without checks. The functions are inline: the
// renderer runs them for every character of millions of cells.
namespace Utf8 {

// The bytes of the sequence that `lead` starts: 1 for ASCII, 2 to 4 for C0..F7, and 0 for a
// byte that starts no sequence (a continuation byte, F8..FF).
constexpr int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

constexpr bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The smallest code point a sequence of `length` bytes may hold: a smaller one is overlong.
constexpr char32_t smallestOfLength(int length)
{
    return length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
}

// The code point of the `length` bytes at `sequence`, `length` as its lead byte gives it (1 for
// a byte read on its own). The marker bits of the continuation bytes are dropped unchecked.
constexpr char32_t decode(const unsigned char* sequence, int length)
{
    switch (length) {
    case 1:
        return sequence[0];
    case 2:
        return char32_t(sequence[0] & 0x1F) << 6 | char32_t(sequence[1] & 0x3F);
    case 3:
        return char32_t(sequence[0] & 0x0F) << 12 | char32_t(sequence[1] & 0x3F) << 6 | char32_t(sequence[2] & 0x3F);
    default:
        return char32_t(sequence[0] & 0x07) << 18 | char32_t(sequence[1] & 0x3F) << 12
             | char32_t(sequence[2] & 0x3F) << 6 | char32_t(sequence[3] & 0x3F);
    }
}

// Writes the bytes of a code point (U+10FFFF at most) at `out`, which has room for four, and
// returns the position after them. A surrogate code point is written as any other.
inline char* encode(char32_t codePoint, char* out)
{
    if (codePoint < 0x80) {
        *out++ = char(codePoint);
    } else if (codePoint < 0x800) {
        *out++ = char(0xC0 | (codePoint >> 6));
        *out++ = char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        *out++ = char(0xE0 | (codePoint >> 12));
        *out++ = char(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = char(0x80 | (codePoint & 0x3F));
    } else {
        *out++ = char(0xF0 | (codePoint >> 18));
        *out++ = char(0x80 | ((codePoint >> 12) & 0x3F));
        *out++ = char(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = char(0x80 | (codePoint & 0x3F));
    }
    return out;
}

} // namespace Utf8
