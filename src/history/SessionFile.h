#pragma once

#include "history/TScriptSnapshot.h"

#include <QString>

#include <vector>

// The SQL windows open at the last clean close, for "Reopen the databases of the last
// session at start": "session.json" in the program folder, the windows in tab order, each
// as ScriptSnapshotFormat writes it (no password), and the index of the active one.
struct TSession
{
    std::vector<TScriptSnapshot> windows;
    int activeIndex = 0;
};

namespace SessionFile {

QString defaultFileName();
// Replaces the file atomically, a new file readable by the user alone; false when it cannot
// be written.
bool write(const QString& fileName, const TSession& session);
// An empty session when there is no file; throws ScriptSnapshotFormat::FormatError for a
// file that cannot be read as a session.
TSession read(const QString& fileName);

} // namespace SessionFile
