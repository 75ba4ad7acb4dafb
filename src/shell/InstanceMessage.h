#pragma once

#include <QByteArray>
#include <QString>

// What a second start of the program sends to the running copy: the absolute name of the
// file it was started with. The bytes come from outside the program, so decode() takes
// nothing it has not checked: the frame, the length, the UTF-8 and the name itself.
// Frame: "TSLY", the name's byte length as two bytes (big-endian), the name in UTF-8.
namespace InstanceMessage {

inline constexpr qsizetype maxNameBytes = 4096;

enum class Status
{
    Incomplete, // a prefix of a message: wait for more
    Complete,
    Invalid, // not a message of ours: drop the connection
};

struct Decoded
{
    Status status = Status::Incomplete;
    QString fileName;
};

// The frame for an absolute file name; empty when the name cannot be sent (relative,
// too long, control characters).
QByteArray encode(const QString& fileName);
// Reads the bytes received so far on one connection.
Decoded decode(const QByteArray& received);

} // namespace InstanceMessage
