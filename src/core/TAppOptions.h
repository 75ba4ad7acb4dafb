#pragma once

#include <QString>

// Options of the script editor.
struct TEditorOptions
{
    QString fontName;
    int fontSize = 0;
    int tabSize = 0;
    bool highlightRow = false;
    int rowColor = 0; // 0x00BBGGRR, see colorFromBgr in TColorComboBox.h
    bool resultsBelowEditor = false; // the result pages below the editor, not on a page of their own
};

// The program-wide options: loaded at start, changed by the options dialog.
struct TAppOptions
{
    TEditorOptions EditorOptions;
    int displayMaxText = 0;   // characters of a long text value that result views show
    int displayMaxBinary = 0; // bytes of a binary value that result views show
    bool reopenLastSession = false;
    int queryHistorySize = 0; // megabytes the query history may take
};
