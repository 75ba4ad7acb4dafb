#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// Web addresses found in a plain message text, so that a text view can show them
// as links. Only web and mail addresses become links: a message may quote outside
// input, and a file or program named in it must never be one click away.
class TextLinks
{
public:
    struct Link
    {
        qsizetype start = 0;
        qsizetype length = 0;
        QUrl url;
    };

    static QList<Link> find(const QString& text);
};
