#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QUrl;
class TSettingsStore;
class TVersionHistoryBrowser;

// The version choice window: the version history of the update information file, the
// latest version and the older versions on offer. Closes with OK ("Update now") or Cancel;
// the caller then reads the setup file name and whether the program runs the latest
// version. The history comes from the web site: it is shown without loading anything it
// refers to, and only a web link the user clicks leaves the program. Its placement is kept
// in the settings under "frmUpdateInformation".
class TfrmUpdateInformation : public QDialog
{
    Q_OBJECT
public:
    TfrmUpdateInformation(TSettingsStore& settings, QWidget* owner = nullptr);

    // Fills the window from the #message of the update information file; the latest version
    // is offered only when it is newer than the running program.
    void LoadVersionHistory(const QByteArray& message, bool latestIsNewer);

    // Empty, or the setup file of the older version chosen.
    const QString& setupFileName() const { return m_setupFileName; }
    bool runningLatest() const { return m_runningLatest; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void layOutControls();
    void TntFormShow();
    void btnUpdateClick();
    void cbOlderVersionsChange();
    void htmlWhatsNewHotSpotClick(const QUrl& link);

    TSettingsStore& m_settings;
    QString m_currentVersion;
    QString m_latestVersion;
    QString m_setupFileName;
    bool m_runningLatest = false;

    QLabel* imgUpdate;
    QLabel* lblCurrentVersion;
    QRadioButton* rbLatestVersion;
    QRadioButton* rbOlderVersions;
    QComboBox* cbOlderVersions;
    TVersionHistoryBrowser* htmlWhatsNew;
    QPushButton* btnUpdate;
    QPushButton* btnCancel;
};
