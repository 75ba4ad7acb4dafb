#pragma once

#include <QString>
#include <QUrl>

namespace desktop {

// What the desktop is asked to open for a target: an existing file; else a URL with a
// scheme (http:, mailto:, file:...) as it stands; else a local file name, relative names
// taken from the current folder.
QUrl documentUrl(const QString& target);

// Hands the target to the desktop's default handler; true when the desktop accepted it.
bool openWithDesktop(const QString& target);

} // namespace desktop

// Hands a URL or a file name to the desktop to open; the outcome is not reported.
void OpenDocument(const QString& target);
