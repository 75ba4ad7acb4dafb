/*
 * Dialog that picks a SQL Server Compact database file and its connection options. The file combo
 * lists the stored connection history. Choosing an item, typing, browsing and a file offered from
 * outside all end in ApplyHistoryEntry, which sets the spins and the version from the current
 * item's entry, or the defaults for a typed name. The history is reloaded on every program-made
 * show, and a file offered before the first show waits in m_initialFileName until that load.
 * Connect tests the connection and keeps the properties and history only when it succeeds.
 */
#include "connection/TfrmConnectCompact.h"

#include "connection/PasswordEdit.h"
#include "controls/DisplayAdaptation.h"
#include "controls/NamedControl.h"
#include "controls/THelpRouter.h"
#include "controls/TSpinEdit.h"
#include "controls/TTitleBarHelp.h"
#include "controls/TfrmMessageBox.h"
#include "core/RecentFolders.h"
#include "core/SettingsKeys.h"
#include "core/TdmCommon.h"
#include "core/Translation.h"
#include "desktop/WaitCursor.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

namespace {

// Size of the dialog as designed at its 8-point font. fixSize only ever grows it.
constexpr int designWidth = 503;
constexpr int designHeight = 277;
constexpr int fileNameWidth = 337;
constexpr int browseButtonWidth = 32;

// A number typed beyond a limit is cut back to it when the field is left.
QSpinBox* spinEdit(QWidget* parent, const char* name, int minimum, int maximum, int value)
{
    auto* spin = named(new TSpinEdit(minimum, maximum, parent), name);
    spin->setValue(value);
    return spin;
}

QFrame* horizontalLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The file dialog of "...": an existing file, database files first. "All files" lists
// every file, also those without an extension.
QString chooseDatabaseFile(QWidget* parent, const QString& preset)
{
    QFileDialog dlgBrowse(parent);
    dlgBrowse.setObjectName(QStringLiteral("dlgBrowse"));
    dlgBrowse.setFileMode(QFileDialog::ExistingFile);
    dlgBrowse.setAcceptMode(QFileDialog::AcceptOpen);
    dlgBrowse.setNameFilters({QStringLiteral("SQL Server Compact database (*.sdf)"), QStringLiteral("All files (*)")});
    dlgBrowse.setSizeGripEnabled(true);
    // With a preset, the dialog opens in that file's folder with the file already selected.
    // Otherwise it opens in the folder last used for databases.
    if (!preset.isEmpty()) {
        const QFileInfo presetFile(preset);
        dlgBrowse.setDirectory(presetFile.absolutePath());
        dlgBrowse.selectFile(presetFile.fileName());
    } else {
        dlgBrowse.setDirectory(RecentFolders::folderFor(FolderKind::Databases));
    }
    if (dlgBrowse.exec() != QDialog::Accepted)
        return {};
    // The folder is remembered only on acceptance. value(0) gives an empty string rather than
    // failing when nothing is selected.
    RecentFolders::remember(FolderKind::Databases, dlgBrowse.selectedFiles().value(0));
    return dlgBrowse.selectedFiles().value(0);
}

} // namespace

TfrmConnectCompact::TfrmConnectCompact(QWidget* owner)
    : QDialog(owner), m_chooseFile(&chooseDatabaseFile)
{
    setObjectName(QStringLiteral("frmConnectCompact"));
    setWindowTitle(QStringLiteral("Connect to SQL Server Compact Database"));
    new TTitleBarHelp(*this, HelpContext);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    setProperty(THelpRouter::ContextProperty, HelpContext);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    createControls();
    layOutControls();
    setKeyboardOrder();
    // Fonts are adapted before fixSize, so the fixed size is measured with the fonts the dialog
    // will really show.
    AdaptFonts(this);
    fixSize();

    // textEdited fires only for the user's typing, never for setEditText, so offerFile's own text
    // change does not re-enter edtFileNameEdited.
    connect(edtFileName->lineEdit(), &QLineEdit::textEdited, this, &TfrmConnectCompact::edtFileNameEdited);
    // activated fires whenever the user picks an item, even the current one, so re-picking an item
    // reapplies its options.
    connect(edtFileName, &QComboBox::activated, this, &TfrmConnectCompact::ApplyHistoryEntry);
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmConnectCompact::btnBrowseClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmConnectCompact::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmConnectCompact::~TfrmConnectCompact() = default;

void TfrmConnectCompact::createControls()
{
    edtFileName = named(new QComboBox(this), "edtFileName");
    edtFileName->setEditable(true);
    // Typed names never become items. This keeps the combo's items exactly those of m_history,
    // whose entry indexes travel in itemData.
    edtFileName->setInsertPolicy(QComboBox::NoInsert);
    // The name is taken as typed: no completion from the history while typing.
    edtFileName->setCompleter(nullptr);
    edtFileName->setMinimumWidth(fileNameWidth);
    edtFileName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    btnBrowse = named(new QPushButton(QStringLiteral("..."), this), "btnBrowse");
    btnBrowse->setAccessibleName(tr_("Browse for the database file"));
    btnBrowse->setToolTip(tr_("Browse for the database file"));
    btnBrowse->setAutoDefault(false);
    btnBrowse->setFixedWidth(browseButtonWidth);
    edtPassword = PasswordEdit::create(this, "edtPassword");
    rbCompact31 = named(new QRadioButton(QStringLiteral("3.0"), this), "rbCompact31");
    // 3.0 is the starting choice. An entry whose version is none leaves the radio buttons as they
    // are.
    rbCompact31->setChecked(true);
    rbCompact35 = named(new QRadioButton(QStringLiteral("3.5"), this), "rbCompact35");
    // Ranges and starting values: time-out 0–100 s (100), size 16–4096 MB (128), lock escalation
    // 50–1000 (100). They hold until an entry's options replace them.
    edtExecTimeout = spinEdit(this, "edtExecTimeout", 0, 100, 100);
    edtMaxDBSize = spinEdit(this, "edtMaxDBSize", 16, 4096, 128);
    edtLockCount = spinEdit(this, "edtLockCount", 50, 1000, 100);
    btnOK = named(new QPushButton(QStringLiteral("Connect"), this), "btnOK");
    btnOK->setDefault(true);
    btnCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    btnCancel->setAutoDefault(false);
}

void TfrmConnectCompact::layOutControls()
{
    // Each caption gets its field as buddy, so its "&" mnemonic moves the focus to that field.
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* caption = new QLabel(text, this);
        caption->setBuddy(buddy);
        return caption;
    };

    auto* connection = new QGridLayout;
    connection->addWidget(label(QStringLiteral("&Database file"), edtFileName), 0, 0);
    connection->addWidget(edtFileName, 0, 1, 1, 2);
    connection->addWidget(btnBrowse, 0, 3);
    connection->addWidget(label(QStringLiteral("&Password"), edtPassword), 1, 0);
    connection->addWidget(edtPassword, 1, 1, 1, 2);
    connection->addWidget(label(QStringLiteral("&Version"), rbCompact31), 2, 0);
    auto* versions = new QHBoxLayout;
    versions->addWidget(rbCompact31);
    versions->addWidget(rbCompact35);
    versions->addStretch();
    connection->addLayout(versions, 2, 1, 1, 2);
    // Column 2 lies under the spans of the file name and password, so these fields take the extra
    // width while the browse button keeps its fixed width.
    connection->setColumnStretch(2, 1);

    auto* optionsHeading = new QHBoxLayout;
    optionsHeading->addWidget(new QLabel(QStringLiteral("Options  "), this));
    optionsHeading->addWidget(horizontalLine(this), 1);

    auto* options = new QGridLayout;
    const std::pair<QString, QString> captions[] = {{QStringLiteral("&Execution time-out"), QStringLiteral("seconds")},
                                                    {QStringLiteral("&Maximum database size"), QStringLiteral("MB")},
                                                    {QStringLiteral("Default &lock escalation"), QStringLiteral("locks")}};
    QSpinBox* const spins[] = {edtExecTimeout, edtMaxDBSize, edtLockCount};
    // Each of the three rows pairs a caption, its spin box and a unit label, and the two arrays
    // above are kept in the same order.
    for (int row = 0; row < 3; ++row) {
        options->addWidget(label(captions[row].first, spins[row]), row, 0);
        options->addWidget(spins[row], row, 1);
        options->addWidget(new QLabel(captions[row].second, this), row, 2);
    }
    // The empty fourth column takes up spare width, so the spins and units stay packed on the
    // left.
    options->setColumnStretch(3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* form = new QVBoxLayout(this);
    form->addLayout(connection);
    form->addSpacing(8);
    form->addLayout(optionsHeading);
    form->addLayout(options);
    form->addStretch();
    form->addWidget(horizontalLine(this));
    form->addLayout(buttons);
}

void TfrmConnectCompact::setKeyboardOrder()
{
    QWidget* const order[] = {edtFileName,    btnBrowse,    edtPassword,  rbCompact31, rbCompact35,
                              edtExecTimeout, edtMaxDBSize, edtLockCount, btnOK,       btnCancel};
    // Links neighbours pairwise. The ten widgets need nine setTabOrder calls.
    for (std::size_t index = 1; index < std::size(order); ++index)
        setTabOrder(order[index - 1], order[index]);
}

// The designed size, or more when the adapted fonts need it; the user does not resize.
void TfrmConnectCompact::fixSize()
{
    // The larger of the design size and the size hint in each direction: a hint of 480×300 gives
    // 503×300.
    setFixedSize(QSize(designWidth, designHeight).expandedTo(sizeHint()));
}

void TfrmConnectCompact::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example on restoring a minimized window.
    // Only a show made by the program reloads the history and resets the fields.
    if (event->spontaneous())
        return;
    loadHistory();
    // std::exchange empties the pending name, so a later show does not offer it again.
    if (!m_initialFileName.isEmpty())
        offerFileFromOutside(std::exchange(m_initialFileName, QString()));
}

void TfrmConnectCompact::loadHistory()
{
    m_history = ConnectDialogHistory(TdmCommon::instance()->ReadSetting(
        QString::fromLatin1(SettingsKeys::ConnectionList.key)));
    {
        // Keeps the combo's signals quiet while its items are rebuilt, so no handler runs on a
        // half-filled list.
        const QSignalBlocker quiet(edtFileName);
        edtFileName->clear();
        // The item data is the entry index, not the item's position, because entries without a
        // name have no item.
        for (const ConnectDialogHistory::Item& item : m_history.items())
            edtFileName->addItem(item.fileName, QVariant::fromValue(item.entryIndex));
    }
    if (edtFileName->count() > 0) {
        // Starts on the first item with its options applied. With an empty history, the fields
        // keep their current values.
        selectItem(0);
        ApplyHistoryEntry();
    }
}

void TfrmConnectCompact::OfferFile(const QString& fileName)
{
    // Before the dialog is shown, the name waits for showEvent, which loads the history first so
    // the name can be matched against it.
    if (isVisible())
        offerFileFromOutside(fileName);
    else
        setInitialFileName(fileName);
}

// A file given from outside (the command line, another copy of the program) leaves the
// password as the one thing to enter: it takes the focus.
void TfrmConnectCompact::offerFileFromOutside(const QString& fileName)
{
    offerFile(fileName);
    edtPassword->setFocus(Qt::OtherFocusReason);
}

// Takes a file chosen outside the combo. When the history knows the file, in any letter
// case, its item is selected and its options applied; the name keeps the spelling it was
// chosen with, since on this system another spelling may name another file.
void TfrmConnectCompact::offerFile(const QString& fileName)
{
    // itemOf yields -1 for an unknown file, which clears the selection so that ApplyHistoryEntry
    // applies the typed-name defaults. If the history holds "C:/db/A.sdf" and "c:/db/a.sdf" is
    // offered, that item is selected and its options applied, and then the edit text is set back
    // to "c:/db/a.sdf".
    selectItem(int(m_history.itemOf(fileName)));
    ApplyHistoryEntry();
    if (edtFileName->currentText() != fileName) {
        const QSignalBlocker quiet(edtFileName);
        edtFileName->setEditText(fileName);
    }
}

void TfrmConnectCompact::selectItem(int index)
{
    const QSignalBlocker quiet(edtFileName);
    edtFileName->setCurrentIndex(index);
}

// Typing makes the name the user's own: the combo no longer stands on a history item.
void TfrmConnectCompact::edtFileNameEdited(const QString& text)
{
    // In an editable combo, moving to index -1 clears the edit text, so the typed text and the
    // cursor position are put back afterwards.
    if (edtFileName->currentIndex() >= 0) {
        QLineEdit* editor = edtFileName->lineEdit();
        const int cursor = editor->cursorPosition();
        selectItem(-1);
        editor->setText(text);
        editor->setCursorPosition(cursor);
    }
    // Runs on every keystroke, so a typed name always shows the defaults, and the version stays as
    // chosen.
    ApplyHistoryEntry();
}

void TfrmConnectCompact::ApplyHistoryEntry()
{
    const int item = edtFileName->currentIndex();
    const ConnectDialogHistory::Options options =
        item < 0 ? ConnectDialogHistory::optionsOfTypedName()
                 : m_history.optionsOfEntry(edtFileName->itemData(item).value<qsizetype>());
    edtExecTimeout->setValue(options.commandTimeout);
    edtMaxDBSize->setValue(options.maxDatabaseSize);
    edtLockCount->setValue(options.lockEscalation);
    // A version of none falls through both branches and leaves the radio buttons untouched.
    if (options.version == TCompactVersion::cv30)
        rbCompact31->setChecked(true);
    else if (options.version == TCompactVersion::cv35)
        rbCompact35->setChecked(true);
}

void TfrmConnectCompact::btnBrowseClick()
{
    // The current name is the dialog's preset. An empty result means the user cancelled, and
    // nothing changes.
    const QString chosen = m_chooseFile(this, edtFileName->currentText());
    if (!chosen.isEmpty())
        offerFile(chosen);
}

TSQLConnectionProperties TfrmConnectCompact::propertiesFromControls() const
{
    TSQLConnectionProperties properties;
    properties.DatabaseFile = edtFileName->currentText();
    properties.Password = edtPassword->text();
    properties.CommandTimeout = edtExecTimeout->value();
    properties.MaxDatabaseSize = edtMaxDBSize->value();
    properties.LockEscalation = edtLockCount->value();
    // Only a checked 3.5 button gives cv35; any other state gives cv30.
    properties.CompactVersion = rbCompact35->isChecked() ? TCompactVersion::cv35 : TCompactVersion::cv30;
    return properties;
}

void TfrmConnectCompact::btnOKClick()
{
    TSQLConnectionProperties properties = propertiesFromControls();
    TdmCommon& common = *TdmCommon::instance();
    // The wait cursor lives only inside the lambda, so it is gone again before any failure message
    // appears.
    const bool connected = [&] {
        const desktop::WaitCursor hourglass;
        return common.TestConnection(properties);
    }();
    if (!connected) {
        showConnectionFailure();
        return;
    }
    // Recording the history and storing m_properties happen only after a successful test and
    // before accept(), so the caller can read the properties once exec returns.
    common.AddToConnectionHistory(properties);
    m_properties = properties;
    accept();
}

void TfrmConnectCompact::showConnectionFailure()
{
    // QString::asprintf reads a %s argument as UTF-8, so both the translated format and the file
    // name are converted to UTF-8 first.
    const QByteArray format = tr_("Tessaly failed to connect to the database (%s).  Error messages:").toUtf8();
    const QString firstLine = QString::asprintf(format.constData(), edtFileName->currentText().toUtf8().constData());
    // The engine's error list follows the first line after a blank line.
    ShowError(tr_("Connection failure"), firstLine + QStringLiteral("\n\n") + TdmCommon::instance()->ErrorListText());
}
