#pragma once

#include "core/ConnectionHistory.h"

#include <QList>
#include <QStringList>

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

    // A version of none leaves the dialog's choice as it is.
    using Options = ConnectionHistory::EntryOptions;

    ConnectDialogHistory() = default;
    // From the decoded setting value.
    explicit ConnectDialogHistory(const QString& storedValue);

    const QStringList& entries() const { return m_entries; }
    const QList<Item>& items() const { return m_items; }

    // The options stored after an entry's name (see ConnectionHistory::entryOptions).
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
