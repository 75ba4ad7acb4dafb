/*
 * Formats the cells of fixed-width text lines into a UTF-8 buffer and passes the buffer to the
 * sink once a line end brings it to the chunk size, so every chunk ends at a line end. Each cell
 * writer cuts its value to the column width in display cells, then pads with blanks plus one
 * separating blank. Callers end each line with endLine and call flush at the end to hand out the
 * rest. ASCII input takes a fast path that counts bytes as cells; other text is walked character
 * by character with DisplayWidth.
 */
#include "resultsets/TextLineWriter.h"

#include "core/DisplayWidth.h"
#include "core/Utf8.h"

#include <QDateTime>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// A chunk goes to the sink once the buffer holds this many bytes.
constexpr std::size_t chunkSize = 256 * 1024;

// Zero-width characters kept in a row: the most Unicode's stream-safe text
// format allows (UAX #15). A cut ends before more, so that a cell holds a
// bounded number of code units whatever the value.
constexpr int maxZeroWidthRun = 30;

// Counts a character of cellWidth into run, the zero-width characters in a
// row; whether the cut may take it.
bool withinZeroWidthRun(int cellWidth, int& run)
{
    // Any character that takes cells restarts the count at 0; the 31st zero-width character in a
    // row makes this false.
    run = cellWidth == 0 ? run + 1 : 0;
    return run <= maxZeroWidthRun;
}

// Writes the decimal digits of value, zero-padded to minDigits, before end and
// returns where they start.
char* formatDigits(char* end, quint64 value, int minDigits)
{
    // The do-while writes at least one digit, so 0 gives "0". Value 7 with minDigits 3 gives
    // "007". A value with more digits than minDigits is never shortened.
    char* position = end;
    do {
        *--position = char('0' + value % 10);
        value /= 10;
        --minDigits;
    } while (value != 0 || minDigits > 0);
    return position;
}

// Writes a character as UTF-8 at position and returns the position after it.
char* putCharacter(char* position, QChar character)
{
    return Utf8::encode(character.unicode(), position);
}

// Writes value's digits, zero-padded to minDigits, at position and returns the
// position after them.
char* putDigits(char* position, quint64 value, int minDigits)
{
    // 24 bytes hold the 20 digits of the largest quint64.
    char digits[24];
    char* start = formatDigits(digits + sizeof digits, value, minDigits);
    const std::size_t count = std::size_t(digits + sizeof digits - start);
    std::memcpy(position, start, count);
    return position + count;
}

// The bytes of the character that starts with lead: a byte that starts no UTF-8
// sequence, which stored text does not hold, counts as a character of its own.
int characterLength(unsigned char lead)
{
    return std::max(1, Utf8::sequenceLength(lead));
}

} // namespace

TextLineWriter::TextLineWriter(const Sink& sink, std::size_t reserve) : m_sink(sink) { m_buffer.reserve(reserve); }

qsizetype TextLineWriter::utf16Length(QByteArrayView text)
{
    // ASCII text has one UTF-16 unit per byte. Otherwise only lead bytes are counted (continuation
    // bytes are 10xxxxxx), and a lead of 0xF0 or above starts a four-byte sequence that needs a
    // surrogate pair: C3 A9 F0 9F 98 80 gives 1 + 2 = 3 units.
    if (isAscii(text))
        return text.size();
    qsizetype units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

void TextLineWriter::utf8(QByteArrayView text, int width)
{
    // ASCII text that fits is copied as is; width - size + 1 gives the padding plus the separating
    // blank, so "abc" in width 5 gets three blanks.
    if (text.size() <= width && isAscii(text)) {
        m_buffer.append(text.data(), std::size_t(text.size()));
        pad(width - text.size() + 1);
        return;
    }
    // The padding counts the cells kept, not the bytes, so the place of a wide character that was
    // left out is filled with blanks.
    const auto [end, cells] = cut(text, width);
    m_buffer.append(text.data(), std::size_t(end));
    pad(width - cells + 1);
}

TextLineWriter::Cut TextLineWriter::cut(QByteArrayView text, int width)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const qsizetype size = text.size();
    Cut result;
    int zeroWidthRun = 0;
    while (result.end < size) {
        // Every ASCII byte, control characters included, takes one cell here. The full check comes
        // before the byte is taken, so the text may end exactly at the width.
        if (bytes[result.end] < 0x80) {
            if (result.cells == width)
                break;
            zeroWidthRun = 0;
            ++result.end;
            ++result.cells;
            continue;
        }
        const int length = characterLength(bytes[result.end]);
        // A sequence cut short by the end of the text is dropped rather than decoded past the end.
        if (result.end + length > size)
            break;
        const int cellWidth = DisplayWidth::ofCodePoint(Utf8::decode(bytes + result.end, length));
        // For example, with width 5, 4 cells used and a two-cell character next, the cut stops at
        // 4 cells; the caller pads 2 blanks (the free cell and the separator).
        if (result.cells + cellWidth > width || !withinZeroWidthRun(cellWidth, zeroWidthRun))
            break;
        result.end += length;
        result.cells += cellWidth;
    }
    return result;
}

int TextLineWriter::displayWidth(QByteArrayView text)
{
    // Even with unlimited width, the count stops at a run of more than 30 zero-width characters or
    // at an incomplete trailing sequence.
    return cut(text, std::numeric_limits<int>::max()).cells;
}

bool TextLineWriter::isAscii(QByteArrayView text)
{
    const char* position = text.data();
    const char* end = position + text.size();
    // Eight bytes are tested at a time: memcpy into a 64-bit word avoids an unaligned read, and
    // any byte with its top bit set makes the masked word nonzero. Up to 7 remaining bytes are
    // then tested one by one.
    for (; end - position >= 8; position += 8) {
        std::uint64_t word;
        std::memcpy(&word, position, sizeof word);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; position < end; ++position) {
        if (static_cast<unsigned char>(*position) >= 0x80)
            return false;
    }
    return true;
}

void TextLineWriter::appendUtf8(char32_t codePoint)
{
    char sequence[4];
    // encode returns the end of the written sequence; its distance from the start is the byte
    // count, 1 to 4.
    m_buffer.append(sequence, std::size_t(Utf8::encode(codePoint, sequence) - sequence));
}

void TextLineWriter::text(QStringView text, int width)
{
    const qsizetype size = text.size();
    const qsizetype cut = std::min<qsizetype>(size, width);
    const char16_t* units = text.utf16();
    // Only the units that fit are tested, so a long value whose non-ASCII part lies beyond the
    // width still takes this path; each unit is narrowed to one byte and one cell.
    if (std::all_of(units, units + cut, [](char16_t unit) { return unit < 0x80; })) {
        const std::size_t start = m_buffer.size();
        m_buffer.resize(start + std::size_t(cut));
        std::transform(units, units + cut, m_buffer.begin() + std::ptrdiff_t(start),
                       [](char16_t unit) { return char(unit); });
        pad(width - cut + 1);
        return;
    }
    qsizetype written = 0;
    int cells = 0;
    int zeroWidthRun = 0;
    while (written < size) {
        qsizetype length = 1;
        char32_t codePoint = DisplayWidth::codePointAt(text, written, &length);
        // A surrogate returned with length 1 is unpaired, so U+FFFD is written in its place to
        // keep the UTF-8 output well-formed.
        if (length == 1 && QChar::isSurrogate(codePoint))
            codePoint = 0xFFFD;
        const int cellWidth = DisplayWidth::ofCodePoint(codePoint);
        if (cells + cellWidth > width || !withinZeroWidthRun(cellWidth, zeroWidthRun))
            break;
        appendUtf8(codePoint);
        written += length;
        cells += cellWidth;
    }
    pad(width - cells + 1);
}

void TextLineWriter::ascii(const char* begin, const char* end, int width)
{
    // ASCII bytes are cells, so the cut takes the first width bytes. A number wider than its
    // column keeps its sign and leading digits.
    const qsizetype length = std::min<qsizetype>(end - begin, width);
    m_buffer.append(begin, std::size_t(length));
    pad(width - length + 1);
}

void TextLineWriter::integer(qint64 value, int width)
{
    char digits[24];
    char* end = digits + sizeof digits;
    // The magnitude is computed unsigned so that the most negative qint64 becomes 2^63 without
    // signed overflow.
    const quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    char* start = formatDigits(end, magnitude, 1);
    if (value < 0)
        *--start = '-';
    ascii(start, end, width);
}

void TextLineWriter::fixedPoint(qint64 scaled, int decimals, QChar decimalPoint, int width)
{
    char text[48];
    char* position = text;
    const quint64 magnitude = scaled < 0 ? quint64(0) - quint64(scaled) : quint64(scaled);
    // divisor is 10^decimals. Scaled -12345 with 2 decimals gives "-", then "123", the decimal
    // point and "45"; scaled -5 gives "-0.05", the sign being taken from scaled and not from the
    // integer part.
    quint64 divisor = 1;
    for (int i = 0; i < decimals; ++i)
        divisor *= 10;
    if (scaled < 0)
        *position++ = '-';
    position = putDigits(position, magnitude / divisor, 1);
    position = putCharacter(position, decimalPoint);
    position = putDigits(position, magnitude % divisor, decimals);
    utf8(QByteArrayView(text, position - text), width);
}

void TextLineWriter::dateTime(const QDateTime& value, QChar timeSeparator, int width)
{
    const QDate date = value.date();
    const QTime time = value.time();
    // Splitting into parts, milliseconds included, gives both overloads the same format.
    dateTime(DateTimeParts{date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                           time.msec()},
             timeSeparator, width);
}

void TextLineWriter::dateTime(const DateTimeParts& value, QChar timeSeparator, int width)
{
    char text[64];
    char* position = text;
    // A negative year becomes '-' followed by its zero-padded magnitude: year -44 gives "-0044". A
    // five-digit year keeps all five digits.
    if (value.year < 0)
        *position++ = '-';
    position = putDigits(position, quint64(std::abs(value.year)), 4);
    *position++ = '-';
    position = putDigits(position, quint64(value.month), 2);
    *position++ = '-';
    position = putDigits(position, quint64(value.day), 2);
    *position++ = ' ';
    position = putDigits(position, quint64(value.hour), 2);
    // The separator may be non-ASCII, so it is written as UTF-8 and the line goes through utf8(),
    // which counts cells.
    position = putCharacter(position, timeSeparator);
    position = putDigits(position, quint64(value.minute), 2);
    position = putCharacter(position, timeSeparator);
    position = putDigits(position, quint64(value.second), 2);
    *position++ = '.';
    position = putDigits(position, quint64(value.msec), 3);
    utf8(QByteArrayView(text, position - text), width);
}

void TextLineWriter::endLine()
{
    // The buffer is flushed only at a line end once it holds 256 KiB, so each chunk ends with
    // "\r\n". The 320 KiB reserve leaves 64 KiB above the threshold for the line that crosses it.
    m_buffer.append("\r\n", 2);
    if (m_buffer.size() >= chunkSize)
        flush();
}

void TextLineWriter::flush()
{
    // An empty buffer sends no empty chunk to the sink.
    if (m_buffer.empty())
        return;
    m_sink(QByteArrayView(m_buffer.data(), qsizetype(m_buffer.size())));
    m_buffer.clear();
}
