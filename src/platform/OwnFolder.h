#pragma once

#include <QString>

namespace platform {

// The folders the program keeps its own files in, seen without following links: a
// symbolic link is never taken for the folder it points at.

// True when the path names a folder itself, not a link to one, owned by the user the
// program runs as.
bool isOwnPlainFolder(const QString& path);

// Removes a folder of the program's own with everything in it. Links inside are removed
// themselves, never what they point at; a path that is a link, no folder or a folder of
// another user is left alone, and so is anything that takes a folder's place meanwhile
// (the folder is walked through its open descriptor). True when the folder is gone.
bool removeOwnFolder(const QString& path);

} // namespace platform
