#include "core/DisplayWidth.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace {

struct Range
{
    char32_t first;
    char32_t last;
};

// East Asian Wide (W) and Fullwidth (F) characters, in order, as wcwidth
// implementations list them: the CJK and Hangul blocks, fullwidth forms, the
// emoji shown in colour by default and the CJK ideograph planes.
constexpr std::array wideRanges{
    Range{0x1100, 0x115F},   Range{0x231A, 0x231B},   Range{0x2329, 0x232A},   Range{0x23E9, 0x23EC},
    Range{0x23F0, 0x23F0},   Range{0x23F3, 0x23F3},   Range{0x25FD, 0x25FE},   Range{0x2614, 0x2615},
    Range{0x2648, 0x2653},   Range{0x267F, 0x267F},   Range{0x2693, 0x2693},   Range{0x26A1, 0x26A1},
    Range{0x26AA, 0x26AB},   Range{0x26BD, 0x26BE},   Range{0x26C4, 0x26C5},   Range{0x26CE, 0x26CE},
    Range{0x26D4, 0x26D4},   Range{0x26EA, 0x26EA},   Range{0x26F2, 0x26F3},   Range{0x26F5, 0x26F5},
    Range{0x26FA, 0x26FA},   Range{0x26FD, 0x26FD},   Range{0x2705, 0x2705},   Range{0x270A, 0x270B},
    Range{0x2728, 0x2728},   Range{0x274C, 0x274C},   Range{0x274E, 0x274E},   Range{0x2753, 0x2755},
    Range{0x2757, 0x2757},   Range{0x2795, 0x2797},   Range{0x27B0, 0x27B0},   Range{0x27BF, 0x27BF},
    Range{0x2B1B, 0x2B1C},   Range{0x2B50, 0x2B50},   Range{0x2B55, 0x2B55},   Range{0x2E80, 0x303E},
    Range{0x3040, 0xA4CF},   Range{0xA960, 0xA97F},   Range{0xAC00, 0xD7A3},   Range{0xF900, 0xFAFF},
    Range{0xFE10, 0xFE19},   Range{0xFE30, 0xFE6F},   Range{0xFF00, 0xFF60},   Range{0xFFE0, 0xFFE6},
    Range{0x16FE0, 0x16FE4}, Range{0x17000, 0x18CFF}, Range{0x1B000, 0x1B2FF}, Range{0x1F004, 0x1F004},
    Range{0x1F0CF, 0x1F0CF}, Range{0x1F18E, 0x1F18E}, Range{0x1F191, 0x1F19A}, Range{0x1F200, 0x1F202},
    Range{0x1F210, 0x1F23B}, Range{0x1F240, 0x1F248}, Range{0x1F250, 0x1F251}, Range{0x1F260, 0x1F265},
    Range{0x1F300, 0x1F64F}, Range{0x1F680, 0x1F6FF}, Range{0x1F7E0, 0x1F7EB}, Range{0x1F900, 0x1F9FF},
    Range{0x1FA70, 0x1FAFF}, Range{0x20000, 0x2FFFD}, Range{0x30000, 0x3FFFD},
};

// Characters without a glyph that are not combining marks: Hangul medial
// vowels and final consonants (they join the syllable before them), the
// zero-width space, joiners and direction marks, the embeddings and
// overrides, the invisible operators and the byte order mark.
constexpr std::array zeroWidthRanges{
    Range{0x1160, 0x11FF}, Range{0x200B, 0x200F}, Range{0x202A, 0x202E},
    Range{0x2060, 0x2064}, Range{0xFEFF, 0xFEFF},
};

template <std::size_t count>
bool inRanges(const std::array<Range, count>& ranges, char32_t codePoint)
{
    const auto after = std::upper_bound(ranges.begin(), ranges.end(), codePoint,
                                        [](char32_t value, const Range& range) { return value < range.first; });
    return after != ranges.begin() && codePoint <= std::prev(after)->last;
}

} // namespace

// Walks the characters of text, a zero-width one being a character of its own
// here: visit(start, width) with the column where the character starts, until
// it answers false. Gives the index of the character it stopped at, or the
// text's size.
template <typename Visit>
qsizetype DisplayWidth::walk(QStringView text, Visit visit)
{
    int column = 0;
    qsizetype index = 0;
    while (index < text.size()) {
        qsizetype length = 1;
        const int width = ofCodePoint(codePointAt(text, index, &length));
        if (!visit(column, width))
            return index;
        column += width;
        index += length;
    }
    return index;
}

int DisplayWidth::ofOtherCodePoint(char32_t codePoint)
{
    const QChar::Category category = QChar::category(codePoint);
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing
        || inRanges(zeroWidthRanges, codePoint))
        return 0;
    return inRanges(wideRanges, codePoint) ? 2 : 1;
}

char32_t DisplayWidth::codePointAt(QStringView text, qsizetype index, qsizetype* length)
{
    const QChar unit = text[index];
    if (unit.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(unit, text[index + 1]);
    }
    *length = 1;
    return unit.unicode();
}

int DisplayWidth::ofText(QStringView text)
{
    int cells = 0;
    qsizetype index = 0;
    while (index < text.size()) {
        const char16_t unit = text[index].unicode();
        if (unit < firstNotNarrow) {
            ++cells;
            ++index;
            continue;
        }
        qsizetype length = 1;
        cells += ofCodePoint(codePointAt(text, index, &length));
        index += length;
    }
    return cells;
}

qsizetype DisplayWidth::indexAtColumn(QStringView text, int column)
{
    if (column <= 0)
        return 0;
    return walk(text, [column](int start, int width) {
        return start + width <= column && (start < column || width == 0);
    });
}

int DisplayWidth::nearestBoundary(QStringView text, qreal cells)
{
    int boundary = -1;
    int end = 0;
    walk(text, [&](int start, int width) {
        end = start + width;
        if (end <= cells)
            return true;
        boundary = cells - start < width / 2.0 ? start : end;
        return false;
    });
    return boundary >= 0 ? boundary : std::max(end, int(std::lround(cells)));
}

int DisplayWidth::nextBoundary(QStringView text, int column)
{
    int boundary = column + 1;
    walk(text, [&](int start, int width) {
        if (start + width <= column)
            return true;
        boundary = start + width;
        return false;
    });
    return boundary;
}

int DisplayWidth::previousBoundary(QStringView text, int column)
{
    int boundary = std::max(column - 1, 0);
    int previous = 0;
    walk(text, [&](int start, int width) {
        if (start + width < column) {
            if (width > 0)
                previous = start + width;
            return true;
        }
        boundary = width > 0 && start + width == column ? start : previous;
        return false;
    });
    return boundary;
}
