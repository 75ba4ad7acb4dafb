#include "platform/AnsiCodec.h"

#include "platform/IconvHandle.h"

#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <langinfo.h>

namespace platform {

namespace {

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

// Converts all of input; an input sequence that cannot be converted is skipped
// (skipLength tells how many bytes), the replacement is written in its place and
// replaced is set. Nothing when iconv does not know one of the character sets.
std::optional<QByteArray> convert(const char* to, const char* from, const QByteArray& input,
                                  const QByteArray& replacement, int (*skipLength)(unsigned char),
                                  bool* replaced = nullptr)
{
    IconvHandle handle(to, from);
    if (!handle.isValid())
        return std::nullopt;

    QByteArray output;
    char buffer[4096];
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(handle.get(), &in, &inLeft, &out, &outLeft);
        output.append(buffer, static_cast<qsizetype>(out - buffer));
        if (result != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        const size_t skip = std::min(inLeft, static_cast<size_t>(skipLength(static_cast<unsigned char>(*in))));
        in += skip;
        inLeft -= skip;
        output.append(replacement);
        if (replaced)
            *replaced = true;
    }
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    iconv(handle.get(), nullptr, nullptr, &out, &outLeft);
    output.append(buffer, static_cast<qsizetype>(out - buffer));
    return output;
}

// iconv's UTF-8 passes sequences that Unicode does not allow (code points past U+10FFFF):
// its output is checked again on the way into a QString.
QString fromAnsiConverting(const QByteArray& bytes, bool* replaced)
{
    const QByteArray charset = ansiCharset();
    const auto utf8 = convert("UTF-8", charset.constData(), bytes, QByteArrayLiteral("\xEF\xBF\xBD"),
                              [](unsigned char) { return 1; }, replaced);
    QStringDecoder decoder(QStringConverter::Utf8);
    QString text = decoder.decode(utf8.value_or(bytes));
    if (replaced && decoder.hasError())
        *replaced = true;
    return text;
}

} // namespace

QByteArray ansiCharset()
{
    return QByteArray(nl_langinfo(CODESET));
}

QByteArray toAnsi(const QString& text)
{
    const QByteArray charset = ansiCharset();
    const QByteArray utf8 = text.toUtf8();
    return convert(charset.constData(), "UTF-8", utf8, QByteArrayLiteral("?"), utf8SequenceLength).value_or(utf8);
}

QString fromAnsi(const QByteArray& bytes)
{
    return fromAnsiConverting(bytes, nullptr);
}

std::optional<QString> fromAnsiExactly(const QByteArray& bytes)
{
    bool replaced = false;
    QString text = fromAnsiConverting(bytes, &replaced);
    if (replaced)
        return std::nullopt;
    return text;
}

} // namespace platform
