#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The update information file the web site publishes: lines "key=value" with the keys
// #version, #date, #url (the setup program), #url0, #url1... (further files), #hash, #hash0,
// #hash1... (the SHA-256 of the file of the #url with the same suffix, 64 hexadecimal
// digits), #method and #message, whose value is enclosed in braces and may span lines. Other
// lines are ignored, so readers that know no #hash read the file as before.
// The file comes from outside: parse() bounds its size and throws UpdateError for a file
// that cannot be used. Nothing in it is to be believed before its signature checked out.
struct UpdateInformation
{
    static constexpr qsizetype maximumSize = 1024 * 1024;

    QString version;
    QString date;
    QString method;
    // #url first, then #url0, #url1... in the order of their numbers; as written.
    QStringList urls;
    // The SHA-256 (32 bytes) of each file of urls, at the same place; empty where none is given.
    QList<QByteArray> sha256;
    // The bytes between the braces of #message.
    QByteArray message;

    static UpdateInformation parse(const QByteArray& text);

    // True when the published version is a higher number than the reference, both read as
    // numbers separated by dots (missing parts count as 0). Throws UpdateError when the
    // published version is not such a number.
    bool isNewerThan(const QString& reference) const;
};
