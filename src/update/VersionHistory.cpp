/*
 * Reads the version history out of the update message. The message is decoded from UTF-8 and its
 * brace placeholders are restored, then it is scanned line by line for version markers. The first
 * marker sets the latest version. Each later marker is kept once, in order, when it has a valid
 * eight-digit date, is neither the current nor the latest version, and holds only digits and dots.
 * setupFileName turns such a version into an installer name.
 */
#include "update/VersionHistory.h"

#include <QDate>

#include <algorithm>

#include <optional>

namespace {

const QString versionMarker = QStringLiteral("<!-- version:");
const QString timestampMarker = QStringLiteral(" timestamp:");
const QString markerEnd = QStringLiteral(" -->");

// The date of a marker's text after "version:": eight digits between " timestamp:" and
// " -->" that form a real date.
std::optional<QDate> markerDate(const QString& marker)
{
    // The search runs over the text after "version:", so the version itself never hides the
    // timestamp.
    const qsizetype timestamp = marker.indexOf(timestampMarker);
    if (timestamp < 0)
        return std::nullopt;
    const qsizetype start = timestamp + timestampMarker.size();
    const qsizetype end = marker.indexOf(markerEnd, start);
    if (end < 0)
        return std::nullopt;
    const QString digits = marker.mid(start, end - start);
    // Exactly eight ASCII-checked digits are required: seven digits, nine digits or a letter all
    // give no date.
    if (digits.size() != 8 || !std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    const QDate date(digits.left(4).toInt(), digits.mid(4, 2).toInt(), digits.mid(6, 2).toInt());
    // Digits that parse but name no calendar day, such as month 13, are rejected here.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool isVersionNumber(const QString& version)
{
    // any_of requires at least one digit, so "" and "." fail. all_of then limits every character
    // to ASCII digits and dots, so "1.2" passes and "1.2b" fails.
    return std::any_of(version.cbegin(), version.cend(), [](QChar c) { return c.isDigit(); })
        && std::all_of(version.cbegin(), version.cend(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'.'; });
}

} // namespace

VersionHistory VersionHistory::read(const QByteArray& message, const QString& currentVersion)
{
    VersionHistory history;
    history.text = QString::fromUtf8(message)
                       .replace(QStringLiteral("<openbrace>"), QStringLiteral("{"))
                       .replace(QStringLiteral("<closebrace>"), QStringLiteral("}"));
    const QStringList lines = history.text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const qsizetype at = line.indexOf(versionMarker);
        if (at < 0)
            continue;
        // For a line holding "<!-- version:2.1 timestamp:… -->", marker starts at "2.1
        // timestamp:…".
        const QString marker = line.mid(at + versionMarker.size());
        const qsizetype blank = marker.indexOf(QLatin1Char(' '));
        // Skips a marker with no space after it, and one whose version is empty because the space
        // follows the colon at once.
        if (blank <= 0)
            continue;
        const QString version = marker.left(blank);
        // The first marker sets the latest version whatever its date or form.
        if (history.latestVersion.isEmpty())
            history.latestVersion = version;
        if (markerDate(marker) && version != currentVersion && version != history.latestVersion
            && isVersionNumber(version) && !history.olderVersions.contains(version))
            history.olderVersions.append(version);
    }
    return history;
}

QString VersionHistory::setupFileName(const QString& version)
{
    // "2.1.0" gives "setup210.exe".
    return QStringLiteral("setup") + QString(version).remove(QLatin1Char('.')) + QStringLiteral(".exe");
}
