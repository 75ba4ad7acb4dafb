/*
 * Tests bytes against a fixed separator set, and uses that test both to cut the word around a
 * caret out of a line and to list the printable ASCII characters that are not separators.
 */
#include "script/ScriptWordSeparators.h"

#include <algorithm>

namespace {

constexpr QByteArrayView separators("\t\n\r $%&,./:;<=>");

} // namespace

bool ScriptWordSeparators::isSeparator(char character)
{
    return separators.contains(character);
}

QString ScriptWordSeparators::wordAt(QByteArrayView line, qsizetype caret)
{
    // A caret outside the line is pulled back to 0 or to its size, so both searches start inside
    // the view.
    caret = std::clamp<qsizetype>(caret, 0, line.size());
    // before.base() points just past the nearest separator left of the caret, or at the line
    // start, and after is the next separator or the end; e.g. "a.bc d" with caret 3 gives "bc".
    const auto before = std::find_if(std::make_reverse_iterator(line.begin() + caret), line.rend(), isSeparator);
    const auto after = std::find_if(line.begin() + caret, line.end(), isSeparator);
    return QString::fromUtf8(QByteArrayView(before.base(), after));
}

QByteArray ScriptWordSeparators::wordCharacters()
{
    QByteArray characters;
    // '!' to '~' is printable ASCII without the blank, which is a separator anyway.
    for (char c = '!'; c <= '~'; ++c) {
        if (!isSeparator(c))
            characters += c;
    }
    return characters;
}
