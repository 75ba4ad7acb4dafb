#pragma once

#include <climits>

// Every key of settings.ini, declared once with its section, type and default. Integer
// keys carry the range of values the program can use; a stored value outside it, or one
// that is not a whole number, reads as the default.

struct TStringSetting
{
    const char* section;
    const char* key;
    const char* defaultValue;
};

struct TIntegerSetting
{
    const char* section;
    const char* key;
    int defaultValue;
    int minimum = INT_MIN;
    int maximum = INT_MAX;
};

struct TBooleanSetting
{
    const char* section;
    const char* key;
    bool defaultValue;
};

namespace SettingsKeys {

inline constexpr char settingsSection[] = "Settings";

// Options record; the ranges are those the options dialog offers.
inline constexpr TStringSetting EditorFontName{settingsSection, "EditorFontName", "Courier New"};
inline constexpr TIntegerSetting EditorFontSize{settingsSection, "EditorFontSize", 10, 6, 72};
inline constexpr TIntegerSetting EditorTabSize{settingsSection, "EditorTabSize", 4, 2, 12};
inline constexpr TBooleanSetting EditorHighlightRow{settingsSection, "EditorHighlightRow", true};
// A colour as 0x00BBGGRR.
inline constexpr TIntegerSetting EditorRowColor{settingsSection, "EditorRowColor", 0xE6FFFF, 0, 0xFFFFFF};
// The result pages of a SQL window below its editor, instead of on a page of their own.
inline constexpr TBooleanSetting ResultsBelowEditor{settingsSection, "ResultsBelowEditor", false};
inline constexpr TIntegerSetting DisplayMaxText{settingsSection, "DisplayMaxText", 255, 1, 8192};
inline constexpr TIntegerSetting DisplayMaxBinary{settingsSection, "DisplayMaxBinary", 255, 1, 8192};

// The session and the query history: reopen the windows of the last clean close at start,
// and the size of the history database in megabytes.
inline constexpr TBooleanSetting ReopenLastSession{settingsSection, "ReopenLastSession", false};
inline constexpr TIntegerSetting QueryHistorySize{settingsSection, "QueryHistorySize", 64, 1, 4096};
// Connection history: entries "name*timeout*size*escalation*version*", each closed by "|".
inline constexpr TStringSetting ConnectionList{settingsSection, "ConnectionList", ""};

// The folders in which the file dialogs last chose a script, a database file and an export file.
inline constexpr TStringSetting ScriptFolder{settingsSection, "ScriptFolder", ""};
inline constexpr TStringSetting DatabaseFolder{settingsSection, "DatabaseFolder", ""};
inline constexpr TStringSetting ExportFolder{settingsSection, "ExportFolder", ""};

// Pane sizes of the saved layout, in pixels.
inline constexpr TIntegerSetting EditorHeight01{settingsSection, "Editor_Height_01", 84};
inline constexpr TIntegerSetting ResultsDataWidth01{settingsSection, "Results_Data_Width_01", 409};
inline constexpr TIntegerSetting ResultsBelowHeight01{settingsSection, "Results_Below_Height_01", 240};
inline constexpr TIntegerSetting ObjectBrowserWidth01{settingsSection, "ObjectBrowser_Width_01", 260};

// The update check: the address of the update information file, and the base64 Ed25519
// public key that a downloaded setup program's detached signature must check out against
// (the publisher's key by default).
inline constexpr TStringSetting UpdateURL{settingsSection, "UpdateURL", "https://tessaly.orvane.com/update/tessaly.inf"};
inline constexpr TStringSetting UpdatePublicKey{settingsSection, "UpdatePublicKey",
                                                "7KvFzZRF3S3/b0BpRN5KTECZ91uJ8ROYZFLCfME8OiY="};

// Sections holding a window's placement (see TWindowPlacement).
inline constexpr char mainWindowSection[] = "frmMain";
inline constexpr char updateInformationSection[] = "frmUpdateInformation";

} // namespace SettingsKeys
