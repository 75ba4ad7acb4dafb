#pragma once

#include "connection/ConnectDialogHistory.h"
#include "core/TSQLConnectionProperties.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// Asks for a database file and its connection options, proves that the connection opens
// (the shared data module's connect test), records it at the top of the connection
// history and closes with OK; the caller then reads properties(). A failed connect shows
// the error and keeps the dialog open with everything the user entered.
// Needs the shared data module (TdmCommon::instance()).
class TfrmConnectCompact : public QDialog
{
    Q_OBJECT
public:
    // Asks the user for an existing file; the preset is the name typed so far (may be
    // empty). Answers the chosen name, or an empty text when the user cancels.
    using FileChooser = std::function<QString(QWidget* parent, const QString& preset)>;

    static constexpr int HelpContext = 31100;

    explicit TfrmConnectCompact(QWidget* owner = nullptr);
    ~TfrmConnectCompact() override;

    // A file to offer instead of the most recent one when the dialog is shown, as if the
    // user had browsed to it; the password then has the focus.
    void setInitialFileName(const QString& fileName) { m_initialFileName = fileName; }
    // Offers a file as if the user had browsed to it: at once in the shown dialog, else
    // when it shows; the password then has the focus.
    void OfferFile(const QString& fileName);
    // Replaces the file dialog of "..." (tests, other front ends).
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    // The record of the last successful connect, with the server version text.
    const TSQLConnectionProperties& properties() const { return m_properties; }

    // Sets the option controls from the selected history item, or to the defaults when
    // the user typed a name.
    void ApplyHistoryEntry();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void layOutControls();
    void setKeyboardOrder();
    void fixSize();
    void loadHistory();
    void offerFile(const QString& fileName);
    void offerFileFromOutside(const QString& fileName);
    void selectItem(int index);
    void edtFileNameEdited(const QString& text);
    void btnBrowseClick();
    void btnOKClick();
    TSQLConnectionProperties propertiesFromControls() const;
    void showConnectionFailure();

    QComboBox* edtFileName = nullptr;
    QPushButton* btnBrowse = nullptr;
    QLineEdit* edtPassword = nullptr;
    QRadioButton* rbCompact31 = nullptr;
    QRadioButton* rbCompact35 = nullptr;
    QSpinBox* edtExecTimeout = nullptr;
    QSpinBox* edtMaxDBSize = nullptr;
    QSpinBox* edtLockCount = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    ConnectDialogHistory m_history;
    TSQLConnectionProperties m_properties;
    QString m_initialFileName;
    FileChooser m_chooseFile;
};
