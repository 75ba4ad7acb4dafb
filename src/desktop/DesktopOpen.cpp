#include "desktop/DesktopOpen.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace desktop {

QUrl documentUrl(const QString& target)
{
    if (QFileInfo::exists(target))
        return QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
    const QUrl asUrl(target, QUrl::StrictMode);
    // A one-letter scheme would be a drive letter, and no URL is a file name here.
    if (asUrl.isValid() && asUrl.scheme().size() > 1)
        return asUrl;
    return QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
}

bool openWithDesktop(const QString& target)
{
    return QDesktopServices::openUrl(documentUrl(target));
}

} // namespace desktop

void OpenDocument(const QString& target)
{
    desktop::openWithDesktop(target);
}
