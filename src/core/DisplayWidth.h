#pragma once

#include <QStringView>

// How many cells of a fixed-pitch text a character takes, as terminals count
// them: 2 for East Asian wide and fullwidth characters (CJK, Hangul syllables,
// fullwidth forms, most emoji), 0 for combining marks (general categories Mn
// and Me) and invisible format characters (zero-width space and joiners,
// direction marks, the byte order mark), 1 for everything else, control
// characters included (a view shows them as a blank). A surrogate pair is one
// character; a lone surrogate takes one cell.
//
// Columns below are cells from the start of a text; a boundary is a code unit
// index between two characters.
class DisplayWidth
{
public:
    static int ofCodePoint(char32_t codePoint)
    {
        return codePoint < firstNotNarrow ? 1 : ofOtherCodePoint(codePoint);
    }
    static int ofText(QStringView text);

    // The boundary at column: after the characters that end at or before it
    // (zero-width characters that follow them included, except at column 0),
    // so a column inside a wide character gives the boundary before it.
    // Past the text's width: the text's size.
    static qsizetype indexAtColumn(QStringView text, int column);
    // The column where the character at index starts (the width of the text before it).
    static int columnAtIndex(QStringView text, qsizetype index) { return ofText(text.first(index)); }
    // The column of the character boundary nearest to a place given in cells
    // (a fraction of a cell between two columns), for a click on a text.
    static int nearestBoundary(QStringView text, qreal cells);
    // The column of the next (previous) character boundary after (before)
    // column, a character with its zero-width followers taken as one; past the
    // text's width, the next (previous) column.
    static int nextBoundary(QStringView text, int column);
    static int previousBoundary(QStringView text, int column);

    // The code point at index and the code units it takes (2 for a surrogate pair).
    static char32_t codePointAt(QStringView text, qsizetype index, qsizetype* length);

private:
    // Below U+0300 (the first combining mark) every character takes one cell.
    static constexpr char32_t firstNotNarrow = 0x300;
    static int ofOtherCodePoint(char32_t codePoint);
    template <typename Visit>
    static qsizetype walk(QStringView text, Visit visit);
};
