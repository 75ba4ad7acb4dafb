/*
 * Builds a two-way table for a character set of one byte per character by passing each of the 256
 * bytes through iconv to UTF-16LE; decode and encode then only look bytes and characters up, with
 * no iconv call.
 */
#include "platform/SingleByteCodec.h"

#include "platform/IconvHandle.h"

#include <cerrno>
#include <stdexcept>
#include <string>

namespace platform {

namespace {

[[noreturn]] void refuse(const QByteArray& charset, const char* problem)
{
    throw std::runtime_error("The character set " + charset.toStdString() + " " + problem + ".");
}

// The character of one byte; nothing when the character set leaves the byte undefined.
std::optional<char16_t> characterOf(const IconvHandle& handle, const QByteArray& charset, unsigned char byte)
{
    char input = char(byte);
    char output[8];
    char* in = &input;
    size_t inLeft = 1;
    char* out = output;
    size_t outLeft = sizeof output;
    // Resets the shift state so that no earlier byte affects this one.
    iconv(handle.get(), nullptr, nullptr, nullptr, nullptr);
    if (iconv(handle.get(), &in, &inLeft, &out, &outLeft) == size_t(-1)) {
        // EILSEQ marks an undefined byte; any other failure means a byte cannot stand alone.
        if (errno == EILSEQ)
            return std::nullopt;
        refuse(charset, "is not one byte per character");
    }
    // Exactly one UTF-16 unit may come out; a surrogate pair or no output is refused.
    if (out - output != 2)
        refuse(charset, "is not one byte per character");
    return char16_t(static_cast<unsigned char>(output[0]) | (static_cast<unsigned char>(output[1]) << 8));
}

} // namespace

SingleByteCodec::SingleByteCodec(const QByteArray& charset)
{
    const IconvHandle handle("UTF-16LE", charset.constData());
    if (!handle.isValid())
        refuse(charset, "is not available");
    for (int byte = 0; byte < 256; ++byte)
        m_characters[std::size_t(byte)] = characterOf(handle, charset, static_cast<unsigned char>(byte)).value_or(char16_t(byte));
    for (int byte = 0; byte < 256; ++byte) {
        const char16_t character = m_characters[std::size_t(byte)];
        // Distinct characters keep encoding reversible; the fallback above can collide with a
        // defined byte's character.
        if (m_bytes.contains(character))
            refuse(charset, "gives two bytes the same character");
        m_bytes.insert(character, char(byte));
    }
}

QString SingleByteCodec::decode(QByteArrayView bytes) const
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* next = text.data();
    for (const char byte : bytes)
        *next++ = QChar(m_characters[static_cast<unsigned char>(byte)]);
    return text;
}

std::optional<qsizetype> SingleByteCodec::firstUnencodable(QStringView text) const
{
    for (qsizetype at = 0; at < text.size(); ++at) {
        // Checks single UTF-16 units; a surrogate pair is never in the table, so it counts as
        // unencodable at its first half.
        if (!m_bytes.contains(text[at].unicode()))
            return at;
    }
    return std::nullopt;
}

QByteArray SingleByteCodec::encode(QStringView text) const
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* next = bytes.data();
    for (const QChar character : text)
        *next++ = m_bytes.value(character.unicode(), '?');
    return bytes;
}

} // namespace platform
