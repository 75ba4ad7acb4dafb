#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// Keeps one running copy of the program per user: a start with a database file first
// offers the file to the copy listening on the channel, and ends when that copy takes it.
// The channel is a local socket in the user's runtime folder, readable by the user alone.
// A connection may send one message (InstanceMessage); the listening copy answers "1"
// when it takes the file (an existing regular file) and "0" when not, then hangs up.
class TInstanceChannel : public QObject
{
    Q_OBJECT
public:
    // How long either side waits for the other.
    static constexpr int TimeoutMs = 3000;

    explicit TInstanceChannel(QString serverName, QObject* parent = nullptr);
    ~TInstanceChannel() override;

    // The channel of the current user: a socket in the runtime folder (XDG_RUNTIME_DIR).
    static QString defaultServerName();

    // Sends the file, made absolute, to the copy listening on the channel and waits for its
    // answer. True when that copy took the file. Blocks: call before the event loop runs.
    bool handOver(const QString& fileName) const;
    // Starts listening, unless another copy listens already; a socket left behind by a
    // copy that ended without closing it is replaced. True while this copy listens.
    bool listen();
    bool isListening() const;

Q_SIGNALS:
    // An existing file that a later start handed over.
    void fileReceived(const QString& fileName);

private:
    bool anotherCopyListens() const;
    void acceptConnections();
    void receive(QLocalSocket* socket);
    void answer(QLocalSocket* socket, bool taken);

    QString m_serverName;
    QLocalServer* m_server = nullptr;
};
