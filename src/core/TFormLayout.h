#pragma once

#include "core/SettingsKeys.h"

// The saved pane sizes of a SQL window, in pixels.
struct TFormLayout
{
    int ErrorsPanelHeight = SettingsKeys::EditorHeight01.defaultValue;
    int ColumnsPanelWidth = SettingsKeys::ResultsDataWidth01.defaultValue;
    int ObjectListWidth = SettingsKeys::ObjectBrowserWidth01.defaultValue;
    int ResultsBelowHeight = SettingsKeys::ResultsBelowHeight01.defaultValue; // the result pages below the editor
};
