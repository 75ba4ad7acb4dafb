#pragma once

#include <QString>
#include <QUrl>

namespace Platform {

// What the desktop is asked to open for a target: an existing file; else a URL with a
// scheme (http:, mailto:, file:...) as it stands; else a local file name, relative names
// taken from the current folder.
QUrl documentUrl(const QString& target);

// Hands the target to the desktop's default handler; true when the desktop accepted it.
bool openWithDesktop(const QString& target);

} // namespace Platform
