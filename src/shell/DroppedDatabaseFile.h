#pragma once

#include <QString>

class QMimeData;

// What a drop onto the main window offers to connect to.
namespace DroppedDatabaseFile {

// The first dropped URL that names an existing regular file on this machine; empty when
// none does (text, remote addresses, folders, missing files).
QString fileOf(const QMimeData* data);

} // namespace DroppedDatabaseFile
