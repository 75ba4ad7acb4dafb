#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <stdexcept>

// Strict decoding and encoding of the Unicode forms of script files. Decoding refuses
// what the form does not allow (a surrogate without its pair, a cut or malformed UTF-8
// sequence, a code point past U+10FFFF, bytes left over at the end) instead of putting
// U+FFFD in its place, and keeps every U+FEFF of the text: a byte order mark is the
// caller's to take off. Encoding a decoded text gives back the same bytes.
namespace UnicodeText {

enum class Form { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

// "UTF-8", "UTF-16", "UTF-32": the names the error messages use.
QString formName(Form form);

// Bytes that are no valid text in the form: what is wrong, and at which byte offset.
class DecodeError : public std::runtime_error
{
public:
    DecodeError(Form form, const QString& problem, qsizetype byteOffset);

    // "not valid UTF-16 text: a surrogate without its pair at byte offset 6"
    const QString& description() const { return m_description; }
    qsizetype byteOffset() const { return m_byteOffset; }

private:
    QString m_description;
    qsizetype m_byteOffset;
};

// The text of bytes in a form; offsets in errors count from firstOffset, the position of
// the bytes in their file (after a byte order mark, for example).
QString decode(QByteArrayView bytes, Form form, qsizetype firstOffset = 0);

// The bytes of a text in a form, without a byte order mark. A surrogate without its pair
// (which no decoded text holds) becomes U+FFFD.
QByteArray encode(QStringView text, Form form);

// The text with every surrogate without its pair replaced by U+FFFD: text that every form
// can hold.
QString repaired(QStringView text);

} // namespace UnicodeText
