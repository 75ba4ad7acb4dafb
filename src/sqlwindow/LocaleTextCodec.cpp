/*
 * Converts text between Unicode and the locale's character set, as nl_langinfo(CODESET) reports
 * it. A UTF-8 locale passes bytes straight through Qt's UTF-8 conversion; any other locale goes
 * through iconv, via UTF-8, using a loop that substitutes a replacement for input it cannot
 * convert and skips past it.
 */
#include "sqlwindow/LocaleTextCodec.h"

#include <iconv.h>
#include <libintl.h>
#include <langinfo.h>

#include <cerrno>
#include <memory>
#include <stdexcept>

namespace {

bool isUtf8(const QByteArray& characterSet)
{
    const QByteArray name = characterSet.toUpper();
    return name == "UTF-8" || name == "UTF8";
}

// Closes the iconv descriptor when the handle leaves scope, including when the loop exits early.
struct IconvCloser
{
    void operator()(iconv_t descriptor) const { iconv_close(descriptor); }
};
using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

// Length of the UTF-8 sequence starting with `lead`, at least 1.
int utf8SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Converts with iconv, or throws when iconv knows no such conversion. Where the input cannot
// be converted, writes `replacement` and skips `skip(next input byte)` bytes of it.
template <typename Skip>
QByteArray convert(const QByteArray& to, const QByteArray& from, QByteArrayView input,
                   QByteArrayView replacement, Skip skip)
{
    const iconv_t opened = iconv_open(to.constData(), from.constData());
    if (opened == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(QString::fromUtf8(gettext("The character set %1 cannot be converted to %2."))
                                     .arg(QString::fromLatin1(from), QString::fromLatin1(to))
                                     .toStdString());
    const IconvHandle descriptor(opened);
    QByteArray output;
    char buffer[4096];
    char* in = const_cast<char*>(input.data());
    size_t inLeft = size_t(input.size());
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(descriptor.get(), &in, &inLeft, &out, &outLeft);
        output.append(buffer, out - buffer);
        // E2BIG only means the buffer filled, so the loop drains it and continues. Any other
        // error, such as an invalid or incomplete sequence, writes the replacement and skips
        // input.
        if (result != size_t(-1) || errno == E2BIG)
            continue;
        output.append(replacement.data(), replacement.size());
        // The skip is capped at the bytes left, so a truncated sequence at the end cannot step
        // past the input.
        const size_t skipped = std::min(inLeft, size_t(skip(static_cast<unsigned char>(*in))));
        in += skipped;
        inLeft -= skipped;
    }
    return output;
}

} // namespace

QByteArray LocaleTextCodec::characterSet()
{
    return QByteArray(nl_langinfo(CODESET));
}

QString LocaleTextCodec::toUnicode(QByteArrayView bytes)
{
    const QByteArray set = characterSet();
    if (isUtf8(set))
        return QString::fromUtf8(bytes);
    const QByteArray utf8 =
        convert("UTF-8", set, bytes, "\xEF\xBF\xBD", [](unsigned char) { return 1; });
    return QString::fromUtf8(utf8);
}

QByteArray LocaleTextCodec::fromUnicode(QStringView text)
{
    const QByteArray set = characterSet();
    const QByteArray utf8 = text.toUtf8();
    if (isUtf8(set))
        return utf8;
    // TRANSLIT asks iconv to approximate characters the set lacks. A character it still cannot
    // write is skipped whole by its lead byte (0xE2 skips three bytes), so it becomes a single
    // "?".
    return convert(set + "//TRANSLIT", "UTF-8", utf8, "?", utf8SequenceLength);
}
