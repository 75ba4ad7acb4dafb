#pragma once

#include "sqlwindow/ScriptEncoding.h"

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

    // Reads the script in `fileName`, its encoding chosen by its first bytes.
    static ScriptFileContents load(const QString& fileName);
    // Writes `text` to `fileName`. The text goes to a temporary file in the same folder that
    // replaces the old file only when complete, so a failed save leaves the old file as it was.
    static void save(const QString& fileName, const QString& text, ScriptEncoding encoding);

    // FF FE: UTF-16 LE, Unicode. FE FF: UTF-16 BE, EF BB BF: UTF-8, both Ascii; the mark is
    // dropped. Anything else, also fewer than two bytes: the locale's character set, Ascii.
    static ScriptFileContents decode(QByteArrayView bytes);
    // Unicode: FF FE and UTF-16 LE. Ascii: the locale's character set, no mark.
    static QByteArray encode(const QString& text, ScriptEncoding encoding);
};
