#pragma once

#include <QHostAddress>
#include <QMap>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <sodium.h>

// An HTTP server on 127.0.0.1 for the update tests: serves the files it is given, redirects
// where told, answers 404 for others, and can close the connection partway through a file. Records the paths
// asked for. Lives on the test's thread; answers while the test waits in the event loop.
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
        } else if (file == m_files.cend()) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        } else {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n"
                          "Content-Length: " + QByteArray::number(file->body.size()) + "\r\n\r\n");
            socket->write(file->sentBytes < 0 ? file->body : file->body.left(file->sentBytes));
        }
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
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

private:
    unsigned char m_public[crypto_sign_PUBLICKEYBYTES];
    unsigned char m_secret[crypto_sign_SECRETKEYBYTES];
};

// An update information file offering the version with the setup at the address.
inline QByteArray informationFile(const QString& version, const QUrl& setup, const QByteArray& message = "{}")
{
    return "[update]\r\n#version=" + version.toLatin1() + "\r\n#date=20240301\r\n#url=" + setup.toEncoded()
        + "\r\n#method=1\r\n#message=" + message + "\r\n";
}
