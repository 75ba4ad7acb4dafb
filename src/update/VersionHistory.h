#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The version history carried in the #message of the update information file: HTML in
// UTF-8 with literal braces written "<openbrace>" and "<closebrace>", each version's entry
// preceded on one line by "<!-- version:<version> timestamp:<yyyymmdd> -->", newest first.
struct VersionHistory
{
    // The history as HTML, braces restored.
    QString text;
    // The version of the first marker; empty when there is none.
    QString latestVersion;
    // Versions with a valid date that are neither the current nor the latest version, in
    // the order of the history, each once. Only versions made of numbers and dots are
    // offered, since their setup file name is formed from them.
    QStringList olderVersions;

    static VersionHistory read(const QByteArray& message, const QString& currentVersion);

    // "setup", the version without its dots, ".exe".
    static QString setupFileName(const QString& version);
};
