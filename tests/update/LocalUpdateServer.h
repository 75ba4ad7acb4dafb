#pragma once

#include <QCryptographicHash>
#include <QHostAddress>
#include <QMap>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <sodium.h>

#include <memory>

// An HTTP server on 127.0.0.1 for the update tests: serves the files it is given, redirects
// where told, answers 404 for others, can close the connection partway through a file, and
// can stream a body without a length, as fast as the connection takes it. Records the paths
// asked for and the bytes of streamed bodies the connection took. Lives on the test's
// thread; answers while the test waits in the event loop.
class LocalUpdateServer
{
public:
    LocalUpdateServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { acceptConnections(); });
    }

    void serve(const QString& path, const QByteArray& body) { m_files.insert(path, {body, -1}); }
    // Announces the whole body, sends the first bytes and closes the connection.
    void cutOff(const QString& path, const QByteArray& body, qsizetype sentBytes)
    {
        m_files.insert(path, {body, sentBytes});
    }

    // Answers with a chunked body of this many bytes, written as the connection drains.
    void stream(const QString& path, qint64 size) { m_streams.insert(path, size); }
    qint64 streamedBytes() const { return m_streamed; }

    void redirect(const QString& path, const QUrl& target) { m_redirects.insert(path, target); }
    // Answers 401 to every request without these basic credentials.
    void requireCredentials(const QByteArray& user, const QByteArray& password)
    {
        m_authorization = "Authorization: Basic " + (user + ':' + password).toBase64();
    }

    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    QStringList requested;

private:
    struct File
    {
        QByteArray body;
        qsizetype sentBytes;
    };

    void acceptConnections()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void answer(QTcpSocket* socket)
    {
        const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        if (!request.contains("\r\n\r\n"))
            return;
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        requested.append(path);
        const auto file = m_files.constFind(path);
        if (!m_authorization.isEmpty() && !request.contains(m_authorization)) {
            socket->write("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"updates\"\r\n"
                          "Content-Length: 0\r\nConnection: close\r\n\r\n");
        } else if (m_redirects.contains(path)) {
            socket->write("HTTP/1.1 302 Found\r\nContent-Length: 0\r\nConnection: close\r\nLocation: "
                          + m_redirects.value(path).toEncoded() + "\r\n\r\n");
        } else if (m_streams.contains(path)) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n"
                          "Transfer-Encoding: chunked\r\n\r\n");
            streamChunks(socket, m_streams.value(path));
            return;
        } else if (file == m_files.cend()) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        } else {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n"
                          "Content-Length: " + QByteArray::number(file->body.size()) + "\r\n\r\n");
            socket->write(file->sentBytes < 0 ? file->body : file->body.left(file->sentBytes));
        }
        socket->disconnectFromHost();
    }

    // Keeps a few chunks waiting in the socket; the rest follows as the client reads.
    void streamChunks(QTcpSocket* socket, qint64 size)
    {
        constexpr qint64 chunkSize = 64 * 1024;
        const QByteArray chunk = QByteArray::number(chunkSize, 16) + "\r\n" + QByteArray(chunkSize, 'z') + "\r\n";
        auto left = std::make_shared<qint64>(size);
        auto fill = [socket, left, chunk, chunkSize] {
            while (*left > 0 && socket->bytesToWrite() < 4 * chunk.size()) {
                socket->write(chunk);
                *left -= chunkSize;
            }
            if (*left <= 0 && socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, fill](qint64 written) {
            m_streamed += written;
            fill();
        });
        fill();
    }

    QTcpServer m_server;
    QMap<QString, qint64> m_streams;
    qint64 m_streamed = 0;
    QMap<QString, File> m_files;
    QMap<QString, QUrl> m_redirects;
    QByteArray m_authorization;
};

// An Ed25519 key pair made for one test, in the forms the update component reads.
class TestSigningKey
{
public:
    TestSigningKey()
    {
        if (sodium_init() < 0)
            qFatal("libsodium did not start");
        crypto_sign_keypair(m_public, m_secret);
    }

    QString publicKey() const
    {
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(m_public), sizeof m_public).toBase64());
    }

    // The detached signature file of the data: the signature in base64.
    QByteArray signatureFile(const QByteArray& data) const
    {
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(data.constData()),
                             static_cast<unsigned long long>(data.size()), m_secret);
        return QByteArray(reinterpret_cast<const char*>(signature), sizeof signature).toBase64() + "\n";
    }

    // Serves the data and its signature file beside it.
    void serveSigned(LocalUpdateServer& server, const QString& path, const QByteArray& data) const
    {
        server.serve(path, data);
        server.serve(path + ".sig", signatureFile(data));
    }

private:
    unsigned char m_public[crypto_sign_PUBLICKEYBYTES];
    unsigned char m_secret[crypto_sign_SECRETKEYBYTES];
};

inline QByteArray sha256Hex(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// An update information file offering the version with the setup at the address, and the
// hash of the setup when it is given.
inline QByteArray informationFile(const QString& version, const QUrl& setup, const QByteArray& message = "{}",
                                  const QByteArray& setupData = QByteArray())
{
    const QByteArray hash = setupData.isNull() ? QByteArray() : "#hash=" + sha256Hex(setupData) + "\r\n";
    return "[update]\r\n#version=" + version.toLatin1() + "\r\n#date=20240301\r\n#url=" + setup.toEncoded()
        + "\r\n" + hash + "#method=1\r\n#message=" + message + "\r\n";
}
