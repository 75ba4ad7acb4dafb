#pragma once

#include <QString>

// The kinds of file whose dialogs each start in the folder of their own last choice.
enum class FolderKind { Scripts, Databases, Exports };

// Where the file dialogs of each kind of file start: the folder of the file the user last
// chose in a dialog of that kind, kept in the settings file across program runs.
class RecentFolders
{
public:
    // The folder of the last choice; the working folder while none is kept or the kept one
    // no longer exists.
    static QString folderFor(FolderKind kind);
    // Keeps the folder of a chosen file for the next dialog of that kind.
    static void remember(FolderKind kind, const QString& chosenFile);
};
