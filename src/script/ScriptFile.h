#pragma once

#include "script/ScriptEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

struct ScriptFileContents
{
    QString text;
    ScriptEncoding encoding = ScriptEncoding::Unicode;
};

// Reading and writing SQL script files. Every failure is a ScriptFileError carrying the
// heading and text of the message the window shows; nothing here touches a window.
class ScriptFile
{
public:
    // The open and save dialogs' filter and default extension.
    static QString dialogFilter();
    static QString defaultSuffix();

    static QString openFailedHeading();
    static QString saveFailedHeading();

    // True when the name holds nothing but blanks and control characters.
    static bool isBlankName(const QString& fileName);

    // Reads the script in `fileName`, its encoding chosen by its first bytes (see decode).
    static ScriptFileContents load(const QString& fileName);
    // Reads the script in `fileName` in a single-byte encoding the user chose.
    static QString loadIn(const QString& fileName, ScriptEncoding encoding);
    // Writes `text` to `fileName`. The text goes to a temporary file in the same folder that
    // replaces the old file only when complete, so a failed save leaves the old file as it was.
    static void save(const QString& fileName, const QString& text, ScriptEncoding encoding);

    // The SQL window's lenient reading. The encoding comes from the byte order mark
    // (ByteOrderMark::find: UTF-8, UTF-16 or UTF-32); the mark is dropped, and bytes after it
    // that are no valid text in its form raise UnicodeText::DecodeError. Without a mark: the
    // locale's character set (Ascii) when every byte is valid in it, else Windows-1252;
    // nothing is ever replaced. For every accepted input, encode(decode(bytes)) gives back the
    // same bytes.
    static ScriptFileContents decode(QByteArrayView bytes);
    // tessaly-cli's strict reading: the text in the form of the byte order mark, as decode
    // reads it, and UTF-8 without one; bytes that are no valid text raise
    // UnicodeText::DecodeError with the offset of the first.
    static QString decodeStrictly(QByteArrayView bytes);
    // Bytes read in a single-byte encoding; every byte sequence is text in one.
    static QString decodeIn(QByteArrayView bytes, ScriptEncoding encoding);
    // The bytes of the text with the encoding's mark, if it has one. Ascii writes "?" for a
    // character the locale's character set cannot hold; a single-byte encoding refuses such
    // a character with std::runtime_error naming it and its line.
    static QByteArray encode(const QString& text, ScriptEncoding encoding);
};
