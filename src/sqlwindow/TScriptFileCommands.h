#pragma once

#include "history/TScriptSnapshot.h"
#include "script/ScriptEncoding.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QPoint;
class QWidget;
class TfrmSQLUi;

enum class ScriptFileDialog { Open, Save };

// The script of a SQL window as a file: its name, the encoding of the next save, and the
// unsaved-changes state, which is the enabled state of actSaveFile (every change of the
// editor's text enables it; only saving the text or replacing it (open, new) disables it).
// Handles New, Open, Save and Save as, the save prompt and the encoding menu (which also
// reads the file again in another single-byte encoding), and keeps status panels 1 and 4
// up to date. Failures are shown in the error message box.
class TScriptFileCommands : public QObject
{
    Q_OBJECT
public:
    // The name the user chose in a file dialog; nothing when the user cancelled.
    using FileChooser = std::function<std::optional<QString>(ScriptFileDialog, QWidget* owner)>;

    // Wires itself to the actions and the editor of `ui`; `window` owns it, the encoding
    // menu and the dialogs.
    TScriptFileCommands(TfrmSQLUi& ui, QWidget& window);

    const QString& ScriptFileName() const { return m_fileName; }
    ScriptEncoding scriptEncoding() const { return m_encoding; }
    bool hasUnsavedChanges() const;
    QMenu* popupEncoding() const { return m_popupEncoding; }

    // The script with its file name, encoding, caret and unsaved-changes state; the
    // connection is the window's to fill in.
    TScriptSnapshot snapshot() const;
    // Puts a snapshot's script back: text, file name, encoding and caret, with unsaved
    // changes as the snapshot had them. The undo history starts anew.
    void restore(const TScriptSnapshot& snapshot);

    // Replaces the file dialogs, for example by a test.
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    // With unsaved changes: shows the script and asks whether to save it. Yes saves (to the
    // file, or through Save as); No leaves the choice to drop the text to the caller; Cancel
    // (also Esc or closing the box) abandons the caller's action. True when the caller may
    // replace or drop the text: there were no changes, they were saved, or the user chose
    // not to save them. The text counts as changed until it is saved or replaced.
    bool savePrompt();
    // Writes the script to `fileName` in the current encoding. On failure shows the error and
    // leaves the text, the file name and the unsaved changes as they were.
    bool SaveToFile(const QString& fileName);
    void showEncodingMenu(const QPoint& globalPosition);

    static std::optional<QString> chooseWithFileDialog(ScriptFileDialog kind, QWidget* owner);

Q_SIGNALS:
    // New, Open, a reopen or a restore put another text into the editor.
    void scriptReplaced();

private:
    void createEncodingMenu();
    void actNewFileExecute();
    void actLoadFileExecute();
    void actSaveFileExecute();
    void actSaveFileAsExecute();
    void loadFrom(const QString& fileName);
    void reopenIn(ScriptEncoding encoding);
    void replaceText(const QString& text);
    void setEncoding(ScriptEncoding encoding);
    void markUnchanged();
    void showEditorPage();
    void refreshEncoding();
    void refreshFileName();

    TfrmSQLUi& m_ui;
    QWidget& m_window;
    QString m_fileName;
    ScriptEncoding m_encoding = ScriptEncoding::Unicode;
    QMenu* m_popupEncoding = nullptr;
    QAction* m_miUnicode = nullptr;
    QAction* m_miAscii = nullptr;
    QMenu* m_miReopen = nullptr;
    FileChooser m_chooseFile = &TScriptFileCommands::chooseWithFileDialog;
};
