/*
 * Splits the stored connection list into entries with ConnectionHistory::parse. For each entry
 * that holds a "*", it keeps an item pairing the text before it with that entry's index, so combo
 * items can lead back to their entry even when some entries have no item. Lookups by file name
 * prefer an exact spelling to a case-blind match.
 */
#include "connection/ConnectDialogHistory.h"

#include "core/ConnectionHistory.h"

namespace {

const QChar fieldEnd = QLatin1Char('*');

} // namespace

ConnectDialogHistory::ConnectDialogHistory(const QString& storedValue)
    : m_entries(ConnectionHistory::parse(storedValue))
{
    for (qsizetype index = 0; index < m_entries.size(); ++index) {
        const qsizetype nameEnd = m_entries[index].indexOf(fieldEnd);
        // Entries without a "*" get no item, so item and entry indexes can part: entries ["a*…",
        // "junk", "b*…"] give the items (a, 0) and (b, 2).
        if (nameEnd >= 0)
            m_items.append({m_entries[index].left(nameEnd), index});
    }
}

ConnectDialogHistory::Options ConnectDialogHistory::optionsOfEntry(qsizetype entryIndex) const
{
    Q_ASSERT(entryIndex >= 0 && entryIndex < m_entries.size());
    return ConnectionHistory::entryOptions(m_entries[entryIndex]);
}

ConnectDialogHistory::Options ConnectDialogHistory::optionsOfTypedName()
{
    return {};
}

qsizetype ConnectDialogHistory::itemOf(const QString& fileName) const
{
    for (qsizetype index = 0; index < m_items.size(); ++index) {
        if (m_items[index].fileName == fileName)
            return index;
    }
    const QString wanted = fileName.toUpper();
    for (qsizetype index = 0; index < m_items.size(); ++index) {
        if (m_items[index].fileName.toUpper() == wanted)
            return index;
    }
    return -1;
}
