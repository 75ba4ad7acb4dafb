#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

// Receives the addresses of one scheme that the program hands to the desktop, instead of
// opening a browser, while it lives.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    explicit UrlCatcher(const QString& scheme);
    ~UrlCatcher() override;

    QList<QUrl> opened;

public Q_SLOTS:
    void openUrl(const QUrl& url) { opened.append(url); }

private:
    QString m_scheme;
};
