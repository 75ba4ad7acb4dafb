/*
 * Picks the first local URL in a drop that names an existing regular file and ignores everything
 * else.
 */
#include "shell/DroppedDatabaseFile.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace DroppedDatabaseFile {

QString fileOf(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            return url.toLocalFile();
    }
    return {};
}

} // namespace DroppedDatabaseFile
