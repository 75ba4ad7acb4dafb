/*
 * Builds an FTS5 match expression from the typed words, quoting each word and marking the last one
 * as a prefix.
 */
#include "history/HistorySearchText.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool holdsWordCharacter(const QString& word)
{
    for (const QChar character : word) {
        if (character.isLetterOrNumber())
            return true;
    }
    return false;
}

QString quotedPhrase(const QString& word)
{
    QString escaped = word;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

namespace HistorySearchText {

QString matchExpression(const QString& typed)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList phrases;
    // Words without a letter or digit, such as "--", are dropped. So "select -- from" gives
    // "select" "from"*, and a lone "--" gives empty text.
    for (const QString& word : typed.split(blanks, Qt::SkipEmptyParts)) {
        if (holdsWordCharacter(word))
            phrases << quotedPhrase(word);
    }
    if (phrases.isEmpty())
        return {};
    // The star goes after the closing quote, which makes the whole last phrase a prefix.
    phrases.last() += QLatin1Char('*');
    return phrases.join(QLatin1Char(' '));
}

} // namespace HistorySearchText
