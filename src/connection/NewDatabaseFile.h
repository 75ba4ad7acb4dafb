#pragma once

#include <QString>

// Making a new database file for "New database...". An existing file is replaced only
// when the caller asks for it, and then in one step: the new database is made beside it
// and renamed over it, so that a failure leaves the old file as it was.
namespace NewDatabaseFile {

// What the user must mend before a database can be made, or an empty text.
QString problemWith(const QString& fileName, const QString& password, const QString& confirmation);
// The absolute path of the typed name, with ".sdf" added to a name without an extension,
// as the file dialog adds it.
QString withDefaultSuffix(const QString& typedName);
// True when something of that name exists, a dangling link included.
bool exists(const QString& fileName);
// Makes the database, encrypted when the password is not empty. Throws dal::DalError
// (an engine error for the engine's own failures).
void create(const QString& fileName, const QString& password, bool replaceExisting);

} // namespace NewDatabaseFile
