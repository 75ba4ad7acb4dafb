/*
 * Shows the find dialog for the script editor and passes the accepted parameters to the editor
 * commands. repeatFind() reuses whatever parameters the last accepted find() stored.
 */
#include "sqlwindow/TScriptEditorSearch.h"

#include "desktop/QsciHeaders.h"
#include "search/TfrmFind.h"
#include "sqlwindow/ScriptEditorCommands.h"

#include <optional>

void TScriptEditorSearch::find(QWidget* owner)
{
    std::optional<TfrmFind> ownDialog;
    TfrmFind* dialog = TfrmFind::shared();
    // A shared dialog that is already showing belongs to another search, so this call builds its
    // own, which is destroyed on return.
    if (!dialog || dialog->isVisible())
        dialog = &ownDialog.emplace(owner);
    dialog->Prepare(m_params, m_recentTexts, TfrmFind::Mode::Editor, ScriptEditorCommands::proposedSearchText(m_editor));
    if (dialog->exec() != QDialog::Accepted)
        return;
    m_params = dialog->params();
    ScriptEditorCommands::find(m_editor, m_params);
}

void TScriptEditorSearch::repeatFind()
{
    ScriptEditorCommands::repeatFind(m_editor, m_params);
}
