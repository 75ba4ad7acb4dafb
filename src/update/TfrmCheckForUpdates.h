#pragma once

#include "controls/DialogImages.h"
#include "desktop/WaitCursor.h"
#include "update/TUpgradeEvents.h"
#include "update/TUpgradeSettings.h"

#include <QDialog>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TAutoUpgrader;
class TSettingsStore;

// The update check window: runs the update component 200 ms after it is shown, reports its
// events in lblStatus and the message box, offers Retry after a failure, and opens the
// version choice window when an update is published.
class TfrmCheckForUpdates : public QDialog, private TUpgradeEvents
{
    Q_OBJECT
public:
    // The outcome of the last event of the update component.
    enum class TUpdateOutcome {
        HostUnreachable = 0,
        NoInfoFile,
        NoUpdateAvailable,
        Downloading,
        FileLost,
        ConnectionLost,
        UpdateSkipped,
        Refused
    };

    // The settings hold the placement of the version choice window.
    TfrmCheckForUpdates(TUpgradeSettings upgrade, TSettingsStore& settings, QWidget* owner = nullptr);
    ~TfrmCheckForUpdates() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void createControls();
    void layOutControls();
    void TntFormShow();
    void timerUpdateTimer();
    void btnRetryClick();
    void addLine(const QString& line);
    void setOutcome(TUpdateOutcome outcome);
    // The update picture while checking and after success, the error picture after a failure.
    void showPicture(DialogImages::Header picture);
    void showStatus();

    void OnHostUnreachable(const QString& hostName) override;
    void OnNoInfoFile() override;
    void OnNoUpdateAvailable() override;
    void OnRefused(const QString& reason) override;
    void OnBeginUpgrade(const QByteArray& message, bool latestIsNewer, QStringList& files, bool& canUpgrade) override;
    void OnProgress(const QString& fileUrl, int percent) override;
    void OnLostFile(const QString& fileUrl, bool& continueUpgrade) override;
    void OnConnLost(const QString& fileUrl) override;
    void OnEndUpgrade() override;

    TSettingsStore& m_settings;
    TUpdateOutcome m_outcome = TUpdateOutcome::UpdateSkipped;
    // The hourglass while a download runs.
    std::optional<desktop::WaitCursor> m_downloadCursor;

    QLabel* imgUpdate;
    QLabel* lblStatus;
    QPlainTextEdit* mmMemo;
    QPushButton* btnRetry;
    QPushButton* btnClose;
    QTimer* timerUpdate;
    TAutoUpgrader* autoUpgrade;
};
