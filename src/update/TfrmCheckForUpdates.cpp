/*
 * Runs one update check and reports it in the window. A show by the program starts timerUpdate;
 * 200 ms later its slot resets the controls and calls CheckUpdate on the TAutoUpgrader, which
 * calls back the On… overrides of TUpgradeEvents. Each override writes to mmMemo and sets an
 * outcome, and showStatus turns that outcome into the status text, the picture, the enabled
 * buttons and the download hourglass. Retry starts the timer again, so every check goes through
 * the same reset, and Close accepts the window.
 */
#include "update/TfrmCheckForUpdates.h"

#include "controls/DialogImages.h"
#include "controls/DisplayAdaptation.h"
#include "controls/NamedControl.h"
#include "controls/THelpRouter.h"
#include "controls/TTitleBarHelp.h"
#include "controls/TfrmMessageBox.h"
#include "core/Translation.h"
#include "update/TAutoUpgrader.h"
#include "update/TfrmUpdateInformation.h"

#include <QEvent>
#include <QHideEvent>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int HelpContext = 31400;
constexpr int PictureSize = 48;

QString withAddress(const char* format, const QString& address)
{
    // Translates the format first and then replaces every %s with the address, so a translation
    // may move the placeholder; the address goes in as it stands.
    return tr_(format).replace(QStringLiteral("%s"), address);
}

} // namespace

TfrmCheckForUpdates::TfrmCheckForUpdates(TUpgradeSettings upgrade, TSettingsStore& settings, QWidget* owner)
    : QDialog(owner), m_settings(settings)
{
    setObjectName(QStringLiteral("frmCheckForUpdates"));
    setWindowTitle(QStringLiteral("Check For Updates"));
    new TTitleBarHelp(*this, HelpContext);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    setProperty(THelpRouter::ContextProperty, HelpContext);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    createControls();
    layOutControls();
    // Together with the fixed-size hint above, the window cannot be resized.
    setFixedSize(463, 293);
    // Created after the controls, since the On… handlers it calls back write to them; it is
    // parented to the window but deleted explicitly in the destructor.
    autoUpgrade = new TAutoUpgrader(std::move(upgrade), *this, this);
    autoUpgrade->setObjectName(QStringLiteral("autoUpgrade"));

    // The slot stops the timer before it does anything else, so each start of the timer gives
    // exactly one check.
    connect(timerUpdate, &QTimer::timeout, this, &TfrmCheckForUpdates::timerUpdateTimer);
    connect(btnRetry, &QPushButton::clicked, this, &TfrmCheckForUpdates::btnRetryClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    AdaptFonts(this);
}

// The component goes first, so that no event reaches a window that is half destroyed.
TfrmCheckForUpdates::~TfrmCheckForUpdates()
{
    // Deleting it here also takes it out of the window's children, so QObject does not delete it a
    // second time.
    delete autoUpgrade;
}

void TfrmCheckForUpdates::createControls()
{
    imgUpdate = named(new QLabel(this), "imgUpdate");
    showPicture(DialogImages::Header::Update);
    imgUpdate->setFixedSize(PictureSize, PictureSize);
    lblStatus = named(new QLabel(QStringLiteral("..."), this), "lblStatus");
    mmMemo = named(new QPlainTextEdit(this), "mmMemo");
    mmMemo->setReadOnly(true);
    mmMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmMemo->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    btnRetry = named(new QPushButton(QStringLiteral("&Retry"), this), "btnRetry");
    btnRetry->setEnabled(false);
    btnClose = named(new QPushButton(QStringLiteral("Close"), this), "btnClose");
    btnClose->setDefault(true);
    // Close and Retry stay disabled until the first outcome arrives, so neither can be pressed
    // while a check runs.
    btnClose->setEnabled(false);
    timerUpdate = named(new QTimer(this), "timerUpdate");
    // The 200 ms pause lets the event loop show and paint the window before CheckUpdate is called.
    timerUpdate->setInterval(200);
}

void TfrmCheckForUpdates::layOutControls()
{
    auto* status = new QHBoxLayout;
    status->addWidget(imgUpdate);
    status->addWidget(lblStatus, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRetry);
    buttons->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(status);
    layout->addWidget(mmMemo, 1);
    layout->addLayout(buttons);
    setTabOrder(mmMemo, btnRetry);
    setTabOrder(btnRetry, btnClose);
}

void TfrmCheckForUpdates::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show, sent by the window system when it restores the window, starts no new
    // check; only a show by the program does.
    if (!event->spontaneous())
        TntFormShow();
}

void TfrmCheckForUpdates::hideEvent(QHideEvent* event)
{
    // Drops the download hourglass so that it does not outlast the window when the window is
    // hidden during a download.
    m_downloadCursor.reset();
    QDialog::hideEvent(event);
}

void TfrmCheckForUpdates::TntFormShow()
{
    timerUpdate->start();
}

void TfrmCheckForUpdates::showPicture(DialogImages::Header picture)
{
    // Scaled to fit 48×48 with its proportions kept, so a picture that is not square gets one side
    // shorter than 48.
    imgUpdate->setPixmap(DialogImages::headerImage(picture).scaled(PictureSize, PictureSize, Qt::KeepAspectRatio,
                                                                   Qt::SmoothTransformation));
}

void TfrmCheckForUpdates::timerUpdateTimer()
{
    timerUpdate->stop();
    // Brings back the update picture, which an earlier failure may have replaced with the error
    // picture.
    showPicture(DialogImages::Header::Update);
    btnClose->setEnabled(false);
    btnRetry->setEnabled(false);
    // Clears the lines of the previous attempt, so a retry starts from an empty log.
    mmMemo->clear();
    lblStatus->setText(tr_("Checking for updates ..."));
    // This hourglass lasts only while CheckUpdate runs; the Downloading outcome keeps its own
    // hourglass in m_downloadCursor, which outlives this call.
    const desktop::WaitCursor hourglass;
    autoUpgrade->CheckUpdate();
}

void TfrmCheckForUpdates::btnRetryClick()
{
    // Goes through the timer instead of calling the check directly, so a retry gets the same reset
    // of the controls.
    timerUpdate->start();
}

void TfrmCheckForUpdates::addLine(const QString& line)
{
    mmMemo->appendPlainText(line);
}

void TfrmCheckForUpdates::setOutcome(TUpdateOutcome outcome)
{
    m_outcome = outcome;
    showStatus();
}

void TfrmCheckForUpdates::showStatus()
{
    // Each status change drops the hourglass first, so only the Downloading outcome leaves one on,
    // and a second Downloading does not leave two.
    m_downloadCursor.reset();
    // Every outcome has a case: success and skipping enable Close and Retry, downloading enables
    // neither, and each failure also shows the error picture.
    switch (m_outcome) {
    case TUpdateOutcome::NoUpdateAvailable:
    case TUpdateOutcome::UpdateSkipped:
        lblStatus->setText(tr_("Completed"));
        btnClose->setEnabled(true);
        btnRetry->setEnabled(true);
        break;
    case TUpdateOutcome::Downloading:
        lblStatus->setText(tr_("Downloading updates..."));
        btnClose->setEnabled(false);
        btnRetry->setEnabled(false);
        m_downloadCursor.emplace();
        break;
    case TUpdateOutcome::HostUnreachable:
    case TUpdateOutcome::NoInfoFile:
    case TUpdateOutcome::FileLost:
    case TUpdateOutcome::ConnectionLost:
    case TUpdateOutcome::Refused:
        lblStatus->setText(tr_("Failed with errors"));
        showPicture(DialogImages::Header::Error);
        btnClose->setEnabled(true);
        btnRetry->setEnabled(true);
        break;
    }
}

void TfrmCheckForUpdates::OnHostUnreachable(const QString& hostName)
{
    addLine(tr_("Failed to contact web site to retrieve update information: ") + hostName);
    setOutcome(TUpdateOutcome::HostUnreachable);
}

void TfrmCheckForUpdates::OnNoInfoFile()
{
    addLine(tr_("The update information file could not be retrieved."));
    setOutcome(TUpdateOutcome::NoInfoFile);
}

void TfrmCheckForUpdates::OnNoUpdateAvailable()
{
    addLine(tr_("The version you are using is the latest version."));
    setOutcome(TUpdateOutcome::NoUpdateAvailable);
}

void TfrmCheckForUpdates::OnRefused(const QString& reason)
{
    // Replaces the log with the reason instead of appending it, so only the reason is left to
    // read.
    mmMemo->setPlainText(reason);
    setOutcome(TUpdateOutcome::Refused);
}

// A user who runs the latest version and declines leaves the check window with it; one who
// goes on to download an older version keeps it, since the download runs in it.
void TfrmCheckForUpdates::OnBeginUpgrade(const QByteArray& message, bool latestIsNewer, QStringList& files,
                                         bool& canUpgrade)
{
    // The choice window is modal, so the check waits here until the user chooses; its results are
    // read after exec, while the window still exists.
    TfrmUpdateInformation choice(m_settings, this);
    choice.LoadVersionHistory(message, latestIsNewer);
    canUpgrade = choice.exec() == QDialog::Accepted;
    const QString setupFileName = choice.setupFileName();
    const bool runningLatest = choice.runningLatest();

    if (canUpgrade) {
        // Keeps the folder of the first file and swaps its name: dl/setup-3.exe with setup-2.exe
        // chosen becomes dl/setup-2.exe. An empty setup name, which means the latest version,
        // leaves the published file as it is.
        if (!setupFileName.isEmpty() && !files.isEmpty())
            files[0] = files[0].left(files[0].lastIndexOf(QLatin1Char('/')) + 1) + setupFileName;
        btnRetry->setEnabled(false);
        btnClose->setEnabled(false);
        setOutcome(TUpdateOutcome::Downloading);
    } else {
        addLine(tr_("Update skipped"));
        setOutcome(TUpdateOutcome::UpdateSkipped);
    }
    if (runningLatest && !canUpgrade)
        accept();
}

void TfrmCheckForUpdates::OnProgress(const QString& fileUrl, int percent)
{
    // Clears the log on each report, so it shows only the current file and its percentage, such as
    // Progress: 42%.
    mmMemo->clear();
    addLine(tr_("Downloading: ") + fileUrl);
    addLine(QStringLiteral("  ") + tr_("Progress: ") + QString::number(percent) + QStringLiteral("%"));
}

void TfrmCheckForUpdates::OnLostFile(const QString& fileUrl, bool& continueUpgrade)
{
    // As in OnRefused, the log is replaced, not appended to.
    mmMemo->setPlainText(
        withAddress("Tessaly failed to download the new setup file from %s.  Please try again later.", fileUrl));
    setOutcome(TUpdateOutcome::FileLost);
    // Tells the component not to go on with the upgrade once the file is lost.
    continueUpgrade = false;
}

void TfrmCheckForUpdates::OnConnLost(const QString& fileUrl)
{
    mmMemo->setPlainText(withAddress(
        "Tessaly failed to download the new setup file from %s.  The connection was lost.  Please try again later.",
        fileUrl));
    setOutcome(TUpdateOutcome::ConnectionLost);
}

void TfrmCheckForUpdates::OnEndUpgrade()
{
    // Uses the shared message box when one exists; otherwise a local one that this method owns and
    // that is destroyed when it returns.
    std::optional<TfrmMessageBox> ownBox;
    TfrmMessageBox* box = TfrmMessageBox::shared();
    if (!box)
        box = &ownBox.emplace(this);
    box->Setup(TMessageKind::Information,
               tr_("Tessaly will now close to allow the update to proceed.  Once the update has completed, "
                   "Tessaly will restart."),
               TMessageButtons::OK, QString());
    // Modal: this returns only after the user has confirmed with OK.
    box->exec();
}
