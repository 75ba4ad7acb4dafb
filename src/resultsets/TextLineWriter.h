#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <cstddef>
#include <functional>
#include <string>

class QDateTime;

// Builds fixed-width text lines in UTF-8 and hands them to a sink in chunks
// that always end at a line end. Every cell is its text cut or padded with
// blanks to a width counted in display cells (DisplayWidth), followed by one
// blank. A cut falls between two characters and keeps the zero-width ones that
// follow the last character kept, up to 30 in a row (a cell's code units stay
// bounded); a wide character that would overrun the width is left out and its
// place padded, so every cell of a column ends at the same place on the
// screen. A lone surrogate is written as U+FFFD.
class TextLineWriter
{
public:
    using Sink = std::function<void(QByteArrayView chunk)>;

    // A writer of a whole text reserves room for a chunk; one that writes a few
    // lines can ask for less.
    static constexpr std::size_t chunkReserve = 320 * 1024;
    explicit TextLineWriter(const Sink& sink, std::size_t reserve = chunkReserve);

    void text(QStringView text, int width);
    // text given as UTF-8
    void utf8(QByteArrayView text, int width);
    void integer(qint64 value, int width);
    // scaled / 10^decimals, written with the decimal point
    void fixedPoint(qint64 scaled, int decimals, QChar decimalPoint, int width);
    // "yyyy-mm-dd hh:nn:ss.zzz" with the time separator
    void dateTime(const QDateTime& value, QChar timeSeparator, int width);
    struct DateTimeParts
    {
        int year, month, day, hour, minute, second, msec;
    };
    void dateTime(const DateTimeParts& value, QChar timeSeparator, int width);
    void endLine();
    void flush();

    // UTF-16 code units of UTF-8 text.
    static qsizetype utf16Length(QByteArrayView text);
    static bool isAscii(QByteArrayView text);
    // Display cells of UTF-8 text.
    static int displayWidth(QByteArrayView text);

private:
    // Where UTF-8 text is cut to width cells, and the cells it keeps.
    struct Cut
    {
        qsizetype end = 0;
        int cells = 0;
    };
    static Cut cut(QByteArrayView text, int width);
    void ascii(const char* begin, const char* end, int width);
    void pad(qsizetype count) { m_buffer.append(std::size_t(count), ' '); }
    void appendUtf8(char32_t codePoint);

    const Sink& m_sink;
    std::string m_buffer;
};
