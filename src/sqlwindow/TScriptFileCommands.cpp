#include "sqlwindow/TScriptFileCommands.h"

#include "controls/TfrmMessageBox.h"
#include "core/RecentFolders.h"
#include "core/Translation.h"
#include "desktop/QsciHeaders.h"
#include "sqlwindow/ScriptFile.h"
#include "sqlwindow/ScriptFileError.h"
#include "sqlwindow/TSQLStatusBar.h"
#include "sqlwindow/TfrmSQLUi.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMenu>
#include <QTabWidget>

namespace {

// Yes or No in the save-script box: the shared box when it is free, else one of its own.
bool askSaveScript(QWidget* owner, const QString& question)
{
    const QString heading = tr_("Changes have been made to the script.");
    TfrmMessageBox* shared = TfrmMessageBox::shared();
    if (shared && !shared->isVisible()) {
        shared->Setup(TMessageKind::SaveScript, heading, TMessageButtons::YesNo, question);
        return shared->exec() == QDialog::Accepted;
    }
    TfrmMessageBox box(owner);
    box.Setup(TMessageKind::SaveScript, heading, TMessageButtons::YesNo, question);
    return box.exec() == QDialog::Accepted;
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
}

bool TScriptFileCommands::hasUnsavedChanges() const
{
    return m_ui.actSaveFile->isEnabled();
}

void TScriptFileCommands::savePrompt()
{
    if (!hasUnsavedChanges())
        return;
    showEditorPage();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QString question = m_fileName.isEmpty()
        ? tr_("Do you want to save the script to disk?")
        : tr_("The SQL script has been changed since it was last saved to disk.  Do you want to save the changes?");
    if (askSaveScript(&m_window, question))
        m_ui.actSaveFile->trigger();
    else
        markUnchanged();
}

void TScriptFileCommands::actNewFileExecute()
{
    savePrompt();
    if (!hasUnsavedChanges()) {
        m_fileName.clear();
        m_encoding = ScriptEncoding::Unicode;
        replaceText(QString());
        markUnchanged();
    }
    refreshEncoding();
    refreshFileName();
    showEditorPage();
}

// Changes the user asked to save and that were not saved (the save failed or its dialog was
// cancelled) are not replaced by another file.
void TScriptFileCommands::actLoadFileExecute()
{
    savePrompt();
    if (!hasUnsavedChanges()) {
        if (const std::optional<QString> fileName = m_chooseFile(ScriptFileDialog::Open, &m_window))
            loadFrom(*fileName);
    }
    refreshFileName();
}

void TScriptFileCommands::loadFrom(const QString& fileName)
{
    try {
        const ScriptFileContents contents = ScriptFile::load(fileName);
        m_encoding = contents.encoding;
        replaceText(contents.text);
        refreshEncoding();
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
        ScriptFile::save(fileName, m_ui.mmSQLEx->text(), m_encoding);
        m_fileName = fileName;
        markUnchanged();
        saved = true;
    } catch (const ScriptFileError& error) {
        ShowError(error.heading(), error.text());
    }
    refreshFileName();
    return saved;
}

// A new or loaded script starts its own undo history.
void TScriptFileCommands::replaceText(const QString& text)
{
    m_ui.mmSQLEx->setText(text);
    m_ui.mmSQLEx->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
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
    m_miUnicode->setEnabled(m_encoding != ScriptEncoding::Unicode);
    m_miAscii->setEnabled(m_encoding != ScriptEncoding::Ascii);
    m_ui.sbMain->updateWidths();
}

void TScriptFileCommands::refreshFileName()
{
    m_ui.sbMain->setFileName(m_fileName);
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
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    RecentFolders::remember(FolderKind::Scripts, dialog.selectedFiles().constFirst());
    return dialog.selectedFiles().constFirst();
}
