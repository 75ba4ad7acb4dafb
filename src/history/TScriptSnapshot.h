#pragma once

#include "core/TSQLConnectionProperties.h"

#include <QString>

// What it takes to bring a SQL window back: its database, without the password, and its
// script with the file name, the encoding's name, the caret and the unsaved-changes state.
struct TScriptSnapshot
{
    TSQLConnectionProperties connection; // the password is never kept
    QString scriptFileName;
    QString encodingName; // as the status bar shows it
    QString text;
    int caretLine = 0;
    int caretIndex = 0;
    bool changed = false;
};
