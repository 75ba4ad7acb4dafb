/*
 * Finds web and mail addresses in plain text with one regular expression and trims sentence
 * punctuation off the end of each match. It keeps only the matches that form a valid URL with a
 * host, or a path for mailto. Each Link records where the trimmed text starts in the input, its
 * length, and the URL to open.
 */
#include "controls/TextLinks.h"

#include <QRegularExpression>

namespace {

// Punctuation that ends a sentence rather than an address.
qsizetype withoutTrailingPunctuation(const QString& candidate)
{
    qsizetype length = candidate.size();
    while (length > 0) {
        const QChar last = candidate.at(length - 1);
        const QString kept = candidate.left(length);
        const bool closesUnopenedBracket = last == u')' && kept.count(u'(') < kept.count(u')');
        if (QStringLiteral(".,;:!?'\"").contains(last) || closesUnopenedBracket)
            --length;
        else
            break;
    }
    return length;
}

QUrl linkTarget(const QString& address)
{
    if (address.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("http://") + address, QUrl::TolerantMode);
    return QUrl(address, QUrl::TolerantMode);
}

} // namespace

QList<TextLinks::Link> TextLinks::find(const QString& text)
{
    // Static, so it is compiled once and shared by every call; a match runs until whitespace, an
    // angle bracket or a double quote.
    static const QRegularExpression address(
        QStringLiteral(R"(\b(?:https?://|www\.|mailto:)[^\s<>"]+)"),
        QRegularExpression::CaseInsensitiveOption);
    QList<Link> links;
    auto matches = address.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const qsizetype length = withoutTrailingPunctuation(match.captured());
        const QUrl url = linkTarget(match.captured().left(length));
        const bool isMail = url.scheme() == QStringLiteral("mailto");
        const bool hasTarget = isMail ? !url.path().isEmpty() : !url.host().isEmpty();
        if (url.isValid() && hasTarget)
            links.append({match.capturedStart(), length, url});
    }
    return links;
}
