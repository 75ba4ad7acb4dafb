/*
 * Lets the user choose which published version to install. The caller builds the window, fills it
 * with LoadVersionHistory and runs it with exec. Showing the window restores its saved placement
 * and writes the running version. Clicking Update now records the setup file when an older version
 * is chosen, and done saves the placement on every way out. Afterwards the caller reads
 * setupFileName and runningLatest. A link in the history is opened outside the program only when
 * it is a web link.
 */
#include "update/TfrmUpdateInformation.h"

#include "controls/DialogImages.h"
#include "controls/DisplayAdaptation.h"
#include "controls/NamedControl.h"
#include "controls/THelpRouter.h"
#include "controls/TWindowPlacement.h"
#include "core/SettingsKeys.h"
#include "core/TSettingsStore.h"
#include "core/Translation.h"
#include "desktop/DesktopOpen.h"
#include "platform/ProgramVersion.h"
#include "update/TVersionHistoryBrowser.h"
#include "update/VersionHistory.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

constexpr int HelpContext = 31400;
const QString PlacementSection = QString::fromLatin1(SettingsKeys::updateInformationSection);

QLabel* labelFor(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// The history comes from the web site: only web links leave the program.
bool isWebLink(const QUrl& link)
{
    const QString scheme = link.scheme().toLower();
    // The scheme is compared in lower case, so HTTPS and Http count as well; file, mailto and
    // every other scheme are dropped.
    return scheme == QStringLiteral("https") || scheme == QStringLiteral("http");
}

} // namespace

TfrmUpdateInformation::TfrmUpdateInformation(TSettingsStore& settings, QWidget* owner)
    : QDialog(owner), m_settings(settings)
{
    setObjectName(QStringLiteral("frmUpdateInformation"));
    setWindowTitle(QStringLiteral("Update Tessaly"));
    setProperty(THelpRouter::ContextProperty, HelpContext);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setSizeGripEnabled(true);
    createControls();
    layOutControls();
    setMinimumSize(543, 560);
    // Starts at the minimum size; a placement restored when the window is shown may replace it.
    resize(minimumSize());

    connect(btnUpdate, &QPushButton::clicked, this, &TfrmUpdateInformation::btnUpdateClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // activated fires only when the user picks an item, so selecting the first item in
    // LoadVersionHistory does not tick the older-version button.
    connect(cbOlderVersions, &QComboBox::activated, this, &TfrmUpdateInformation::cbOlderVersionsChange);
    // The browser follows no link itself; each click arrives here and is filtered.
    connect(htmlWhatsNew, &QTextBrowser::anchorClicked, this, &TfrmUpdateInformation::htmlWhatsNewHotSpotClick);
    AdaptFonts(this);
}

void TfrmUpdateInformation::createControls()
{
    imgUpdate = named(new QLabel(this), "imgUpdate");
    imgUpdate->setPixmap(DialogImages::headerImage(DialogImages::Header::Update));
    lblCurrentVersion = named(new QLabel(this), "lblCurrentVersion");
    // The %s is replaced with the latest version in LoadVersionHistory; the & marks the access
    // key.
    rbLatestVersion = named(new QRadioButton(QStringLiteral("&latest version (%s)"), this), "rbLatestVersion");
    rbLatestVersion->setChecked(true);
    rbOlderVersions = named(new QRadioButton(QStringLiteral("&older version"), this), "rbOlderVersions");
    auto* choice = new QButtonGroup(this);
    choice->addButton(rbLatestVersion);
    choice->addButton(rbOlderVersions);
    cbOlderVersions = named(new QComboBox(this), "cbOlderVersions");

    htmlWhatsNew = named(new TVersionHistoryBrowser(this), "htmlWhatsNew");
    htmlWhatsNew->setStyleSheet(QStringLiteral("QTextBrowser { background: white; }"));
    htmlWhatsNew->document()->setDefaultFont(QFont(QStringLiteral("Tahoma"), 8));
    htmlWhatsNew->document()->setDefaultStyleSheet(QStringLiteral("pre, code, tt { font-family: \"Courier New\"; }"));

    btnUpdate = named(new QPushButton(QStringLiteral("Update now"), this), "btnUpdate");
    btnUpdate->setDefault(true);
    btnCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
}

void TfrmUpdateInformation::layOutControls()
{
    auto* header = new QHBoxLayout;
    header->addWidget(imgUpdate, 0, Qt::AlignTop);
    header->addWidget(lblCurrentVersion, 1);

    auto* olderRow = new QHBoxLayout;
    olderRow->addWidget(rbOlderVersions);
    olderRow->addWidget(cbOlderVersions, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnUpdate);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(new QLabel(QStringLiteral("Select version to update to:"), this));
    layout->addWidget(rbLatestVersion);
    layout->addLayout(olderRow);
    layout->addWidget(labelFor(QStringLiteral("Version history"), htmlWhatsNew, this));
    layout->addWidget(htmlWhatsNew, 1);
    layout->addLayout(buttons);

    setTabOrder(rbLatestVersion, rbOlderVersions);
    setTabOrder(rbOlderVersions, cbOlderVersions);
    setTabOrder(cbOlderVersions, htmlWhatsNew);
    setTabOrder(htmlWhatsNew, btnUpdate);
    setTabOrder(btnUpdate, btnCancel);
}

void TfrmUpdateInformation::LoadVersionHistory(const QByteArray& message, bool latestIsNewer)
{
    m_currentVersion = platform::programVersionText();
    const VersionHistory history = VersionHistory::read(message, m_currentVersion);
    m_latestVersion = history.latestVersion;
    cbOlderVersions->clear();
    // The items keep the order VersionHistory gives them, and the first item is selected below.
    cbOlderVersions->addItems(history.olderVersions);
    htmlWhatsNew->setHtml(history.text);

    QString latestText = m_latestVersion;
    // Every & in the version is doubled, so the version shows as written instead of creating an
    // access key.
    rbLatestVersion->setText(rbLatestVersion->text().replace(QStringLiteral("%s"), latestText.replace(u'&', QStringLiteral("&&"))));
    // The latest version can be chosen only when it is newer and differs from the running version.
    // Otherwise the older-version button is ticked, even if it is disabled below.
    rbLatestVersion->setEnabled(latestIsNewer && m_currentVersion != m_latestVersion);
    if (!rbLatestVersion->isEnabled())
        rbOlderVersions->setChecked(true);

    const bool offersOlder = cbOlderVersions->count() > 0;
    rbOlderVersions->setEnabled(offersOlder);
    cbOlderVersions->setEnabled(offersOlder);
    if (offersOlder)
        cbOlderVersions->setCurrentIndex(0);
    // When neither button is enabled, for example with nothing newer and no older versions, Update
    // now is hidden and only Cancel is left.
    btnUpdate->setVisible(rbLatestVersion->isEnabled() || rbOlderVersions->isEnabled());
}

void TfrmUpdateInformation::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        // Only a show by the program restores the placement and refreshes the label; a show that
        // the window system sends on restoring the window does neither.
        restoreWindowPlacement(m_settings, PlacementSection, *this);
        TntFormShow();
    }
    QDialog::showEvent(event);
}

void TfrmUpdateInformation::TntFormShow()
{
    // Reads the versions that LoadVersionHistory set, so that call must come first: with both
    // versions still empty they compare equal, and the window would report the latest version.
    lblCurrentVersion->setText(tr_("This version of Tessaly is %s.").replace(QStringLiteral("%s"), m_currentVersion));
    if (m_currentVersion != m_latestVersion)
        return;
    // Set only here, at show time; the caller reads it after exec.
    m_runningLatest = true;
    lblCurrentVersion->setText(tr_("This version of Tessaly is %s, which is the latest available version.")
                                   .replace(QStringLiteral("%s"), m_currentVersion));
    // With nothing to update to, Cancel gets the focus instead of the default button Update now.
    btnCancel->setFocus();
}

void TfrmUpdateInformation::btnUpdateClick()
{
    // Only an older version gives a setup file name. Choosing the latest leaves it empty, and the
    // caller then keeps the published file.
    if (rbOlderVersions->isChecked() && cbOlderVersions->currentIndex() >= 0)
        m_setupFileName = VersionHistory::setupFileName(cbOlderVersions->currentText());
    accept();
}

void TfrmUpdateInformation::cbOlderVersionsChange()
{
    rbOlderVersions->setChecked(true);
}

void TfrmUpdateInformation::htmlWhatsNewHotSpotClick(const QUrl& link)
{
    // A link with any other scheme is ignored without a message.
    if (isWebLink(link))
        OpenDocument(link.toString());
}

void TfrmUpdateInformation::done(int result)
{
    // accept and reject both end here, so the placement is saved however the window closes.
    saveWindowPlacement(m_settings, PlacementSection, *this);
    QDialog::done(result);
}
