#pragma once

#include <QFontMetrics>
#include <QString>

namespace desktop {

// The path made to fit width pixels in the given font and at most maxLength characters:
// unchanged when it fits; otherwise the end of the folder part gives way to "..." so that
// the last "/" and the file name stay ("/home/ann/.../script.sql"). When even "..." and the
// file name do not fit, the file name is cut at its end as well ("/scr...").
QString elidePath(const QString& path, const QFontMetrics& metrics, int width, int maxLength = 260);

} // namespace desktop

// The path shortened to fit width pixels in the font (at most 260 characters), keeping
// the file name and eliding the folder part with "...".
QString ShortenPath(const QString& path, const QFontMetrics& metrics, int width);
