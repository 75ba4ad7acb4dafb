#include "update/TAutoUpgrader.h"

#include "update/TUpgradeEvents.h"
#include "update/UpdateError.h"
#include "update/UpdateInformation.h"
#include "update/UpdateSignature.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

#include <utility>

namespace {

// Failures of the connection itself (refused, host not found, timed out, closed, TLS),
// as opposed to an answer of the server such as 404.
bool isConnectionFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The name the file gets in the download folder: the last part of its path, which must be
// a plain file name.
QString downloadName(const QUrl& url)
{
    const QString name = url.fileName();
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")
        || name.contains(QLatin1Char('\\')))
        return {};
    return name;
}

QUrl signatureUrl(const QUrl& fileUrl)
{
    QUrl url = fileUrl;
    url.setPath(fileUrl.path() + QStringLiteral(".sig"));
    return url;
}

} // namespace

TAutoUpgrader::TAutoUpgrader(TUpgradeSettings settings, TUpgradeEvents& events, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_events(events),
      m_network(new QNetworkAccessManager(this))
{
    connect(m_network, &QNetworkAccessManager::authenticationRequired, this, &TAutoUpgrader::credentialsRequired);
}

// The site asks for a user name and password: the user is asked, a few times at most for one
// transfer (the site asks again after wrong ones); without an answer the transfer fails.
void TAutoUpgrader::credentialsRequired(QNetworkReply* reply, QAuthenticator* authenticator)
{
    constexpr int maximumRequests = 3;
    const int requests = reply->property("credentialRequests").toInt() + 1;
    reply->setProperty("credentialRequests", requests);
    QString user;
    QString password;
    if (requests > maximumRequests || !m_settings.askCredentials
        || !m_settings.askCredentials(reply->url().host(), authenticator->realm(), user, password))
        return;
    authenticator->setUser(user);
    authenticator->setPassword(password);
}

// A running transfer is stopped without reporting: its events may already be gone.
TAutoUpgrader::~TAutoUpgrader()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        delete m_reply;
    }
}

bool TAutoUpgrader::isPermittedAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QStringLiteral("https") || (scheme == QStringLiteral("http") && isLoopbackHost(url.host()));
}

void TAutoUpgrader::CheckUpdate()
{
    if (isBusy())
        return;
    m_files.clear();
    m_setupPath.clear();
    if (!isPermittedAddress(m_settings.informationUrl)) {
        m_events.OnNoInfoFile();
        return;
    }
    get(m_settings.informationUrl, Stage::Information, UpdateInformation::maximumSize);
}

void TAutoUpgrader::get(const QUrl& url, Stage stage, qint64 maximumSize)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(m_settings.transferTimeoutMs);
    m_stage = stage;
    m_refused = false;
    m_lastPercent = -1;
    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl& target) {
        if (isPermittedAddress(target)) {
            Q_EMIT reply->redirectAllowed();
        } else {
            m_refused = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply, maximumSize](qint64 received, qint64 total) {
        if (received > maximumSize || total > maximumSize) {
            m_refused = true;
            reply->abort();
        } else if (m_stage == Stage::File) {
            reportProgress(received, total);
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { replyFinished(reply); });
}

void TAutoUpgrader::replyFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    m_reply = nullptr;
    switch (m_stage) {
    case Stage::Information:
        informationArrived(reply);
        break;
    case Stage::File:
        fileArrived(reply);
        break;
    case Stage::Signature:
        signatureArrived(reply);
        break;
    }
}

void TAutoUpgrader::informationArrived(QNetworkReply* reply)
{
    if (!m_refused && isConnectionFailure(reply->error())) {
        m_events.OnHostUnreachable(m_settings.informationUrl.host());
        return;
    }
    if (m_refused || reply->error() != QNetworkReply::NoError) {
        m_events.OnNoInfoFile();
        return;
    }
    UpdateInformation information;
    try {
        information = UpdateInformation::parse(reply->readAll());
        if (!information.isNewerThan(m_settings.versionNumber)) {
            m_events.OnNoUpdateAvailable();
            return;
        }
    } catch (const UpdateError&) {
        m_events.OnNoInfoFile();
        return;
    }
    beginUpgrade(information.message, information.urls);
}

void TAutoUpgrader::beginUpgrade(const QByteArray& message, QStringList files)
{
    bool canUpgrade = false;
    m_events.OnBeginUpgrade(message, files, canUpgrade);
    if (!canUpgrade || files.isEmpty())
        return;
    for (const QString& file : std::as_const(files))
        m_files.append(m_settings.informationUrl.resolved(QUrl(file)));
    m_fileIndex = 0;
    downloadNextFile();
}

void TAutoUpgrader::downloadNextFile()
{
    if (m_fileIndex >= m_files.size()) {
        endUpgrade();
        return;
    }
    const QUrl& url = m_files[m_fileIndex];
    if (!isPermittedAddress(url) || downloadName(url).isEmpty()) {
        loseFile();
        return;
    }
    get(url, Stage::File, maximumSetupSize);
}

void TAutoUpgrader::fileArrived(QNetworkReply* reply)
{
    if (!m_refused && isConnectionFailure(reply->error())) {
        m_events.OnConnLost(currentFileText());
        return;
    }
    if (m_refused || reply->error() != QNetworkReply::NoError) {
        loseFile();
        return;
    }
    m_fileData = reply->readAll();
    get(signatureUrl(m_files[m_fileIndex]), Stage::Signature, maximumSignatureSize);
}

void TAutoUpgrader::signatureArrived(QNetworkReply* reply)
{
    const QByteArray data = std::exchange(m_fileData, QByteArray());
    if (m_refused || reply->error() != QNetworkReply::NoError || !isSignedByPublisher(data, reply->readAll())
        || !saveVerifiedFile(data)) {
        loseFile();
        return;
    }
    ++m_fileIndex;
    downloadNextFile();
}

bool TAutoUpgrader::isSignedByPublisher(const QByteArray& data, const QByteArray& signature) const
{
    try {
        return UpdateSignature(m_settings.publicKey).verifies(data, signature);
    } catch (const UpdateError&) {
        return false;
    }
}

bool TAutoUpgrader::saveVerifiedFile(const QByteArray& data)
{
    const QString path = QDir(m_settings.downloadFolder).filePath(downloadName(m_files[m_fileIndex]));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (m_fileIndex == 0)
        m_setupPath = path;
    return true;
}

void TAutoUpgrader::loseFile()
{
    bool continueUpgrade = false;
    m_events.OnLostFile(currentFileText(), continueUpgrade);
    if (!continueUpgrade)
        return;
    ++m_fileIndex;
    downloadNextFile();
}

void TAutoUpgrader::endUpgrade()
{
    if (m_setupPath.isEmpty())
        return;
    m_events.OnEndUpgrade();
    if (m_settings.startSetup && m_settings.startSetup(m_setupPath, m_settings.restartParameters)
        && m_settings.endProgram)
        m_settings.endProgram();
}

void TAutoUpgrader::reportProgress(qint64 received, qint64 total)
{
    if (total <= 0)
        return;
    const int percent = int(received * 100 / total);
    if (percent == m_lastPercent)
        return;
    m_lastPercent = percent;
    m_events.OnProgress(currentFileText(), percent);
}

QString TAutoUpgrader::currentFileText() const
{
    return m_files[m_fileIndex].toDisplayString();
}
