/*
 * Reads and writes the connection history kept as one settings string. parse splits the string
 * into entries and format joins them back. withConnection uses entryName and sameFile to drop an
 * older entry of the same file, then puts the new entry from formatEntry first. entryOptions reads
 * the numbers after the name through takeNumber, which consumes its text one field at a time.
 */
#include "core/ConnectionHistory.h"

#include "core/UnicodeText.h"

#include <QRegularExpression>

namespace ConnectionHistory {

namespace {

const QChar entryEnd = QLatin1Char('|');
const QChar fieldEnd = QLatin1Char('*');

constexpr int defaultVersionCode = 35;

int versionCodeOf(TCompactVersion version)
{
    // Every version other than cv30 is written as 35, so a written entry always carries a code
    // that versionOfCode knows.
    return version == TCompactVersion::cv30 ? 30 : 35;
}

std::optional<TCompactVersion> versionOfCode(int code)
{
    // Any other code, such as 40, gives none rather than a guessed version.
    if (code == 30)
        return TCompactVersion::cv30;
    if (code == 35)
        return TCompactVersion::cv35;
    return std::nullopt;
}

// Takes the next "number*" from the front of rest. A leading "*" is always dropped; a
// field that is empty, missing its "*" or not a whole number gives the default and
// stays in rest.
int takeNumber(QString& rest, int defaultValue)
{
    if (rest.startsWith(fieldEnd))
        rest.remove(0, 1);
    const qsizetype end = rest.indexOf(fieldEnd);
    // end is -1 when no "*" is left and 0 when the field is empty; both give the default without
    // consuming anything.
    if (end < 1)
        return defaultValue;
    bool converted = false;
    const int number = rest.left(end).toInt(&converted);
    // An unreadable field stays in rest, so the following calls meet it again: for "x*5*" this
    // field and every later one take their defaults.
    if (!converted)
        return defaultValue;
    rest.remove(0, end + 1);
    return number;
}

QString foldAsciiLetters(QString text)
{
    for (QChar& c : text) {
        // Only ASCII letters are folded; names that differ in the case of other letters stay
        // distinct.
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return text;
}

} // namespace

QStringList parse(const QString& value)
{
    if (value.isEmpty())
        return {};
    // Line breaks of any style and "|" split alike: "a|b|" gives "a", "b" and an empty last piece.
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n|\\|"));
    QStringList entries = UnicodeText::repaired(value).split(lineBreak);
    // The text after the last break is an entry only when it is not empty.
    if (entries.last().isEmpty())
        entries.removeLast();
    return entries;
}

QString format(const QStringList& entries)
{
    QString value;
    for (const QString& entry : entries)
        value += entry + entryEnd;
    return UnicodeText::repaired(value);
}

std::optional<QString> entryName(const QString& entry)
{
    const qsizetype end = entry.indexOf(fieldEnd);
    // end 0 means the entry starts with "*"; -1 means it has none.
    if (end <= 0)
        return std::nullopt;
    return entry.left(end);
}

QString formatEntry(const TSQLConnectionProperties& properties)
{
    return properties.DatabaseFile + fieldEnd + QString::number(properties.CommandTimeout) + fieldEnd +
           QString::number(properties.MaxDatabaseSize) + fieldEnd + QString::number(properties.LockEscalation) +
           fieldEnd + QString::number(versionCodeOf(properties.CompactVersion)) + fieldEnd;
}

EntryOptions entryOptions(const QString& entry)
{
    // Without a "*", indexOf gives -1 and rest is the whole entry; for "db.sdf" no "*" follows, so
    // every option keeps its default.
    QString rest = entry.mid(entry.indexOf(fieldEnd) + 1);
    EntryOptions options;
    options.commandTimeout = takeNumber(rest, options.commandTimeout);
    options.maxDatabaseSize = takeNumber(rest, options.maxDatabaseSize);
    options.lockEscalation = takeNumber(rest, options.lockEscalation);
    // A missing version field reads as 35 and so as cv35; only an unknown number gives none.
    options.version = versionOfCode(takeNumber(rest, defaultVersionCode));
    return options;
}

bool canRecord(const QString& fileName)
{
    static const QRegularExpression separators(QStringLiteral("[|*\\r\\n]"));
    return !fileName.isEmpty() && !fileName.contains(separators);
}

bool sameFile(const QString& first, const QString& second)
{
    return foldAsciiLetters(first) == foldAsciiLetters(second);
}

QStringList withConnection(QStringList entries, const TSQLConnectionProperties& properties)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const std::optional<QString> name = entryName(entries[i]);
        if (name && sameFile(*name, properties.DatabaseFile)) {
            entries.removeAt(i);
            // Only the first matching entry is removed, because parse does not merge duplicates
            // and later ones stay.
            break;
        }
    }
    entries.prepend(formatEntry(properties));
    return entries;
}

} // namespace ConnectionHistory
