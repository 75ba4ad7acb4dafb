#pragma once

#include "core/UnicodeText.h"
#include "script/ScriptEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// A byte order mark at the start of a script file: its bytes, the Unicode form of the text
// after it and the encoding that writes the file back with the same mark. The SQL window and
// tessaly-cli both read a script's first bytes here, so that they take the same files in the
// same form.
class ByteOrderMark
{
public:
    // The mark `bytes` start with, or none: EF BB BF UTF-8, FF FE 00 00 UTF-32 LE, 00 00 FE FF
    // UTF-32 BE, FF FE UTF-16 LE, FE FF UTF-16 BE. The UTF-32 LE mark is tried before the
    // UTF-16 LE mark it starts with.
    static std::optional<ByteOrderMark> find(QByteArrayView bytes);
    // The mark that `encoding` writes, or none for the character sets without one.
    static std::optional<ByteOrderMark> of(ScriptEncoding encoding);

    ScriptEncoding encoding() const { return m_encoding; }

    // The text after this mark at the start of `bytes`; a U+FEFF after the mark belongs to the
    // text. Bytes that are no valid text in the mark's form raise UnicodeText::DecodeError, its
    // offset counted from the start of `bytes`.
    QString decode(QByteArrayView bytes) const;
    // The mark followed by the text in the mark's form.
    QByteArray encode(QStringView text) const;

private:
    constexpr ByteOrderMark(QByteArrayView bytes, UnicodeText::Form form, ScriptEncoding encoding)
        : m_bytes(bytes), m_form(form), m_encoding(encoding)
    {
    }
    // Every mark, in the order find tries them.
    static const std::array<ByteOrderMark, 5>& marks();

    QByteArrayView m_bytes;
    UnicodeText::Form m_form;
    ScriptEncoding m_encoding;
};
