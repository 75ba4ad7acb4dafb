#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The form in which a script file is read and written again: UTF-16 little-endian with the
// mark FF FE (Unicode), the locale's character set without a mark (Ascii), UTF-8 with the
// mark EF BB BF, UTF-16 big-endian with the mark FE FF, UTF-32 with the mark FF FE 00 00
// (little-endian) or 00 00 FE FF (big-endian), or a character set of one byte per character
// for files in none of these (Windows-1252 is the guess for them).
enum class ScriptEncoding {
    Unicode,
    Ascii,
    Utf8,
    Utf16BE,
    Utf32LE,
    Utf32BE,
    Windows1252,
    Windows1250,
    Windows1251,
    Latin1,
    Latin9,
};

// "Unicode", "Ascii", "UTF-8", "Windows-1252", ...: what the status bar shows.
QString scriptEncodingName(ScriptEncoding encoding);

// The encodings of one byte per character that a script can be read in, the guess first.
QList<ScriptEncoding> singleByteEncodings();
bool isSingleByte(ScriptEncoding encoding);
// The iconv name of a single-byte encoding's character set.
QByteArray charsetOf(ScriptEncoding encoding);
