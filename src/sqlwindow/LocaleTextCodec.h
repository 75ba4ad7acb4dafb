#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Text in the character set of the current locale (LC_CTYPE), the stand-in for the system's
// ANSI code page. Conversion throws only for a character set iconv does not know: bytes not
// valid in the character set read as U+FFFD, and characters it cannot represent are written
// as the C library transliterates them, or as '?'.
class LocaleTextCodec
{
public:
    static QString toUnicode(QByteArrayView bytes);
    static QByteArray fromUnicode(QStringView text);
    // The locale's character set name, as iconv knows it.
    static QByteArray characterSet();
};
