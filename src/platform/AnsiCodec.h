#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The "ANSI" text of the program is text in the character set of the user's locale
// (nl_langinfo(CODESET), UTF-8 on most desktops), converted with iconv. The character set
// is looked up on every call, so the locale the application object set applies; when iconv
// does not know it, text passes as UTF-8.
namespace platform {

// The locale's character set name, e.g. "UTF-8" or "ANSI_X3.4-1968".
QByteArray ansiCharset();

// Characters the locale's character set cannot hold become "?".
QByteArray toAnsi(const QString& text);

// Bytes that are not valid in the locale's character set become U+FFFD.
QString fromAnsi(const QByteArray& bytes);

// The text of bytes that are all valid in the locale's character set; nothing otherwise.
std::optional<QString> fromAnsiExactly(const QByteArray& bytes);

} // namespace platform
