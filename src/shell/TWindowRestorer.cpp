/*
 * Restores SQL windows through injected callbacks: offerRecovery and reopenSession both pass
 * snapshots to reopen, which gets connection properties from reconnect and hands them to the Tabs
 * open callback. reconnect calls TdmCommon's TestConnection in a loop and asks the PasswordAsker
 * whenever the file exists but does not open, so the password lives only in a local copy of the
 * properties. The two question callbacks default to the static dialog functions. m_owner and
 * m_folder are references, so both must outlive the restorer.
 */
#include "shell/TWindowRestorer.h"

#include "controls/TfrmMessageBox.h"
#include "core/EngineErrorText.h"
#include "core/TdmCommon.h"
#include "core/Translation.h"
#include "desktop/WaitCursor.h"
#include "history/ScriptSnapshotFormat.h"
#include "history/SessionFile.h"
#include "history/TRecoveryFolder.h"
#include "history/TRecoveryOffer.h"

#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>

#include <utility>

TWindowRestorer::TWindowRestorer(QWidget& owner, Tabs tabs, const TRecoveryFolder& folder)
    : QObject(&owner), m_owner(owner), m_tabs(std::move(tabs)), m_folder(folder)
{
}

bool TWindowRestorer::offerRecovery()
{
    // Unreadable copies are each reported in their own message, before the single question about
    // the readable ones.
    const TRecoveryOffer offer(m_folder.root(), m_folder.path());
    for (const TRecoveryOffer::Unreadable& copy : offer.unreadable()) {
        ShowError(tr_("A recovery copy cannot be read."),
                  tr_("%1 was skipped: %2\n\nIt is kept as %3.").arg(copy.copyFile, copy.reason, copy.keptAs));
    }
    if (offer.scripts().empty())
        return false;
    QStringList databases;
    for (const TRecoveryOffer::Script& script : offer.scripts())
        databases << script.snapshot.connection.DatabaseFile;
    const bool restore = m_askOffer(databases, &m_owner);
    bool opened = false;
    // Example: three copies, the user answers yes, and the second database fails to connect; the
    // first and third are discarded and true is returned, while the second copy stays.
    for (const TRecoveryOffer::Script& script : offer.scripts()) {
        TScriptSnapshot snapshot = script.snapshot;
        snapshot.changed = true;
        if (!restore) {
            TRecoveryOffer::discard(script);
        } else if (reopen(snapshot)) {
            TRecoveryOffer::discard(script);
            opened = true;
        }
    }
    return opened;
}

bool TWindowRestorer::reopenSession(const QString& sessionFile)
{
    TSession session;
    try {
        // A session file that cannot be parsed ends the whole reopen with one message, and no
        // window is opened.
        session = SessionFile::read(sessionFile);
    } catch (const ScriptSnapshotFormat::FormatError& error) {
        ShowError(tr_("The last session cannot be reopened."),
                  tr_("%1 cannot be read: %2").arg(sessionFile, EngineErrorText::messageOf(error)));
        return false;
    }
    bool opened = false;
    std::optional<int> activeTab;
    // Each window that opens is appended as the last tab, so right after it opens its tab index is
    // count() - 1. Example: no tabs before, activeIndex 1, window 0 fails; window 1 becomes tab 0
    // and is activated, window 2 becomes tab 1.
    for (std::size_t index = 0; index < session.windows.size(); ++index) {
        if (!reopen(session.windows[index]))
            continue;
        opened = true;
        if (int(index) == session.activeIndex)
            activeTab = m_tabs.count() - 1;
    }
    // If the active window failed to open, activeTab stays empty and the tab opened last stays
    // current.
    if (activeTab)
        m_tabs.activate(*activeTab);
    return opened;
}

bool TWindowRestorer::reopen(const TScriptSnapshot& snapshot)
{
    const std::optional<TSQLConnectionProperties> properties = reconnect(snapshot.connection);
    // open is not called when reconnect gave up.
    return properties && m_tabs.open(*properties, snapshot);
}

// Tries the file without a password first; while it does not open and the file is there,
// asks for the password, showing why the last try failed.
std::optional<TSQLConnectionProperties> TWindowRestorer::reconnect(TSQLConnectionProperties properties)
{
    TdmCommon& common = *TdmCommon::instance();
    // Leaves only on a connection, on a missing file, or when the user cancels the password
    // question.
    for (;;) {
        {
            // The hourglass is scoped to the test alone, so it is gone before any dialog appears.
            const desktop::WaitCursor hourglass;
            if (common.TestConnection(properties))
                return properties;
        }
        // A password cannot help a file that is not there, so the engine's error is shown and the
        // loop ends.
        if (!QFileInfo::exists(properties.DatabaseFile)) {
            ShowError(tr_("Connection Error"), common.ErrorListText());
            return std::nullopt;
        }
        const std::optional<QString> password =
            m_askPassword(properties.DatabaseFile, common.ErrorListText().trimmed(), &m_owner);
        if (!password)
            return std::nullopt;
        // Only this local copy receives the password; the next pass tests the connection with it.
        properties.Password = *password;
    }
}

std::optional<QString> TWindowRestorer::askWithDialog(const QString& databaseFile, const QString& reason,
                                                      QWidget* owner)
{
    QInputDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("frmDatabasePassword"));
    dialog.setWindowTitle(tr_("Database password"));
    dialog.setLabelText(tr_("%1\n\n%2\n\n&Password").arg(databaseFile, reason));
    dialog.setTextEchoMode(QLineEdit::Password);
    // Cancel or closing the dialog returns nothing, which ends reconnect's loop.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

bool TWindowRestorer::askRestore(const QStringList& databaseFiles, QWidget* owner)
{
    TfrmMessageBox box(owner);
    box.setObjectName(QStringLiteral("frmRestoreScripts"));
    box.Setup(TMessageKind::Warning, tr_("Tessaly did not close properly last time."), TMessageButtons::YesNo,
              tr_("The scripts of these SQL windows were kept:\n\n%1\n\nDo you want to restore them?")
                  .arg(databaseFiles.join(QLatin1Char('\n'))));
    // Any result other than Accepted reads as no, and offerRecovery then discards every copy.
    return box.exec() == QDialog::Accepted;
}
