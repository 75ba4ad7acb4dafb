#pragma once

#include "connection/TSQLConnectionProperties.h"

#include <QList>
#include <QStringList>

#include <optional>

// The connection history as the connect dialog offers it: the entries of the stored
// "ConnectionList" value, one item for every entry that has a "*", and the options an
// entry carries. Entries are "name*timeout*size*escalation*version*" (see ConnectionHistory).
class ConnectDialogHistory
{
public:
    struct Item
    {
        QString fileName; // the text before the entry's first "*"; empty when it starts with one
        qsizetype entryIndex = 0;
    };

    struct Options
    {
        int commandTimeout = 100;
        int maxDatabaseSize = 128;
        int lockEscalation = 100;
        // None when the entry names no known engine version: the choice stays as it is.
        std::optional<TCompactVersion> version;

        bool operator==(const Options&) const = default;
    };

    ConnectDialogHistory() = default;
    // From the decoded setting value.
    explicit ConnectDialogHistory(const QString& storedValue);

    const QStringList& entries() const { return m_entries; }
    const QList<Item>& items() const { return m_items; }

    // The options stored after an entry's name. A number that cannot be read takes its
    // default (100, 128, 100, and engine code 35) and leaves the text after it to the next.
    Options optionsOfEntry(qsizetype entryIndex) const;
    // The options for a name the user typed: the defaults, the version left as it is.
    static Options optionsOfTypedName();
    // The item of a file: the first item spelled exactly like it, else the first whose
    // name equals it once both are in upper case; -1 when none.
    qsizetype itemOf(const QString& fileName) const;

private:
    QStringList m_entries;
    QList<Item> m_items;
};
