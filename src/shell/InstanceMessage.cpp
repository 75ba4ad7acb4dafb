/*
 * Builds and checks the frame that carries a file name between copies of the program. decode can
 * be called again on each longer buffer and tells the caller to wait, accept or drop.
 */
#include "shell/InstanceMessage.h"

#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>

namespace InstanceMessage {

namespace {

const QByteArray magic = QByteArrayLiteral("TSLY");
// The four magic bytes plus the two-byte length.
constexpr qsizetype headerSize = 6;

bool isAcceptableName(const QString& fileName)
{
    // Only absolute names, and none with a control character such as a newline.
    return fileName.startsWith(QLatin1Char('/'))
           && std::none_of(fileName.cbegin(), fileName.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

QByteArray encode(const QString& fileName)
{
    const QByteArray name = fileName.toUtf8();
    if (!isAcceptableName(fileName) || name.size() > maxNameBytes)
        return {};
    QByteArray frame = magic;
    char length[2];
    qToBigEndian(quint16(name.size()), length);
    frame.append(length, 2);
    return frame + name;
}

Decoded decode(const QByteArray& received)
{
    // Compares only as much of the magic as has arrived: a buffer holding "TS" is Incomplete,
    // while any wrong byte is Invalid at once.
    const qsizetype magicBytes = std::min(received.size(), magic.size());
    if (received.left(magicBytes) != magic.left(magicBytes))
        return {Status::Invalid, {}};
    if (received.size() < headerSize)
        return {Status::Incomplete, {}};
    const qsizetype length = qFromBigEndian<quint16>(received.constData() + magic.size());
    // Bytes beyond the stated length make the frame Invalid, since a connection carries one
    // message. With length 10 the full frame is 16 bytes: 17 received is Invalid, 15 is
    // Incomplete.
    if (length == 0 || length > maxNameBytes || received.size() > headerSize + length)
        return {Status::Invalid, {}};
    if (received.size() < headerSize + length)
        return {Status::Incomplete, {}};
    // Stateless, so a UTF-8 sequence cut off at the end counts as an error instead of being held
    // for a later call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString fileName = utf8(received.mid(headerSize));
    if (utf8.hasError() || !isAcceptableName(fileName))
        return {Status::Invalid, {}};
    return {Status::Complete, fileName};
}

} // namespace InstanceMessage
