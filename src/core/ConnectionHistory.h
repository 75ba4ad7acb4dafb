#pragma once

#include "core/TSQLConnectionProperties.h"

#include <QStringList>

#include <optional>

// The connection history as stored in "ConnectionList": entries ordered from the most
// recently used, each "file*timeout*size*escalation*version*" and each closed by "|".
// A file occurs at most once; names are compared with the letters a-z folded to upper case.
namespace ConnectionHistory {

// The entries of a stored value; "|" and line breaks both end an entry. A surrogate without
// its pair becomes U+FFFD, in the stored value as in the value to store: the settings file
// would lose more than that character.
QStringList parse(const QString& value);

// The stored value for a list of entries.
QString format(const QStringList& entries);

// The file name of an entry: the text before its first "*". None when the entry has no
// "*" or starts with one; such an entry never matches a file.
std::optional<QString> entryName(const QString& entry);

// The entry for a connection; the version is 30 for engine 3.0 and 35 otherwise.
QString formatEntry(const TSQLConnectionProperties& properties);

// The options an entry stores after its name.
struct EntryOptions
{
    int commandTimeout = 100;
    int maxDatabaseSize = 128;
    int lockEscalation = 100;
    // None when the entry names no known engine version.
    std::optional<TCompactVersion> version;

    bool operator==(const EntryOptions&) const = default;
};

// The options stored after an entry's name. A number that cannot be read takes its
// default (100, 128, 100, and engine code 35) and leaves the text after it to the next.
EntryOptions entryOptions(const QString& entry);

// Whether a file name can be stored: "|", "*" and line breaks would split or cut its entry.
bool canRecord(const QString& fileName);

// Whether two names stand for the same history entry: equal once a-z are folded to upper
// case. The Unicode names are compared, not their forms in the locale's character set:
// the two agree for every name that character set can hold, and names it cannot hold
// would all turn into "?" there and wrongly match each other.
bool sameFile(const QString& first, const QString& second);

// The entries with the connection at the top and the first older entry of its file removed.
QStringList withConnection(QStringList entries, const TSQLConnectionProperties& properties);

} // namespace ConnectionHistory
