#pragma once

#include "core/TSQLConnectionProperties.h"
#include "history/TScriptSnapshot.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;
class TRecoveryFolder;

// Brings SQL windows back at start: the recovery copies that a run left when it ended
// without closing its windows (a crash, a kill), offered to the user; or the windows of the
// last session. Each window reconnects to its database file; a database that cannot be
// opened without a password asks for one, which is used for that connection only and
// never written anywhere.
class TWindowRestorer : public QObject
{
    Q_OBJECT
public:
    // The password the user typed for a database; nothing when the user cancelled.
    using PasswordAsker =
        std::function<std::optional<QString>(const QString& databaseFile, const QString& reason, QWidget* owner)>;
    // The user's answer to the offer of the recovered windows, listed as database files.
    using OfferQuestion = std::function<bool(const QStringList& databaseFiles, QWidget* owner)>;

    // What the restorer does with the tabs of the main window.
    struct Tabs
    {
        // Opens a tab whose SQL window connects with the properties and shows the script;
        // false, and no tab, when it does not connect.
        std::function<bool(const TSQLConnectionProperties& properties, const TScriptSnapshot& snapshot)> open;
        // The number of tabs.
        std::function<int()> count;
        // Brings the tab at the index to the front.
        std::function<void(int index)> activate;
    };

    // The owner is the parent of the restorer and of its dialogs.
    TWindowRestorer(QWidget& owner, Tabs tabs, const TRecoveryFolder& folder);

    // Replace the dialogs, for example by a test.
    void setPasswordAsker(PasswordAsker asker) { m_askPassword = std::move(asker); }
    void setOfferQuestion(OfferQuestion question) { m_askOffer = std::move(question); }

    // Offers the windows of an earlier run that ended without closing them; a copy that
    // cannot be read is skipped with a message naming it. Restored scripts come back
    // marked as changed. Copies the user declined, and those restored, are removed; a copy
    // whose database could not be reopened stays for the next start. True when a window
    // was opened.
    bool offerRecovery();
    // Reopens the windows of the session file, the active one in front. True when a
    // window was opened.
    bool reopenSession(const QString& sessionFile);

    static std::optional<QString> askWithDialog(const QString& databaseFile, const QString& reason, QWidget* owner);
    static bool askRestore(const QStringList& databaseFiles, QWidget* owner);

private:
    bool reopen(const TScriptSnapshot& snapshot);
    std::optional<TSQLConnectionProperties> reconnect(TSQLConnectionProperties properties);

    QWidget& m_owner;
    const Tabs m_tabs;
    const TRecoveryFolder& m_folder;
    PasswordAsker m_askPassword = &TWindowRestorer::askWithDialog;
    OfferQuestion m_askOffer = &TWindowRestorer::askRestore;
};
