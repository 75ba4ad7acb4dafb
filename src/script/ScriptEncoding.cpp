/*
 * Maps ScriptEncoding values to display names and to single-byte character set names, and tells
 * which values are single-byte. Unicode and Ascii get translated names, the multi-byte forms get
 * fixed names, and the single-byte sets are named by their character set.
 */
#include "script/ScriptEncoding.h"

#include "core/Translation.h"

QString scriptEncodingName(ScriptEncoding encoding)
{
    switch (encoding) {
    case ScriptEncoding::Unicode:
        return tr_("Unicode");
    case ScriptEncoding::Ascii:
        return tr_("Ascii");
    case ScriptEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case ScriptEncoding::Utf16BE:
        return QStringLiteral("UTF-16BE");
    case ScriptEncoding::Utf32LE:
        return QStringLiteral("UTF-32LE");
    case ScriptEncoding::Utf32BE:
        return QStringLiteral("UTF-32BE");
    case ScriptEncoding::Windows1252:
    case ScriptEncoding::Windows1250:
    case ScriptEncoding::Windows1251:
    case ScriptEncoding::Latin1:
    case ScriptEncoding::Latin9:
        // The single-byte cases leave the switch so that their shown name is the character set
        // name; for example, Latin9 shows as ISO-8859-15.
        break;
    }
    return QString::fromLatin1(charsetOf(encoding));
}

QList<ScriptEncoding> singleByteEncodings()
{
    return {ScriptEncoding::Windows1252, ScriptEncoding::Windows1250, ScriptEncoding::Windows1251,
            ScriptEncoding::Latin1, ScriptEncoding::Latin9};
}

bool isSingleByte(ScriptEncoding encoding)
{
    // Builds the list on every call and searches it linearly.
    return singleByteEncodings().contains(encoding);
}

QByteArray charsetOf(ScriptEncoding encoding)
{
    switch (encoding) {
    case ScriptEncoding::Windows1250:
        return QByteArrayLiteral("Windows-1250");
    case ScriptEncoding::Windows1251:
        return QByteArrayLiteral("Windows-1251");
    case ScriptEncoding::Latin1:
        return QByteArrayLiteral("ISO-8859-1");
    case ScriptEncoding::Latin9:
        return QByteArrayLiteral("ISO-8859-15");
    default:
        // Every value not listed, including Unicode, Ascii and the UTF forms, yields Windows-1252.
        return QByteArrayLiteral("Windows-1252");
    }
}
