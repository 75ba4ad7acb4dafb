/*
 * Runs both ends of the single-copy channel. handOver is the blocking client used by a later
 * start; listen, acceptConnections and receive form the server side in the running copy. Each
 * accepted socket keeps its partial bytes in a dynamic property, which is decoded again on every
 * readyRead until InstanceMessage reports the message complete or invalid. A complete message
 * naming an existing file is answered "1" and signalled; any other complete message gets "0", and
 * invalid bytes get the connection dropped. A timer per socket limits how long a connection stays
 * open.
 */
#include "shell/TInstanceChannel.h"

#include "shell/InstanceMessage.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <utility>

namespace {

// The name of the per-socket property that holds the bytes received so far.
constexpr char bufferProperty[] = "receivedBytes";

void drop(QLocalSocket* socket)
{
    socket->abort();
    // deleteLater rather than delete, since drop is called from the socket's own signal handling
    // and timer.
    socket->deleteLater();
}

} // namespace

TInstanceChannel::TInstanceChannel(QString serverName, QObject* parent)
    : QObject(parent), m_serverName(std::move(serverName)), m_server(new QLocalServer(this))
{
    // UserAccessOption restricts the socket to the current user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TInstanceChannel::acceptConnections);
}

TInstanceChannel::~TInstanceChannel() = default;

QString TInstanceChannel::defaultServerName()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
        .filePath(QStringLiteral("com.orvane.Tessaly.instance"));
}

bool TInstanceChannel::handOver(const QString& fileName) const
{
    // An empty frame means the absolute name cannot be sent, so nothing is sent.
    const QByteArray message = InstanceMessage::encode(QFileInfo(fileName).absoluteFilePath());
    if (message.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(TimeoutMs))
        return false;
    socket.write(message);
    if (!socket.waitForBytesWritten(TimeoutMs))
        return false;
    // Waits until at least one answer byte arrives; each wait has its own time-out.
    while (socket.bytesAvailable() == 0) {
        if (!socket.waitForReadyRead(TimeoutMs))
            return false;
    }
    // A "0" or any other byte means the file was not taken.
    return socket.read(1) == "1";
}

bool TInstanceChannel::listen()
{
    if (m_server->isListening())
        return true;
    // A successful connection means a live server. A refused one means either no copy is running
    // or only a leftover socket file remains.
    if (anotherCopyListens())
        return false;
    // Removes a leftover socket file, which would otherwise make listen fail.
    QLocalServer::removeServer(m_serverName);
    return m_server->listen(m_serverName);
}

bool TInstanceChannel::isListening() const
{
    return m_server->isListening();
}

bool TInstanceChannel::anotherCopyListens() const
{
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    const bool connected = probe.waitForConnected(TimeoutMs);
    probe.abort();
    return connected;
}

// Each connection lives until it has sent one message, sent something else, or the
// time-out passes, whichever comes first.
void TInstanceChannel::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { receive(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The socket is the timer's context, so the timer is discarded when the socket is deleted
        // first.
        QTimer::singleShot(TimeoutMs, socket, [socket] { drop(socket); });
    }
}

void TInstanceChannel::receive(QLocalSocket* socket)
{
    // Earlier partial bytes plus the new ones, so decode always sees the message from its first
    // byte.
    const QByteArray received = socket->property(bufferProperty).toByteArray() + socket->readAll();
    const InstanceMessage::Decoded message = InstanceMessage::decode(received);
    switch (message.status) {
    case InstanceMessage::Status::Incomplete:
        socket->setProperty(bufferProperty, received);
        return;
    case InstanceMessage::Status::Invalid:
        drop(socket);
        return;
    case InstanceMessage::Status::Complete: {
        // The frame proves only that the name is absolute, so whether the file exists is checked
        // here.
        const bool taken = QFileInfo(message.fileName).isFile();
        answer(socket, taken);
        if (taken)
            Q_EMIT fileReceived(message.fileName);
        return;
    }
    }
}

void TInstanceChannel::answer(QLocalSocket* socket, bool taken)
{
    socket->write(taken ? "1" : "0");
    socket->flush();
    // Hangs up after the answer; the disconnected connection then deletes the socket.
    socket->disconnectFromServer();
}
