#pragma once

#include "update/TUpgradeSettings.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QAuthenticator;
class QNetworkAccessManager;
class TUpgradeEvents;

// The update component: fetches the update information file, asks its events whether to
// upgrade, downloads each file with its detached signature into the download folder, and
// starts the setup program (the first file) only when every signature checks out. Runs on
// the user-interface thread without blocking it; every outcome reaches the events.
//
// Addresses are HTTPS, or plain HTTP to a loopback host; any other address, also as a
// redirect, is refused. Sizes are bounded: what comes from the network is outside input.
// A file is written to the folder only after its signature has checked out.
class TAutoUpgrader : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 maximumSetupSize = 512LL * 1024 * 1024;
    static constexpr qint64 maximumSignatureSize = 4096;

    TAutoUpgrader(TUpgradeSettings settings, TUpgradeEvents& events, QObject* parent = nullptr);
    ~TAutoUpgrader() override;

    // Starts a check and returns at once; does nothing while a check or download runs.
    void CheckUpdate();
    bool isBusy() const { return m_reply != nullptr; }

    static bool isPermittedAddress(const QUrl& url);

private:
    enum class Stage { Information, File, Signature };

    void get(const QUrl& url, Stage stage, qint64 maximumSize);
    void replyFinished(QNetworkReply* reply);
    void credentialsRequired(QNetworkReply* reply, QAuthenticator* authenticator);
    void informationArrived(QNetworkReply* reply);
    void beginUpgrade(const QByteArray& message, QStringList files);
    void downloadNextFile();
    void fileArrived(QNetworkReply* reply);
    void signatureArrived(QNetworkReply* reply);
    bool isSignedByPublisher(const QByteArray& data, const QByteArray& signature) const;
    bool saveVerifiedFile(const QByteArray& data);
    void loseFile();
    void endUpgrade();
    void reportProgress(qint64 received, qint64 total);
    QString currentFileText() const;

    TUpgradeSettings m_settings;
    TUpgradeEvents& m_events;
    QNetworkAccessManager* m_network;
    QPointer<QNetworkReply> m_reply;
    Stage m_stage = Stage::Information;
    // Set when the component itself stopped the reply (refused redirect, too much data).
    bool m_refused = false;

    QList<QUrl> m_files;
    qsizetype m_fileIndex = 0;
    QByteArray m_fileData;
    int m_lastPercent = -1;
    // The verified setup program on disk; empty until it is.
    QString m_setupPath;
};
