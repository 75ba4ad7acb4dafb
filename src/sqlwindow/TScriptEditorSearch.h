#pragma once

#include "resultsets/TSearchParams.h"

#include <QStringList>

class QWidget;
class QsciScintilla;

// The search in a SQL window's script editor: its last parameters and its recent search texts,
// kept apart from the searches in result views.
class TScriptEditorSearch
{
public:
    explicit TScriptEditorSearch(QsciScintilla& editor) : m_editor(editor) {}

    // Asks for the search in the find dialog, proposing the selection or the word at the caret,
    // and on Find selects the first match. A search without a match changes nothing.
    void find(QWidget* owner);
    // Searches on from the caret for the last text, then once more from the top.
    void repeatFind();

    const TSearchParams& params() const { return m_params; }
    const QStringList& recentTexts() const { return m_recentTexts; }

private:
    QsciScintilla& m_editor;
    TSearchParams m_params;
    QStringList m_recentTexts;
};
