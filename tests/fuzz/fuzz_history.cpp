// Reads each input as a stored connection history ("ConnectionList"): the entries read
// come back unchanged from their stored form and through the settings file, and every
// entry's name and options come back from the entry made for them.

#include "FuzzSupport.h"

#include "core/ConnectionHistory.h"
#include "core/SettingsKeys.h"
#include "core/TSettingsStore.h"

#include <QFile>

namespace {

// Joins the entries with a separator character so that a failed check can print a whole list as
// one message. The separator is used only for display, so it need not be a character that entries
// never contain.
QString joined(const QStringList& entries)
{
    return entries.join(QStringLiteral("\u2016"));
}

// Any file left by an earlier input is removed first, so the read cannot pick up keys that this
// input never wrote. The writing store lives in its own block, so it is flushed and destroyed
// before a second store opens the same file. The value read back is then parsed again and compared
// as entries, not as raw text.
QStringList throughSettingsFile(const QString& value)
{
    const QString file = fuzz::scratchPath(QStringLiteral("history.ini"));
    QFile::remove(file);
    {
        TSettingsStore store(file);
        store.write(SettingsKeys::ConnectionList, value);
        store.flush();
    }
    return ConnectionHistory::parse(TSettingsStore(file).read(SettingsKeys::ConnectionList));
}

void checkEntry(const QString& entry)
{
    // Entries with no name, or with a name that canRecord refuses, are skipped. Only an entry that
    // could have been recorded is expected to round-trip through formatEntry.
    const std::optional<QString> name = ConnectionHistory::entryName(entry);
    if (!name || !ConnectionHistory::canRecord(*name))
        return;
    const ConnectionHistory::EntryOptions options = ConnectionHistory::entryOptions(entry);
    TSQLConnectionProperties properties;
    properties.DatabaseFile = *name;
    properties.CommandTimeout = options.commandTimeout;
    properties.MaxDatabaseSize = options.maxDatabaseSize;
    properties.LockEscalation = options.lockEscalation;
    // A missing version is filled with cv35 before formatting. For example, an entry stored
    // without a version is expected to come back with version cv35, which is why expected.version
    // is overwritten below.
    properties.CompactVersion = options.version.value_or(TCompactVersion::cv35);
    const QString made = ConnectionHistory::formatEntry(properties);
    fuzz::require(ConnectionHistory::entryName(made) == name, "an entry keeps its file name", *name, made);
    ConnectionHistory::EntryOptions expected = options;
    expected.version = properties.CompactVersion;
    fuzz::require(ConnectionHistory::entryOptions(made) == expected, "an entry keeps its options", entry, made);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The raw bytes are read as UTF-8. The round-trip checks compare against this first parse, not
    // against the input text, so any normalising that parsing does is allowed once.
    const QString value = QString::fromUtf8(fuzz::bytesOf(data, size));
    const QStringList entries = ConnectionHistory::parse(value);
    const QString stored = ConnectionHistory::format(entries);
    fuzz::require(ConnectionHistory::parse(stored) == entries, "entries survive their stored form", joined(entries),
                  joined(ConnectionHistory::parse(stored)));
    fuzz::require(throughSettingsFile(stored) == entries, "entries survive the settings file", joined(entries),
                  joined(throughSettingsFile(stored)));
    for (const QString& entry : entries)
        checkEntry(entry);
    return 0;
}
