/*
 * Decodes and encodes text in UTF-8, UTF-16 and UTF-32 of either byte order. decode hands the
 * bytes to a Decoder, whose loop for each form builds the result in a TextBuilder. At the first
 * malformed unit the Decoder throws a DecodeError that carries the byte offset. encode and
 * repaired walk a QStringView by code point with forEachCodePoint, which turns each lone surrogate
 * into U+FFFD, so lone surrogates never reach their output.
 */
#include "core/UnicodeText.h"

#include "core/Translation.h"
#include "core/Utf8.h"

namespace UnicodeText {

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;
constexpr char32_t lastCodePoint = 0x10FFFF;

bool isSurrogate(char32_t value)
{
    return value >= 0xD800 && value <= 0xDFFF;
}

bool isHighSurrogate(char32_t value)
{
    return value >= 0xD800 && value <= 0xDBFF;
}

bool isLowSurrogate(char32_t value)
{
    return value >= 0xDC00 && value <= 0xDFFF;
}

bool isBigEndian(Form form)
{
    return form == Form::Utf16BE || form == Form::Utf32BE;
}

// Appends decoded code points to a text sized for the worst case, which is cut to fit at
// the end.
class TextBuilder
{
public:
    // The caller passes the largest number of UTF-16 units the input can give, so append writes
    // through m_next without bounds checks.
    explicit TextBuilder(qsizetype maximumUnits) : m_text(maximumUnits, Qt::Uninitialized), m_next(m_text.data()) {}

    void append(char32_t codePoint)
    {
        if (codePoint < 0x10000) {
            *m_next++ = QChar(char16_t(codePoint));
            return;
        }
        *m_next++ = QChar::highSurrogate(codePoint);
        *m_next++ = QChar::lowSurrogate(codePoint);
    }

    QString take()
    {
        m_text.truncate(m_next - m_text.constData());
        return std::move(m_text);
    }

private:
    QString m_text;
    QChar* m_next;
};

class Decoder
{
public:
    // firstOffset is added to every offset a DecodeError reports, so a slice of a larger buffer
    // reports positions in that buffer.
    Decoder(QByteArrayView bytes, Form form, qsizetype firstOffset)
        : m_data(reinterpret_cast<const uchar*>(bytes.data())), m_size(bytes.size()), m_form(form),
          m_firstOffset(firstOffset)
    {
    }

    QString utf8() const
    {
        TextBuilder text(m_size);
        qsizetype at = 0;
        while (at < m_size) {
            const uchar lead = m_data[at];
            if (lead < 0x80) {
                text.append(lead);
                ++at;
                continue;
            }
            const int length = Utf8::sequenceLength(lead);
            if (length == 0)
                fail(tr_("an invalid UTF-8 sequence"), at);
            for (int next = 1; next < length; ++next) {
                // A sequence running past the end is reported at its lead byte, as are all UTF-8
                // faults.
                if (at + next >= m_size)
                    fail(tr_("a UTF-8 sequence cut short"), at);
                if (!Utf8::isContinuation(m_data[at + next]))
                    fail(tr_("an invalid UTF-8 sequence"), at);
            }
            const char32_t codePoint = Utf8::decode(m_data + at, length);
            // Rejects overlong forms (a value below the smallest for its length), values past
            // U+10FFFF and encoded surrogates.
            if (codePoint < Utf8::smallestOfLength(length) || codePoint > lastCodePoint || isSurrogate(codePoint))
                fail(tr_("an invalid UTF-8 sequence"), at);
            text.append(codePoint);
            at += length;
        }
        return text.take();
    }

    QString utf16() const
    {
        // Each two bytes give one UTF-16 unit, so m_size / 2 units suffice.
        TextBuilder text(m_size / 2);
        const qsizetype units = m_size / 2;
        for (qsizetype unit = 0; unit < units; ++unit) {
            const char32_t value = unitAt(unit * 2, 2);
            if (!isSurrogate(value)) {
                text.append(value);
                continue;
            }
            // A low surrogate first, a high one at the last unit, or a high one followed by a unit
            // that is not low all fail at the first unit's byte.
            if (isLowSurrogate(value) || unit + 1 >= units || !isLowSurrogate(unitAt(unit * 2 + 2, 2)))
                fail(tr_("a surrogate without its pair"), unit * 2);
            ++unit;
            text.append(QChar::surrogateToUcs4(char16_t(value), char16_t(unitAt(unit * 2, 2))));
        }
        // The odd byte is checked after the loop, so a surrogate fault earlier in the text is
        // reported first.
        if (m_size % 2 != 0)
            fail(tr_("a trailing odd byte"), m_size - 1);
        return text.take();
    }

    QString utf32() const
    {
        // Each four bytes may need two UTF-16 units, so m_size / 2 units cover the worst case.
        TextBuilder text(m_size / 2);
        const qsizetype units = m_size / 4;
        for (qsizetype unit = 0; unit < units; ++unit) {
            const char32_t value = unitAt(unit * 4, 4);
            if (value > lastCodePoint)
                fail(tr_("a code point past U+10FFFF"), unit * 4);
            if (isSurrogate(value))
                fail(tr_("a surrogate code point"), unit * 4);
            text.append(value);
        }
        // A partial unit at the end is reported at its first byte, after any fault in the whole
        // units.
        if (m_size % 4 != 0)
            fail(tr_("an incomplete code unit at the end"), units * 4);
        return text.take();
    }

private:
    char32_t unitAt(qsizetype offset, int width) const
    {
        char32_t value = 0;
        for (int index = 0; index < width; ++index) {
            // The value is built most significant byte first: big-endian takes the bytes in order
            // and little-endian from the last, so the LE bytes 41 00 give 0x0041.
            const int byte = isBigEndian(m_form) ? index : width - 1 - index;
            value = (value << 8) | m_data[offset + byte];
        }
        return value;
    }

    [[noreturn]] void fail(const QString& problem, qsizetype offset) const
    {
        throw DecodeError(m_form, problem, m_firstOffset + offset);
    }

    const uchar* m_data;
    qsizetype m_size;
    Form m_form;
    qsizetype m_firstOffset;
};

template <typename Append>
void forEachCodePoint(QStringView text, Append append)
{
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at].unicode();
        // Only a high surrogate directly followed by a low one forms a pair; in D800 0041 the D800
        // becomes U+FFFD and the 0041 stays.
        if (isHighSurrogate(unit) && at + 1 < text.size() && isLowSurrogate(text[at + 1].unicode())) {
            append(QChar::surrogateToUcs4(unit, text[++at].unicode()));
            continue;
        }
        append(isSurrogate(unit) ? replacementCharacter : char32_t(unit));
    }
}

void appendUnit(QByteArray& bytes, char32_t value, int width, bool bigEndian)
{
    for (int index = 0; index < width; ++index) {
        // Little-endian emits the lowest byte first: 0x263A at width 2 gives 3A 26, and big-endian
        // gives 26 3A.
        const int shift = 8 * (bigEndian ? width - 1 - index : index);
        bytes.append(char((value >> shift) & 0xFF));
    }
}

void appendUtf8(QByteArray& bytes, char32_t codePoint)
{
    char sequence[4];
    // The pointer Utf8::encode returns marks the end of its bytes, so the difference is the
    // sequence length.
    bytes.append(sequence, Utf8::encode(codePoint, sequence) - sequence);
}

} // namespace

QString formName(Form form)
{
    switch (form) {
    case Form::Utf8:
        return QStringLiteral("UTF-8");
    case Form::Utf16LE:
    case Form::Utf16BE:
        return QStringLiteral("UTF-16");
    case Form::Utf32LE:
    case Form::Utf32BE:
        break;
    }
    return QStringLiteral("UTF-32");
}

DecodeError::DecodeError(Form form, const QString& problem, qsizetype byteOffset)
    : std::runtime_error(tr_("Not valid %1 text: %2 at byte offset %3.")
                             .arg(formName(form), problem, QString::number(byteOffset))
                             .toStdString()),
      m_description(tr_("not valid %1 text: %2 at byte offset %3").arg(formName(form), problem, QString::number(byteOffset))),
      m_byteOffset(byteOffset)
{
}

QString decode(QByteArrayView bytes, Form form, qsizetype firstOffset)
{
    const Decoder decoder(bytes, form, firstOffset);
    switch (form) {
    case Form::Utf8:
        return decoder.utf8();
    case Form::Utf16LE:
    case Form::Utf16BE:
        return decoder.utf16();
    case Form::Utf32LE:
    case Form::Utf32BE:
        break;
    }
    return decoder.utf32();
}

QByteArray encode(QStringView text, Form form)
{
    QByteArray bytes;
    // Reserves 3 bytes per UTF-16 unit for UTF-8, 4 for UTF-32 and 2 for UTF-16; a surrogate
    // pair's two units cover its 4 bytes in every form.
    bytes.reserve(text.size() * (form == Form::Utf8 ? 3 : form == Form::Utf32LE || form == Form::Utf32BE ? 4 : 2));
    const bool bigEndian = isBigEndian(form);
    forEachCodePoint(text, [&](char32_t codePoint) {
        if (form == Form::Utf8) {
            appendUtf8(bytes, codePoint);
        } else if (form == Form::Utf32LE || form == Form::Utf32BE) {
            appendUnit(bytes, codePoint, 4, bigEndian);
        } else if (codePoint < 0x10000) {
            appendUnit(bytes, codePoint, 2, bigEndian);
        } else {
            // Code points above U+FFFF go out as a high and then a low surrogate unit, each in the
            // chosen byte order.
            appendUnit(bytes, QChar::highSurrogate(codePoint), 2, bigEndian);
            appendUnit(bytes, QChar::lowSurrogate(codePoint), 2, bigEndian);
        }
    });
    return bytes;
}

// Returns the text with each unpaired surrogate replaced by U+FFFD, while paired surrogates and
// other units are copied unchanged.
QString repaired(QStringView text)
{
    TextBuilder result(text.size());
    forEachCodePoint(text, [&result](char32_t codePoint) { result.append(codePoint); });
    return result.take();
}

} // namespace UnicodeText
