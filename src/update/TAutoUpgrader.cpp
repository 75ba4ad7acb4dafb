/*
 * Runs an update check as a chain of asynchronous transfers: the information file, its ".sig",
 * then each listed file and its ".sig". Each transfer is started by get, and replyFinished hands
 * it by m_stage to a handler, which either reports one outcome to the events or starts the next
 * transfer. m_stop records why the component aborted a transfer itself, so the handlers can tell
 * this apart from network errors. Bodies other than files collect in m_body, while a file is
 * written to m_file. A file is renamed and made executable only after its named hash and its
 * signature pass, and the setup is started only when the first file got through.
 */
#include "update/TAutoUpgrader.h"

#include "update/TUpgradeEvents.h"
#include "update/UpdateError.h"
#include "update/UpdateInformation.h"
#include "update/UpdateSignature.h"

#include "core/Translation.h"

#include <QAuthenticator>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <utility>

namespace {

// Failures of the connection itself (refused, host not found, timed out, closed, TLS),
// as opposed to an answer of the server such as 404.
bool isConnectionFailure(QNetworkReply::NetworkError error)
{
    // This depends on the numbering of QNetworkReply::NetworkError, where every connection-level
    // code lies below the proxy codes. OperationCanceledError also falls in this range.
    return error != QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The component's name for a downloaded file: "setup" for the setup program, "file1",
// "file2"... for the others, with the extension of the address when it is a plain one (a
// setup program may need it to run). Nothing else of the address reaches the file system.
QString downloadName(qsizetype index, const QUrl& url)
{
    // The pattern allows 1 to 10 ASCII letters or digits. Index 0 with ".../setup.exe" gives
    // "setup.exe", and index 2 with ".../data.tar.gz" gives "file2.gz".
    static const QRegularExpression plainExtension(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    const QString name = index == 0 ? QStringLiteral("setup") : QStringLiteral("file") + QString::number(index);
    const QString extension = QFileInfo(url.fileName()).suffix();
    return plainExtension.match(extension).hasMatch() ? name + QLatin1Char('.') + extension : name;
}

QString withFile(const char* format, const QUrl& url)
{
    // Every %s in the text that tr_ returns for format is replaced by the address as shown to the
    // user.
    return tr_(format).replace(QStringLiteral("%s"), url.toDisplayString());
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
    // One connection on the manager serves every transfer it runs.
    connect(m_network, &QNetworkAccessManager::authenticationRequired, this, &TAutoUpgrader::credentialsRequired);
}

// The site asks for a user name and password: the user is asked, a few times at most for one
// transfer (the site asks again after wrong ones); without an answer the transfer fails.
void TAutoUpgrader::credentialsRequired(QNetworkReply* reply, QAuthenticator* authenticator)
{
    constexpr int maximumRequests = 3;
    // The count lives on the reply itself, so each transfer gets its own three tries.
    const int requests = reply->property("credentialRequests").toInt() + 1;
    reply->setProperty("credentialRequests", requests);
    QString user;
    QString password;
    // Returning without filling in the authenticator lets Qt end the transfer with an
    // authentication error.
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
        // Disconnecting first keeps the finished signal sent by abort from reaching replyFinished
        // and the events.
        m_reply->disconnect(this);
        m_reply->abort();
        delete m_reply;
    }
}

bool TAutoUpgrader::isPermittedAddress(const QUrl& url)
{
    // An address without a host, such as a local file path, is never permitted.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QStringLiteral("https") || (scheme == QStringLiteral("http") && isLoopbackHost(url.host()));
}

void TAutoUpgrader::CheckUpdate()
{
    if (isBusy())
        return;
    // This wipes what the previous check left. Resetting the folder removes it unless endUpgrade
    // kept it.
    m_files.clear();
    m_setupPath.clear();
    m_file.reset();
    m_downloadFolder.reset();
    if (!isPermittedAddress(m_settings.informationUrl)) {
        m_events.OnNoInfoFile();
        return;
    }
    get(m_settings.informationUrl, Stage::Information, UpdateInformation::maximumSize);
}

// The reply holds at most readChunkSize bytes: each arrival is taken at once and the
// transfer stopped as soon as it passes its maximum, whatever the server announced.
void TAutoUpgrader::get(const QUrl& url, Stage stage, qint64 maximumSize)
{
    QNetworkRequest request(url);
    // Every redirect waits for redirectAllowed, so the redirected handler below can vet the target
    // before it is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(m_settings.transferTimeoutMs);
    m_stage = stage;
    m_stop = Stop::None;
    m_maximumSize = maximumSize;
    m_received = 0;
    m_body.clear();
    m_lastPercent = -1;
    QNetworkReply* reply = m_network->get(request);
    // Limits what Qt buffers before readyRead takes it, so bytes beyond the maximum are never held
    // in bulk.
    reply->setReadBufferSize(readChunkSize);
    m_reply = reply;
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl& target) {
        if (isPermittedAddress(target)) {
            Q_EMIT reply->redirectAllowed();
        } else {
            // m_stop is set before abort, so the handler sees a refused redirect rather than a
            // plain cancelled transfer.
            m_stop = Stop::Redirect;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (m_stop == Stop::None && !takeArrivedBytes(reply))
            reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        // total is the size the server announces, or -1 when unknown. A body announced larger than
        // the maximum is stopped before it arrives.
        if (total > m_maximumSize) {
            m_stop = Stop::TooLarge;
            reply->abort();
        } else if (m_stage == Stage::File) {
            reportProgress(received, total);
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { replyFinished(reply); });
}

// False when the transfer has to stop: past its maximum, or not written.
bool TAutoUpgrader::takeArrivedBytes(QNetworkReply* reply)
{
    // Counts every byte taken. With a maximum of 4096 and chunks of 4000 and then 200, the total
    // of 4200 stops the transfer before the second chunk is kept.
    while (reply->bytesAvailable() > 0) {
        const QByteArray bytes = reply->read(readChunkSize);
        m_received += bytes.size();
        if (m_received > m_maximumSize) {
            m_stop = Stop::TooLarge;
            return false;
        }
        if (!keepArrivedBytes(bytes)) {
            m_stop = Stop::WriteFailed;
            return false;
        }
    }
    return true;
}

bool TAutoUpgrader::keepArrivedBytes(const QByteArray& bytes)
{
    if (m_stage != Stage::File) {
        m_body.append(bytes);
        return true;
    }
    // A short write counts as a failure.
    return m_file->write(bytes) == bytes.size();
}

void TAutoUpgrader::replyFinished(QNetworkReply* reply)
{
    // This drains bytes left after the last readyRead, but never after a stop, so nothing past a
    // limit is kept.
    if (m_stop == Stop::None)
        takeArrivedBytes(reply);
    // The reply is only deleted later, because it is still sending finished and the handlers below
    // read it. m_reply is cleared first, so a handler can start the next get and isBusy is false
    // once the check ends.
    reply->deleteLater();
    m_reply = nullptr;
    switch (m_stage) {
    case Stage::Information:
        informationArrived(reply);
        break;
    case Stage::InformationSignature:
        informationSignatureArrived(reply);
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
    // An abort by the component also looks like a connection failure, so m_stop must be None
    // before the host is reported as unreachable.
    if (m_stop == Stop::None && isConnectionFailure(reply->error())) {
        m_events.OnHostUnreachable(m_settings.informationUrl.host());
        return;
    }
    if (m_stop == Stop::TooLarge) {
        refuse(tr_("The update information file is too large."));
        return;
    }
    if (m_stop != Stop::None || reply->error() != QNetworkReply::NoError) {
        m_events.OnNoInfoFile();
        return;
    }
    try {
        // Parsing throws UpdateError on a malformed file. The result is used only after the
        // signature passes.
        m_information = UpdateInformation::parse(m_body);
    } catch (const UpdateError&) {
        m_events.OnNoInfoFile();
        return;
    }
    // The raw bytes are kept for signature checking, since the next get clears m_body. The
    // signature is fetched beside reply->url(), which is the address after any redirect.
    m_informationFile = std::exchange(m_body, QByteArray());
    get(signatureUrl(reply->url()), Stage::InformationSignature, maximumSignatureSize);
}

void TAutoUpgrader::informationSignatureArrived(QNetworkReply* reply)
{
    if (m_stop == Stop::None && isConnectionFailure(reply->error())) {
        m_events.OnHostUnreachable(m_settings.informationUrl.host());
        return;
    }
    const QByteArray information = std::exchange(m_informationFile, QByteArray());
    // A signature that is missing, too large, redirected elsewhere or failing all lead to a
    // refusal.
    if (m_stop != Stop::None || reply->error() != QNetworkReply::NoError
        || !isSignedByPublisher(information, m_body)) {
        refuse(tr_("The update information file does not carry a valid signature of the publisher."));
        return;
    }
    offerInformation();
}

void TAutoUpgrader::offerInformation()
{
    bool latestIsNewer = false;
    try {
        // versionNumber decides whether anything is offered at all. installedVersion then decides
        // latestIsNewer. Either comparison may throw on a malformed version.
        if (!m_information.isNewerThan(m_settings.versionNumber)) {
            m_events.OnNoUpdateAvailable();
            return;
        }
        latestIsNewer = m_information.isNewerThan(m_settings.installedVersion);
    } catch (const UpdateError&) {
        m_events.OnNoInfoFile();
        return;
    }
    beginUpgrade(latestIsNewer);
}

// A latest setup that is not newer than the running program is not downloaded, also when
// the events leave it in the list.
void TAutoUpgrader::beginUpgrade(bool latestIsNewer)
{
    // The handler edits a copy, so the signed list stays intact for the checks at the comparison
    // below and in namedSha256.
    QStringList files = m_information.urls;
    bool canUpgrade = false;
    m_events.OnBeginUpgrade(m_information.message, latestIsNewer, files, canUpgrade);
    if (!canUpgrade || files.isEmpty())
        return;
    for (const QString& file : std::as_const(files))
        m_files.append(m_settings.informationUrl.resolved(QUrl(file)));
    // Both sides are resolved against the information address before comparing. A latest setup
    // left first in the list is not fetched unless it is newer.
    if (!latestIsNewer && m_files.first() == m_settings.informationUrl.resolved(QUrl(m_information.urls.first()))) {
        m_events.OnNoUpdateAvailable();
        return;
    }
    if (!createDownloadFolder()) {
        refuse(tr_("The folder for the downloaded update could not be created."));
        return;
    }
    m_fileIndex = 0;
    downloadNextFile();
}

// The folder holding the download folders is the owner's only, and so is each of them.
bool TAutoUpgrader::createDownloadFolder()
{
    const QString parent = m_settings.downloadFolder;
    // An empty folder setting fails. The parent is restricted to its owner on every check, even
    // when it already existed.
    if (parent.isEmpty() || !QDir().mkpath(parent)
        || !QFile::setPermissions(parent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    // QTemporaryDir replaces the X's with random characters and creates the folder for its owner
    // only.
    m_downloadFolder = std::make_unique<QTemporaryDir>(QDir(parent).filePath(QStringLiteral("download-XXXXXX")));
    return m_downloadFolder->isValid();
}

void TAutoUpgrader::downloadNextFile()
{
    if (m_fileIndex >= m_files.size()) {
        endUpgrade();
        return;
    }
    const QUrl& url = m_files[m_fileIndex];
    // Each address is checked again, since the handler may have supplied it.
    if (!isPermittedAddress(url)) {
        loseFile();
        return;
    }
    const std::optional<QByteArray> sha256 = namedSha256(url);
    // An address the signed file lists without a hash is refused. An address it does not list at
    // all, such as an older setup, relies on its signature alone.
    if (sha256 && sha256->isEmpty()) {
        refuse(withFile("The update information file gives no hash for %s.", url));
        return;
    }
    m_file = std::make_unique<QTemporaryFile>(m_downloadFolder->filePath(QStringLiteral("download-XXXXXX")));
    if (!m_file->open()) {
        loseFile();
        return;
    }
    get(url, Stage::File, m_settings.maximumFileSize);
}

void TAutoUpgrader::fileArrived(QNetworkReply* reply)
{
    if (m_stop == Stop::None && isConnectionFailure(reply->error())) {
        m_events.OnConnLost(currentFileText());
        return;
    }
    if (m_stop == Stop::TooLarge) {
        refuse(withFile("The download of %s was stopped because it is too large.", m_files[m_fileIndex]));
        return;
    }
    // Flushing puts every byte on disk before signatureArrived maps the file.
    if (m_stop != Stop::None || reply->error() != QNetworkReply::NoError || !m_file->flush()) {
        loseFile();
        return;
    }
    get(signatureUrl(m_files[m_fileIndex]), Stage::Signature, maximumSignatureSize);
}

void TAutoUpgrader::signatureArrived(QNetworkReply* reply)
{
    const qint64 size = m_file->size();
    // An empty file is not mapped and is checked as empty data.
    uchar* mapped = size > 0 ? m_file->map(0, size) : nullptr;
    if (size > 0 && !mapped) {
        loseFile();
        return;
    }
    // fromRawData does not copy, so data is used only before the file is unmapped below.
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size);
    const bool signedByPublisher =
        m_stop == Stop::None && reply->error() == QNetworkReply::NoError && isSignedByPublisher(data, m_body);
    const std::optional<QByteArray> sha256 = namedSha256(m_files[m_fileIndex]);
    const bool named = !sha256 || QCryptographicHash::hash(data, QCryptographicHash::Sha256) == *sha256;
    if (mapped)
        m_file->unmap(mapped);
    // A wrong hash ends the whole check, while a missing or bad signature only loses this file and
    // leaves the choice to the handler.
    if (!named) {
        refuse(withFile("The file %s is not the one the signed update information file names.", m_files[m_fileIndex]));
        return;
    }
    if (!signedByPublisher || !keepVerifiedFile()) {
        loseFile();
        return;
    }
    ++m_fileIndex;
    downloadNextFile();
}

bool TAutoUpgrader::isSignedByPublisher(const QByteArray& data, const QByteArray& signature) const
{
    try {
        // A key that cannot be used throws UpdateError, which counts as not signed.
        return UpdateSignature(m_settings.publicKey).verifies(data, signature);
    } catch (const UpdateError&) {
        return false;
    }
}

// The SHA-256 the signed information file gives for the address (empty when it gives none),
// or nullopt when it does not name the address.
std::optional<QByteArray> TAutoUpgrader::namedSha256(const QUrl& url) const
{
    for (qsizetype i = 0; i < m_information.urls.size(); ++i) {
        // urls[i] pairs with sha256[i], and the first match wins. value(i) gives an empty array
        // when the hash list is shorter.
        if (m_settings.informationUrl.resolved(QUrl(m_information.urls[i])) == url)
            return m_information.sha256.value(i);
    }
    return std::nullopt;
}

// Gives the checked file its name; only the setup program can be run.
bool TAutoUpgrader::keepVerifiedFile()
{
    const QString path = m_downloadFolder->filePath(downloadName(m_fileIndex, m_files[m_fileIndex]));
    if (!m_file->rename(path))
        return false;
    // Auto-removal is switched off after the rename and before the reset, or the reset would
    // delete the kept file.
    m_file->setAutoRemove(false);
    m_file.reset();
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    // Index 0 is always the setup program, the only file made executable.
    QFile::setPermissions(path, m_fileIndex == 0 ? owner | QFile::ExeOwner : owner);
    if (m_fileIndex == 0)
        m_setupPath = path;
    return true;
}

void TAutoUpgrader::loseFile()
{
    // Resetting the file deletes the unfinished temporary file.
    m_file.reset();
    bool continueUpgrade = false;
    m_events.OnLostFile(currentFileText(), continueUpgrade);
    if (!continueUpgrade)
        return;
    // Skipping a lost setup leaves m_setupPath empty, so endUpgrade starts nothing.
    ++m_fileIndex;
    downloadNextFile();
}

void TAutoUpgrader::refuse(const QString& reason)
{
    m_file.reset();
    m_events.OnRefused(reason);
}

// The folder stays for the setup program, which runs after the program has ended.
void TAutoUpgrader::endUpgrade()
{
    // Without a verified setup program nothing is started and no further event is sent.
    if (m_setupPath.isEmpty())
        return;
    m_downloadFolder->setAutoRemove(false);
    m_events.OnEndUpgrade();
    // The program ends only when the setup is known to have started.
    if (m_settings.startSetup && m_settings.startSetup(m_setupPath, m_settings.restartParameters)
        && m_settings.endProgram)
        m_settings.endProgram();
}
void TAutoUpgrader::reportProgress(qint64 received, qint64 total)
{
    if (total <= 0)
        return;
    // For example, 3 MB received of 12 MB gives 25. An event goes out only when the percentage
    // changes, so a file sends at most 101 events.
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
