#include "connection/ConnectDialogHistory.h"

#include "app/ConnectionHistory.h"

namespace {

const QChar fieldEnd = QLatin1Char('*');

constexpr int defaultTimeout = 100;
constexpr int defaultMaxDatabaseSize = 128;
constexpr int defaultLockEscalation = 100;
constexpr int defaultVersionCode = 35;

// Takes the next "number*" from the front of rest. A leading "*" is always dropped; a
// field that is empty, missing its "*" or not a whole number gives the default and
// stays in rest.
int takeNumber(QString& rest, int defaultValue)
{
    if (rest.startsWith(fieldEnd))
        rest.remove(0, 1);
    const qsizetype end = rest.indexOf(fieldEnd);
    if (end < 1)
        return defaultValue;
    bool converted = false;
    const int number = rest.left(end).toInt(&converted);
    if (!converted)
        return defaultValue;
    rest.remove(0, end + 1);
    return number;
}

std::optional<TCompactVersion> versionOfCode(int code)
{
    if (code == 30)
        return TCompactVersion::cv30;
    if (code == 35)
        return TCompactVersion::cv35;
    return std::nullopt;
}

} // namespace

ConnectDialogHistory::ConnectDialogHistory(const QString& storedValue)
    : m_entries(ConnectionHistory::parse(storedValue))
{
    for (qsizetype index = 0; index < m_entries.size(); ++index) {
        const qsizetype nameEnd = m_entries[index].indexOf(fieldEnd);
        if (nameEnd >= 0)
            m_items.append({m_entries[index].left(nameEnd), index});
    }
}

ConnectDialogHistory::Options ConnectDialogHistory::optionsOfEntry(qsizetype entryIndex) const
{
    Q_ASSERT(entryIndex >= 0 && entryIndex < m_entries.size());
    const QString& entry = m_entries[entryIndex];
    QString rest = entry.mid(entry.indexOf(fieldEnd) + 1);
    Options options;
    options.commandTimeout = takeNumber(rest, defaultTimeout);
    options.maxDatabaseSize = takeNumber(rest, defaultMaxDatabaseSize);
    options.lockEscalation = takeNumber(rest, defaultLockEscalation);
    options.version = versionOfCode(takeNumber(rest, defaultVersionCode));
    return options;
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
