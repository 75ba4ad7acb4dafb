/*
 * Keeps a caller-owned list of recent search texts newest first, bounded and without entries that
 * differ only in case.
 */
#include "search/RecentSearchTexts.h"

#include <algorithm>

void RecentSearchTexts::add(QStringList& texts, const QString& text)
{
    const auto same = std::find_if(texts.begin(), texts.end(), [&text](const QString& entry) {
        return entry.compare(text, Qt::CaseInsensitive) == 0;
    });
    // The old entry goes, so the new spelling wins: adding "Foo" to ["foo", "bar"] gives ["Foo",
    // "bar"].
    if (same != texts.end())
        texts.erase(same);
    texts.prepend(text);
    // One removal restores the bound when the list held at most the maximum before.
    if (texts.size() > maximum)
        texts.removeLast();
}
