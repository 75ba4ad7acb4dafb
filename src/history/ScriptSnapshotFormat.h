#pragma once

#include "history/TScriptSnapshot.h"

#include <QByteArray>
#include <QJsonObject>

#include <stdexcept>

// A snapshot as a JSON object, the form of recovery copies and of the session file. The
// password is never written; the connection record read back has none.
namespace ScriptSnapshotFormat {

// The text of a copy that is no snapshot, for the message that names the copy.
class FormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

QJsonObject toJson(const TScriptSnapshot& snapshot);
// Throws FormatError when the object lacks the database file or the script.
TScriptSnapshot fromJson(const QJsonObject& object);

QByteArray encode(const TScriptSnapshot& snapshot);
// Throws FormatError for bytes that are no JSON object or no snapshot.
TScriptSnapshot decode(const QByteArray& bytes);

} // namespace ScriptSnapshotFormat
