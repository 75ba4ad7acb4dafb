#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace platform {

// A character set of one byte per character ("WINDOWS-1252", "ISO-8859-15", ...), as iconv
// knows it, made total: a byte the character set leaves undefined stands for the code point
// of the same number (0x81 is U+0081), as Windows reads such bytes. So every byte sequence
// decodes, and encoding the text gives back the same bytes.
class SingleByteCodec
{
public:
    // Raises std::runtime_error when iconv does not know the character set, or when it is
    // not one byte per character.
    explicit SingleByteCodec(const QByteArray& charset);

    QString decode(QByteArrayView bytes) const;
    // The position of the first character of text that the character set cannot hold.
    std::optional<qsizetype> firstUnencodable(QStringView text) const;
    // Characters the character set cannot hold become "?".
    QByteArray encode(QStringView text) const;

private:
    std::array<char16_t, 256> m_characters{};
    QHash<char16_t, char> m_bytes;
};

} // namespace platform
