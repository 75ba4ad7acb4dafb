/*
 * Reads the update information file line by line into an UpdateInformation and compares its
 * version with another. parse strips a UTF-8 byte order mark and takes lines that start with # and
 * contain =. It lets #message read on across lines up to its closing brace. Files and hashes are
 * collected by their number and paired at the end. A missing version or setup program, or a
 * malformed hash or message, throws UpdateError.
 */
#include "update/UpdateInformation.h"

#include "update/UpdateError.h"

#include <QList>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

namespace {

const QByteArray messageKey = "#message";
const QByteArray urlKey = "#url";
const QByteArray hashKey = "#hash";
const QByteArray utf8ByteOrderMark = "\xEF\xBB\xBF";

std::optional<QList<qulonglong>> versionNumbers(const QString& version)
{
    QList<qulonglong> numbers;
    for (const QString& part : version.split(QLatin1Char('.'))) {
        bool ok = false;
        const qulonglong number = part.toULongLong(&ok);
        // Every part must start with a digit, so a version such as 1.+2, or one with an empty part
        // as in 1..2, cannot be read at all.
        if (!ok || part.isEmpty() || !part.front().isDigit())
            return std::nullopt;
        numbers.append(number);
    }
    return numbers;
}

// Compares two lists of numbers as version numbers: -1, 0 or 1.
int compareNumbers(QList<qulonglong> left, QList<qulonglong> right)
{
    const qsizetype length = std::max(left.size(), right.size());
    // The shorter list is padded with zeros, so 1.2 and 1.2.0 are equal, and 1.10 is higher than
    // 1.9 because 10 > 9.
    left.resize(length);
    right.resize(length);
    for (qsizetype i = 0; i < length; ++i) {
        if (left[i] != right[i])
            return left[i] < right[i] ? -1 : 1;
    }
    return 0;
}

// The number after the name ("#url", "#hash"), or -1 for the name itself; nullopt for any
// other key.
std::optional<int> fileIndex(const QByteArray& key, const QByteArray& name)
{
    if (!key.startsWith(name))
        return std::nullopt;
    const QByteArray suffix = key.mid(name.size());
    if (suffix.isEmpty())
        return -1;
    bool ok = false;
    const int index = suffix.toInt(&ok);
    // The suffix must start with a digit: #url3 gives 3 and #url gives -1, while #urlx and #url-1
    // match no file.
    if (!ok || index < 0 || !std::isdigit(static_cast<unsigned char>(suffix.front())))
        return std::nullopt;
    return index;
}

// Takes the message whose opening brace is at the offset (the value must start with it) up
// to the first closing brace, which may lie on a later line; returns where the next line starts.
qsizetype readMessage(const QByteArray& text, qsizetype open, const QByteArray& value, UpdateInformation& information)
{
    if (!value.startsWith('{'))
        throw UpdateError("The message of the update information file does not start with a brace.");
    // Searches the whole text after the opening brace, so the message may span lines; it ends at
    // the first }, so it cannot contain one.
    const qsizetype close = text.indexOf('}', open + 1);
    if (close < 0)
        throw UpdateError("The message of the update information file has no closing brace.");
    information.message = text.mid(open + 1, close - open - 1);
    const qsizetype lineEnd = text.indexOf('\n', close);
    // Parsing goes on from the line after the closing brace, so anything after the brace on that
    // line is skipped.
    return lineEnd < 0 ? text.size() : lineEnd + 1;
}

QByteArray sha256FromHex(const QByteArray& value)
{
    const QByteArray hash = QByteArray::fromHex(value);
    // fromHex skips characters that are not hex digits, so the round trip catches them: 64 hex
    // digits give 32 bytes, which read back as the same digits in lower case.
    if (value.size() != 64 || hash.toHex() != value.toLower())
        throw UpdateError("A hash in the update information file is not a SHA-256 in hexadecimal digits.");
    return hash;
}

} // namespace

UpdateInformation UpdateInformation::parse(const QByteArray& file)
{
    if (file.size() > maximumSize)
        throw UpdateError("The update information file is too large.");
    // The mark is dropped so that a first line such as #version still starts with #.
    const QByteArray text = file.startsWith(utf8ByteOrderMark) ? file.mid(utf8ByteOrderMark.size()) : file;

    UpdateInformation information;
    std::map<int, QString> urls;
    std::map<int, QByteArray> hashes;
    qsizetype lineStart = 0;
    while (lineStart < text.size()) {
        qsizetype lineEnd = text.indexOf('\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        const QByteArray rawLine = text.mid(lineStart, lineEnd - lineStart);
        // The = is found in the untrimmed line, so its position also locates the message's opening
        // brace within the text.
        const qsizetype rawEquals = rawLine.indexOf('=');
        const QByteArray line = rawLine.trimmed();
        qsizetype next = lineEnd + 1;
        if (line.startsWith('#') && rawEquals >= 0) {
            // Keys are compared in lower case, so #VERSION also counts.
            const QByteArray key = rawLine.left(rawEquals).trimmed().toLower();
            const QByteArray value = rawLine.mid(rawEquals + 1).trimmed();
            // Each line sets one key. #version, #date and #method keep the value of their last
            // line. For numbered #url and #hash keys, emplace keeps the first line with each
            // number. An empty url or hash value is skipped.
            if (key == messageKey)
                next = readMessage(text, lineStart + rawLine.indexOf('{', rawEquals), value, information);
            else if (key == "#version")
                information.version = QString::fromUtf8(value);
            else if (key == "#date")
                information.date = QString::fromUtf8(value);
            else if (key == "#method")
                information.method = QString::fromUtf8(value);
            else if (const std::optional<int> index = fileIndex(key, urlKey); index && !value.isEmpty())
                urls.emplace(*index, QString::fromUtf8(value));
            else if (const std::optional<int> index = fileIndex(key, hashKey); index && !value.isEmpty())
                hashes.emplace(*index, sha256FromHex(value));
        }
        lineStart = next;
    }

    if (information.version.isEmpty())
        throw UpdateError("The update information file names no version.");
    // Index -1 is the plain #url, the setup program; numbered files alone are not enough.
    if (!urls.contains(-1))
        throw UpdateError("The update information file names no setup program.");
    // The map order puts -1 first and the numbered files after it, so urls[0] is the setup
    // program; a hash whose number has no url is dropped.
    for (const auto& [index, url] : urls) {
        information.urls.append(url);
        const auto hash = hashes.find(index);
        information.sha256.append(hash == hashes.end() ? QByteArray() : hash->second);
    }
    return information;
}

bool UpdateInformation::isNewerThan(const QString& reference) const
{
    const std::optional<QList<qulonglong>> published = versionNumbers(version);
    if (!published)
        throw UpdateError("The version in the update information file is not a version number.");
    // A reference that cannot be read counts as all zeros: published 2.0 against such a reference
    // compares [2,0] with [0,0], so the published version is newer.
    return compareNumbers(*published, versionNumbers(reference).value_or(QList<qulonglong>{})) > 0;
}
