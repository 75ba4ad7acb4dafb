/*
 * Carries out the file commands of a SQL window's script against the editor, the actions and the
 * status bar shared through TfrmSQLUi. Whether the script is unsaved is never stored here: it is
 * read from whether actSaveFile is enabled. Any editor edit enables it, and markUnchanged()
 * disables it. Because setText() also fires textChanged, each replacement of the text calls
 * markUnchanged() or sets the snapshot's state after replaceText(). Loads, reopens and saves catch
 * ScriptFileError and show it, leaving the state they had not yet changed. Every change of file
 * name or encoding is followed by refreshFileName() or refreshEncoding() for panels 1 and 4.
 */
#include "sqlwindow/TScriptFileCommands.h"

#include "controls/TfrmMessageBox.h"
#include "core/RecentFolders.h"
#include "core/Translation.h"
#include "desktop/QsciHeaders.h"
#include "script/ScriptFile.h"
#include "script/ScriptFileError.h"
#include "sqlwindow/ScriptEditorCommands.h"
#include "sqlwindow/TSQLStatusBar.h"
#include "sqlwindow/TfrmSQLUi.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMenu>
#include <QTabWidget>

namespace {

// Yes, No or Cancel in the save-script box: the shared box when it is free, else one of its own.
int askSaveScript(QWidget* owner, const QString& question)
{
    const QString heading = tr_("Changes have been made to the script.");
    TfrmMessageBox* shared = TfrmMessageBox::shared();
    // A shared box that is already showing is busy with another question, so a box of its own is
    // built for this one.
    if (shared && !shared->isVisible()) {
        shared->Setup(TMessageKind::SaveScript, heading, TMessageButtons::YesNoCancel, question);
        return shared->exec();
    }
    TfrmMessageBox box(owner);
    box.Setup(TMessageKind::SaveScript, heading, TMessageButtons::YesNoCancel, question);
    return box.exec();
}

} // namespace

TScriptFileCommands::TScriptFileCommands(TfrmSQLUi& ui, QWidget& window) : QObject(&window), m_ui(ui), m_window(window)
{
    setObjectName(QStringLiteral("scriptFileCommands"));
    createEncodingMenu();
    connect(m_ui.actNewFile, &QAction::triggered, this, &TScriptFileCommands::actNewFileExecute);
    connect(m_ui.actLoadFile, &QAction::triggered, this, &TScriptFileCommands::actLoadFileExecute);
    connect(m_ui.actSaveFile, &QAction::triggered, this, &TScriptFileCommands::actSaveFileExecute);
    connect(m_ui.actSaveFileAs, &QAction::triggered, this, &TScriptFileCommands::actSaveFileAsExecute);
    // actSaveFile is the context object, so this connection ends when the action is destroyed.
    connect(m_ui.mmSQLEx, &QsciScintilla::textChanged, m_ui.actSaveFile, [this] { m_ui.actSaveFile->setEnabled(true); });
    connect(m_ui.sbMain, &TSQLStatusBar::encodingPanelClicked, this, &TScriptFileCommands::showEncodingMenu);
    markUnchanged();
    refreshEncoding();
}

void TScriptFileCommands::createEncodingMenu()
{
    m_popupEncoding = new QMenu(&m_window);
    m_popupEncoding->setObjectName(QStringLiteral("popupEncoding"));
    m_miUnicode = m_popupEncoding->addAction(tr_("Use &Unicode character set"));
    m_miUnicode->setObjectName(QStringLiteral("UseUnicodecharacterset1"));
    m_miAscii = m_popupEncoding->addAction(tr_("Use &ASCII character set"));
    m_miAscii->setObjectName(QStringLiteral("UseASCIIcharacterset1"));
    connect(m_miUnicode, &QAction::triggered, this, [this] { setEncoding(ScriptEncoding::Unicode); });
    connect(m_miAscii, &QAction::triggered, this, [this] { setEncoding(ScriptEncoding::Ascii); });
    m_popupEncoding->addSeparator();
    m_miReopen = m_popupEncoding->addMenu(tr_("&Reopen with character set"));
    m_miReopen->setObjectName(QStringLiteral("miReopenWithCharacterSet"));
    for (const ScriptEncoding encoding : singleByteEncodings()) {
        QAction* item = m_miReopen->addAction(scriptEncodingName(encoding));
        // The dash is removed for the object name, so an encoding named Windows-1252 gets an item
        // named miReopenWindows1252.
        item->setObjectName(QStringLiteral("miReopen") + scriptEncodingName(encoding).remove(u'-'));
        connect(item, &QAction::triggered, this, [this, encoding] { reopenIn(encoding); });
    }
}

bool TScriptFileCommands::hasUnsavedChanges() const
{
    return m_ui.actSaveFile->isEnabled();
}

bool TScriptFileCommands::savePrompt()
{
    if (!hasUnsavedChanges())
        return true;
    showEditorPage();
    // Lets the switch to the editor page paint before the modal box opens, without handling clicks
    // or keys meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QString question = m_fileName.isEmpty()
        ? tr_("Do you want to save the script to disk?")
        : tr_("The SQL script has been changed since it was last saved to disk.  Do you want to save the changes?");
    const int answer = askSaveScript(&m_window, question);
    // No: nothing is saved, and the caller may drop the text.
    if (answer == TfrmMessageBox::NoResult)
        return true;
    // Cancel, Esc or closing the box all end here and stop the caller.
    if (answer != QDialog::Accepted)
        return false;
    // Saving may fail or its Save as dialog may be cancelled, and either way actSaveFile stays
    // enabled. The action's state after the trigger therefore tells whether the save happened.
    m_ui.actSaveFile->trigger();
    return !hasUnsavedChanges();
}

void TScriptFileCommands::actNewFileExecute()
{
    if (savePrompt()) {
        m_fileName.clear();
        m_encoding = ScriptEncoding::Unicode;
        replaceText(QString());
        markUnchanged();
    }
    // Runs even when the prompt was cancelled, which only repaints panels that were already right.
    refreshEncoding();
    refreshFileName();
    showEditorPage();
}

// Changes the user asked to save and that were not saved (the save failed or its dialog was
// cancelled) are not replaced by another file; changes the user chose not to save stay
// changes until another file replaces them.
void TScriptFileCommands::actLoadFileExecute()
{
    if (savePrompt()) {
        // A cancelled file dialog yields nothing, and the script stays as it was.
        if (const std::optional<QString> fileName = m_chooseFile(ScriptFileDialog::Open, &m_window))
            loadFrom(*fileName);
    }
    // loadFrom() has refreshed the encoding while the file name was still the old one. This call
    // shows the new name and sets the reopen menu's state from it.
    refreshFileName();
}

// Reads the script's file again in another single-byte encoding, for a file whose guessed
// encoding shows the wrong characters.
void TScriptFileCommands::reopenIn(ScriptEncoding encoding)
{
    if (m_fileName.isEmpty() || !savePrompt())
        return;
    try {
        // loadIn throws before any state is touched, so a failed read keeps the text, the encoding
        // and the unsaved state.
        replaceText(ScriptFile::loadIn(m_fileName, encoding));
        m_encoding = encoding;
        markUnchanged();
        refreshEncoding();
        showEditorPage();
    } catch (const ScriptFileError& error) {
        ShowError(error.heading(), error.text());
    }
}

void TScriptFileCommands::loadFrom(const QString& fileName)
{
    try {
        const ScriptFileContents contents = ScriptFile::load(fileName);
        m_encoding = contents.encoding;
        replaceText(contents.text);
        refreshEncoding();
        // The file name is set only after the text was read, so a failed load keeps the old name.
        m_fileName = fileName;
        markUnchanged();
        showEditorPage();
    } catch (const ScriptFileError& error) {
        ShowError(error.heading(), error.text());
    }
}

void TScriptFileCommands::actSaveFileExecute()
{
    if (m_fileName.isEmpty())
        m_ui.actSaveFileAs->trigger();
    else
        SaveToFile(m_fileName);
}

void TScriptFileCommands::actSaveFileAsExecute()
{
    if (const std::optional<QString> fileName = m_chooseFile(ScriptFileDialog::Save, &m_window))
        SaveToFile(*fileName);
}

bool TScriptFileCommands::SaveToFile(const QString& fileName)
{
    bool saved = false;
    try {
        ScriptFile::save(fileName, ScriptEditorCommands::wholeText(*m_ui.mmSQLEx), m_encoding);
        // The name and the saved state change only after save() returned without throwing.
        m_fileName = fileName;
        markUnchanged();
        saved = true;
    } catch (const ScriptFileError& error) {
        ShowError(error.heading(), error.text());
    }
    // Runs after a failure too, in which case it shows the unchanged name again.
    refreshFileName();
    return saved;
}

TScriptSnapshot TScriptFileCommands::snapshot() const
{
    TScriptSnapshot snapshot;
    snapshot.scriptFileName = m_fileName;
    snapshot.encodingName = scriptEncodingName(m_encoding);
    snapshot.text = m_ui.mmSQLEx->text();
    m_ui.mmSQLEx->getCursorPosition(&snapshot.caretLine, &snapshot.caretIndex);
    snapshot.changed = hasUnsavedChanges();
    return snapshot;
}

void TScriptFileCommands::restore(const TScriptSnapshot& snapshot)
{
    m_fileName = snapshot.scriptFileName;
    // Only the Ascii encoding's name maps back to Ascii. Every other name, including a single-byte
    // encoding chosen by a reopen, comes back as Unicode.
    m_encoding = snapshot.encodingName == scriptEncodingName(ScriptEncoding::Ascii) ? ScriptEncoding::Ascii
                                                                                   : ScriptEncoding::Unicode;
    replaceText(snapshot.text);
    m_ui.mmSQLEx->setCursorPosition(snapshot.caretLine, snapshot.caretIndex);
    m_ui.mmSQLEx->ensureCursorVisible();
    // Must follow replaceText(), whose setText() has just enabled actSaveFile through textChanged.
    m_ui.actSaveFile->setEnabled(snapshot.changed);
    refreshEncoding();
    refreshFileName();
}

// A new or loaded script starts its own undo history, and is shown from its first line and
// first column, whatever the editor was scrolled to before.
void TScriptFileCommands::replaceText(const QString& text)
{
    m_ui.mmSQLEx->setText(text);
    // Without this, Undo would walk back into the previous script's text.
    m_ui.mmSQLEx->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    // Scrolls back to column 0; setFirstVisibleLine below handles the lines.
    m_ui.mmSQLEx->SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, 0);
    m_ui.mmSQLEx->setFirstVisibleLine(0);
    Q_EMIT scriptReplaced();
}

// Choosing an encoding is no change of the script: it needs no save prompt.
void TScriptFileCommands::setEncoding(ScriptEncoding encoding)
{
    m_encoding = encoding;
    refreshEncoding();
}

void TScriptFileCommands::markUnchanged()
{
    m_ui.actSaveFile->setEnabled(false);
}

void TScriptFileCommands::showEditorPage()
{
    m_ui.pgcSQL->setCurrentWidget(m_ui.tabSQLEditor);
}

void TScriptFileCommands::showEncodingMenu(const QPoint& globalPosition)
{
    m_popupEncoding->popup(globalPosition);
}

void TScriptFileCommands::refreshEncoding()
{
    m_ui.sbMain->setPanelText(StatusPanel::Encoding, scriptEncodingName(m_encoding));
    // The item of the encoding already in use is disabled, so each item changes something.
    m_miUnicode->setEnabled(m_encoding != ScriptEncoding::Unicode);
    m_miAscii->setEnabled(m_encoding != ScriptEncoding::Ascii);
    m_miReopen->setEnabled(!m_fileName.isEmpty());
    // The encoding's name has a different length, so panels 2 to 7 are fitted again.
    m_ui.sbMain->updateWidths();
}

void TScriptFileCommands::refreshFileName()
{
    m_ui.sbMain->setFileName(m_fileName);
    m_miReopen->setEnabled(!m_fileName.isEmpty());
}

std::optional<QString> TScriptFileCommands::chooseWithFileDialog(ScriptFileDialog kind, QWidget* owner)
{
    QFileDialog dialog(owner);
    const bool opening = kind == ScriptFileDialog::Open;
    dialog.setAcceptMode(opening ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(opening ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(ScriptFile::dialogFilter());
    dialog.setDefaultSuffix(ScriptFile::defaultSuffix());
    dialog.setDirectory(RecentFolders::folderFor(FolderKind::Scripts));
    // A cancelled dialog, or one that returned no file, counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Stores the chosen path under the same folder kind setDirectory read from, for the next
    // script dialog.
    RecentFolders::remember(FolderKind::Scripts, dialog.selectedFiles().constFirst());
    return dialog.selectedFiles().constFirst();
}
