#pragma once

#include <QString>
#include <QStringList>

// A caller's list of recent search texts: most recent first, at most `maximum` entries,
// no two equal when letter case is ignored.
class RecentSearchTexts
{
public:
    static constexpr qsizetype maximum = 12;

    // Moves `text` to the top: an entry equal to it ignoring case gives way to it, and the
    // oldest entry drops out when the list grows beyond the maximum.
    static void add(QStringList& texts, const QString& text);
};
