/*
 * Runs the "New database" dialog: the user names a file, in the edit or through the replaceable
 * file chooser, and an optional password typed twice. Create validates them, adds the default
 * suffix, asks before replacing an existing file and makes the file under a wait cursor. It then
 * checks with the shared data module that the file opens and records it in the connection history
 * before closing with OK. Every failure shows a message and returns with the dialog still open and
 * its entries kept. The open-file test answers false until setOpenFileTest is called, so by
 * default only the Yes/No question guards an existing file.
 */
#include "connection/TfrmNewDatabase.h"

#include "connection/NewDatabaseFile.h"
#include "connection/PasswordEdit.h"
#include "controls/DisplayAdaptation.h"
#include "controls/NamedControl.h"
#include "controls/THelpRouter.h"
#include "controls/TfrmMessageBox.h"
#include "core/RecentFolders.h"
#include "core/TdmCommon.h"
#include "core/Translation.h"
#include "desktop/WaitCursor.h"
#include "engine/DalError.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// Help topic number, handed to the help router through the dialog's context property.
constexpr int HelpContext = 31100;

// The file dialog of "...": a new name, or an existing file that the dialog then
// offers to replace.
QString chooseNewDatabaseFile(QWidget* parent, const QString& preset)
{
    QFileDialog dlgSave(parent);
    dlgSave.setObjectName(QStringLiteral("dlgSave"));
    dlgSave.setAcceptMode(QFileDialog::AcceptSave);
    dlgSave.setFileMode(QFileDialog::AnyFile);
    // Overwrite is not confirmed here because btnOKClick asks its own question later, for the name
    // with its suffix added.
    dlgSave.setOption(QFileDialog::DontConfirmOverwrite);
    dlgSave.setNameFilters({QStringLiteral("SQL Server Compact database (*.sdf)"), QStringLiteral("All files (*)")});
    dlgSave.setDefaultSuffix(QStringLiteral("sdf"));
    // Starts in the remembered database folder; only an accepted choice is passed to
    // RecentFolders::remember, so a cancelled dialog records nothing.
    dlgSave.setDirectory(RecentFolders::folderFor(FolderKind::Databases));
    if (!preset.isEmpty())
        dlgSave.selectFile(preset);
    if (dlgSave.exec() != QDialog::Accepted)
        return {};
    RecentFolders::remember(FolderKind::Databases, dlgSave.selectedFiles().value(0));
    return dlgSave.selectedFiles().value(0);
}

// Yes and No with No the default: Enter keeps what Yes would destroy.
int askYesNo(QWidget* parent, const QString& heading, const QString& text)
{
    // Uses the application's shared message box when there is one; otherwise a box owned by this
    // call is built in the optional and destroyed on return.
    std::optional<TfrmMessageBox> ownBox;
    TfrmMessageBox* box = TfrmMessageBox::shared();
    if (!box)
        box = &ownBox.emplace(parent);
    box->Setup(TMessageKind::Warning, heading, TMessageButtons::YesNoDefaultNo, text);
    return box->exec();
}

} // namespace

TfrmNewDatabase::TfrmNewDatabase(QWidget* owner)
    : QDialog(owner), m_chooseFile(&chooseNewDatabaseFile), m_isOpen([](const QString&) { return false; })
{
    setObjectName(QStringLiteral("frmNewDatabase"));
    setWindowTitle(QStringLiteral("New database"));
    setProperty(THelpRouter::ContextProperty, HelpContext);
    createControls();
    layOutControls();
    AdaptFonts(this);

    connect(btnBrowse, &QPushButton::clicked, this, &TfrmNewDatabase::btnBrowseClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmNewDatabase::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmNewDatabase::~TfrmNewDatabase() = default;

void TfrmNewDatabase::createControls()
{
    edtFileName = named(new QLineEdit(this), "edtFileName");
    edtFileName->setMinimumWidth(337);
    btnBrowse = named(new QPushButton(QStringLiteral("..."), this), "btnBrowse");
    btnBrowse->setAccessibleName(tr_("Choose the new database file"));
    btnBrowse->setToolTip(tr_("Choose the new database file"));
    // Neither Browse nor Cancel takes Enter, so Enter in any field presses Create, the default
    // button.
    btnBrowse->setAutoDefault(false);
    btnBrowse->setFixedWidth(32);
    edtPassword = PasswordEdit::create(this, "edtPassword");
    edtConfirmPassword = PasswordEdit::create(this, "edtConfirmPassword");
    btnOK = named(new QPushButton(QStringLiteral("Create"), this), "btnOK");
    btnOK->setDefault(true);
    btnCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    btnCancel->setAutoDefault(false);
}

void TfrmNewDatabase::layOutControls()
{
    auto* file = new QHBoxLayout;
    file->addWidget(edtFileName, 1);
    file->addWidget(btnBrowse);

    auto* fileLabel = new QLabel(QStringLiteral("&Database file"), this);
    fileLabel->setBuddy(edtFileName);
    auto* fields = new QFormLayout;
    fields->addRow(fileLabel, file);
    fields->addRow(QStringLiteral("&Password (optional)"), edtPassword);
    fields->addRow(QStringLiteral("&Repeat password"), edtConfirmPassword);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* form = new QVBoxLayout(this);
    form->addLayout(fields);
    // The stretch keeps the buttons at the bottom when the dialog is taller than the fields need.
    form->addStretch();
    form->addLayout(buttons);
}

void TfrmNewDatabase::btnBrowseClick()
{
    const QString chosen = m_chooseFile(this, edtFileName->text());
    if (!chosen.isEmpty())
        edtFileName->setText(chosen);
}

void TfrmNewDatabase::btnOKClick()
{
    // An empty answer means the name and both password entries passed NewDatabaseFile's checks.
    const QString problem = NewDatabaseFile::problemWith(edtFileName->text(), edtPassword->text(), edtConfirmPassword->text());
    if (!problem.isEmpty()) {
        ShowWarning(tr_("The database was not created."), problem);
        return;
    }
    // The suffixed name is written back, so the edit shows the file actually created and a retry
    // starts from it.
    const QString fileName = NewDatabaseFile::withDefaultSuffix(edtFileName->text());
    edtFileName->setText(fileName);
    const bool replaceExisting = NewDatabaseFile::exists(fileName);
    // A refusal, or a file the program has open, returns with the dialog unchanged; nothing is
    // created.
    if (replaceExisting && !mayReplace(fileName))
        return;
    if (!createDatabase(fileName, replaceExisting))
        return;

    TSQLConnectionProperties properties;
    properties.DatabaseFile = fileName;
    properties.Password = edtPassword->text();
    TdmCommon& common = *TdmCommon::instance();
    // Even a file just created must open before it enters the history; if it does not, the dialog
    // stays open and shows the data module's error list.
    if (!common.TestConnection(properties)) {
        ShowError(tr_("The new database does not open."), common.ErrorListText());
        return;
    }
    common.AddToConnectionHistory(properties);
    // properties() answers this copy only after a successful run; until then it holds a
    // default-constructed record.
    m_properties = properties;
    accept();
}

// Asks before an existing file is replaced; a file open in the program is refused.
bool TfrmNewDatabase::mayReplace(const QString& fileName)
{
    if (m_isOpen(fileName)) {
        ShowError(tr_("The database was not created."),
                  tr_("%1 is open in Tessaly. Disconnect it before replacing it.").arg(fileName));
        return false;
    }
    return askYesNo(this, tr_("Replace the existing file?"),
                    tr_("%1 exists already. Replacing it deletes everything it holds.").arg(fileName))
           == QDialog::Accepted;
}

bool TfrmNewDatabase::createDatabase(const QString& fileName, bool replaceExisting)
{
    try {
        // The wait cursor is local to the try block, so it is restored before any failure message:
        // the block's locals are destroyed before the handler runs. Only dal::DalError is caught
        // here; other exceptions leave the method.
        const desktop::WaitCursor hourglass;
        NewDatabaseFile::create(fileName, edtPassword->text(), replaceExisting);
        return true;
    } catch (const dal::DalError& error) {
        ShowError(tr_("The database was not created."), error.message());
        return false;
    }
}
