/*
 * Shortens a path for display with two binary searches. The first finds how much of the folder
 * part can stand before "..." and the file name. If none fits, the second finds how much of the
 * file name can stand before a trailing "...". A text fits when it has at most maxLength
 * characters and is at most width pixels wide in the metrics.
 */
#include "desktop/PathEllipsis.h"

#include <functional>

namespace desktop {

namespace {

const QString ellipsis = QStringLiteral("...");

// The largest n in [0, upper] for which fits(n) holds, or -1; fits must hold for every
// n below one for which it holds.
qsizetype largestFitting(qsizetype upper, const std::function<bool(qsizetype)>& fits)
{
    qsizetype low = 0;
    qsizetype high = upper;
    qsizetype best = -1;
    while (low <= high) {
        // Written as low + (high - low) / 2 so the sum cannot overflow; the search calls fits
        // about log2(upper) times.
        const qsizetype middle = low + (high - low) / 2;
        if (fits(middle)) {
            best = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return best;
}

} // namespace

QString elidePath(const QString& path, const QFontMetrics& metrics, int width, int maxLength)
{
    const auto fits = [&](const QString& text) {
        return text.size() <= maxLength && metrics.horizontalAdvance(text) <= width;
    };
    if (fits(path))
        return path;

    const qsizetype lastSeparator = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = lastSeparator > 0 ? path.left(lastSeparator) : QString();
    // fileName keeps its leading "/": "/a/b.sql" splits into "/a" and "/b.sql". A path whose only
    // "/" is its first character has no folder part and is taken whole as the file name.
    const QString fileName = lastSeparator > 0 ? path.mid(lastSeparator) : path;

    // The upper bound is folder.size() - 1, so at least one folder character gives way; the whole
    // path has already failed.
    const qsizetype folderKept = largestFitting(folder.size() - 1, [&](qsizetype n) {
        return fits(folder.left(n) + ellipsis + fileName);
    });
    if (folderKept >= 0)
        return folder.left(folderKept) + ellipsis + fileName;

    const QString prefix = lastSeparator > 0 ? ellipsis : QString();
    const qsizetype fileKept = largestFitting(fileName.size() - 1, [&](qsizetype n) {
        return fits(prefix + fileName.left(n) + ellipsis);
    });
    if (fileKept >= 0)
        return prefix + fileName.left(fileKept) + ellipsis;
    // When even "..." alone is too wide, the result is empty text.
    return fits(ellipsis) ? ellipsis : QString();
}

} // namespace desktop

QString ShortenPath(const QString& path, const QFontMetrics& metrics, int width)
{
    return desktop::elidePath(path, metrics, width, 260);
}
