#pragma once

#include "core/TSQLConnectionProperties.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

// "New database...": asks for the name of a new database file and an optional password,
// entered twice; makes the file, asking first before it replaces an existing one; proves
// that the new database opens (the shared data module's connect test), records it in the
// connection history and closes with OK. The caller then reads properties().
// Needs the shared data module (TdmCommon::instance()).
class TfrmNewDatabase : public QDialog
{
    Q_OBJECT
public:
    // Asks the user for the name of a new file; the preset is the name typed so far.
    // Answers the chosen name, or an empty text when the user cancels.
    using FileChooser = std::function<QString(QWidget* parent, const QString& preset)>;
    // True when the program has the database file of that name open.
    using OpenFileTest = std::function<bool(const QString& fileName)>;

    explicit TfrmNewDatabase(QWidget* owner = nullptr);
    ~TfrmNewDatabase() override;

    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    // A file the program has open is never replaced under it.
    void setOpenFileTest(OpenFileTest isOpen) { m_isOpen = std::move(isOpen); }

    // The record of the new database, with the server version text.
    const TSQLConnectionProperties& properties() const { return m_properties; }

private:
    void createControls();
    void layOutControls();
    void btnBrowseClick();
    void btnOKClick();
    bool mayReplace(const QString& fileName);
    bool createDatabase(const QString& fileName, bool replaceExisting);

    QLineEdit* edtFileName = nullptr;
    QPushButton* btnBrowse = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLineEdit* edtConfirmPassword = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    TSQLConnectionProperties m_properties;
    FileChooser m_chooseFile;
    OpenFileTest m_isOpen;
};
