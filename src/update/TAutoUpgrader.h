#pragma once

#include "update/TUpgradeSettings.h"
#include "update/UpdateInformation.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class QAuthenticator;
class QNetworkAccessManager;
class QTemporaryDir;
class QTemporaryFile;
class TUpgradeEvents;

// The update component: fetches the update information file and its detached signature
// (beside the file, after any redirect),
// asks its events whether to upgrade, downloads each file with its detached signature into
// a fresh private folder, and starts the setup program (the first file) only when every file
// checks out. Runs on the user-interface thread without blocking it; every outcome reaches
// the events.
//
// Nothing in the information file is believed before its signature by the publisher's key
// checked out; it binds the version to the files through their SHA-256. A file the signed
// information names must have that hash and its own signature; the setup of an older
// version the user chose, which it does not name, its own signature. The latest setup is
// downloaded only when its signed version is newer than the running program.
//
// Addresses are HTTPS, or plain HTTP to a loopback host; any other address, also as a
// redirect, is refused. Sizes are bounded while the bytes arrive: what comes from the
// network is outside input. Downloaded files get names of the component's own in the
// private folder ("setup", "file1", "file2"... with the extension of the address when it
// is a plain one); a file gets its name only after it checked out.
class TAutoUpgrader : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 maximumSignatureSize = 4096;
    // A transfer holds at most this much before the component takes it.
    static constexpr qint64 readChunkSize = 64 * 1024;

    TAutoUpgrader(TUpgradeSettings settings, TUpgradeEvents& events, QObject* parent = nullptr);
    ~TAutoUpgrader() override;

    // Starts a check and returns at once; does nothing while a check or download runs.
    void CheckUpdate();
    bool isBusy() const { return m_reply != nullptr; }

    static bool isPermittedAddress(const QUrl& url);

private:
    enum class Stage { Information, InformationSignature, File, Signature };
    // Why the component itself stopped a transfer.
    enum class Stop { None, Redirect, TooLarge, WriteFailed };

    void get(const QUrl& url, Stage stage, qint64 maximumSize);
    bool takeArrivedBytes(QNetworkReply* reply);
    bool keepArrivedBytes(const QByteArray& bytes);
    void replyFinished(QNetworkReply* reply);
    void credentialsRequired(QNetworkReply* reply, QAuthenticator* authenticator);
    void informationArrived(QNetworkReply* reply);
    void informationSignatureArrived(QNetworkReply* reply);
    void offerInformation();
    void beginUpgrade(bool latestIsNewer);
    bool createDownloadFolder();
    void downloadNextFile();
    void fileArrived(QNetworkReply* reply);
    void signatureArrived(QNetworkReply* reply);
    bool isSignedByPublisher(const QByteArray& data, const QByteArray& signature) const;
    std::optional<QByteArray> namedSha256(const QUrl& url) const;
    bool keepVerifiedFile();
    void loseFile();
    void refuse(const QString& reason);
    void endUpgrade();
    void reportProgress(qint64 received, qint64 total);
    QString currentFileText() const;

    TUpgradeSettings m_settings;
    TUpgradeEvents& m_events;
    QNetworkAccessManager* m_network;
    QPointer<QNetworkReply> m_reply;
    Stage m_stage = Stage::Information;
    Stop m_stop = Stop::None;
    qint64 m_maximumSize = 0;
    qint64 m_received = 0;
    // The body of the running transfer, but for a file, which goes to m_file.
    QByteArray m_body;

    QByteArray m_informationFile;
    UpdateInformation m_information;
    QList<QUrl> m_files;
    qsizetype m_fileIndex = 0;
    // The folder of this download; removed unless a setup program was started from it.
    std::unique_ptr<QTemporaryDir> m_downloadFolder;
    // The file being downloaded, under a temporary name until it checked out.
    std::unique_ptr<QTemporaryFile> m_file;
    int m_lastPercent = -1;
    // The verified setup program on disk; empty until it is.
    QString m_setupPath;
};
