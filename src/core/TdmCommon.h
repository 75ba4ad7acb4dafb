#pragma once

#include "core/TAppOptions.h"
#include "core/TFormLayoutManager.h"
#include "core/TSQLConnectionProperties.h"
#include "core/TSettingsStore.h"
#include "platform/ProgramFolder.h"
#include "sqlite/TMSCompactConnection.h"

#include <QStringList>

#include <exception>

// The shared data module: the settings file, the options record, the saved layout, the
// connection history, the connect test on a connection of its own and the error list of
// that test. The program creates one at start-up, after the main window, and keeps it to
// the end; instance() reaches it. Main thread only.
namespace dal {
class EngineError;
class OleDbError;
}

class TdmCommon
{
public:
    // Opens "settings.ini" in the folder and loads the options and the saved layout.
    explicit TdmCommon(const QString& folder = platform::programFolder());
    ~TdmCommon();
    TdmCommon(const TdmCommon&) = delete;
    TdmCommon& operator=(const TdmCommon&) = delete;

    // The data module alive now, or nullptr.
    static TdmCommon* instance();

    TSettingsStore& settings() { return m_settings; }
    TAppOptions& options() { return m_options; }
    TFormLayoutManager& layoutManager() { return m_layoutManager; }
    // The layout new SQL windows and result pages start with.
    const TFormLayout& layout() const { return m_layoutManager.layout(); }

    // Options record from the "Settings" keys; a missing or unusable value gives the
    // key's default (see SettingsKeys).
    void LoadOptions();
    // Writes the option keys and flushes; throws TSettingsError when the file
    // cannot be written. After a failure the options record keeps its values, while the
    // settings hold the options last loaded or saved again, so that no later flush
    // writes the options of the failed save.
    void SaveOptions();

    // A string key of "Settings".
    QString ReadSetting(const QString& key) const;
    // An integer key of "Settings"; a missing value or one that is not a whole number
    // gives the default.
    int ReadLayoutValue(const QString& key, int defaultValue) const;
    void WriteLayoutValue(const QString& key, int value);
    // Throws TSettingsError when the file cannot be written.
    void FlushSettings();

    // Puts the connection at the top of the history, drops the older entry of the same
    // file and writes the history to disk. A file name that cannot be stored (see
    // ConnectionHistory::canRecord) leaves the history as it is. False when the settings
    // file could not be written; the connection itself is not affected by that.
    bool AddToConnectionHistory(const TSQLConnectionProperties& properties);
    const QStringList& connectionHistory() const { return m_connectionHistory; }

    // Opens the record's database on the module's own connection to prove that it can be
    // opened, and closes it again (the caller shows the hourglass cursor meanwhile). On success
    // the record takes the server version text; on failure the error list describes the
    // failure and the result is false. Never throws.
    bool TestConnection(TSQLConnectionProperties& properties);
    // The connection of the connect test; closed whenever TestConnection has returned.
    const dal::TMSCompactConnection& testConnection() const { return connCommonCompact; }

    // The error list is refilled from each failure: one line of the message for a plain
    // exception; for an OLE DB error, its result code and message; for an engine error,
    // the error with its severity and state and then one line for each of its individual
    // errors, except those that repeat the error's own number and message.
    void fillErrorList(const std::exception& error);
    const QStringList& errorList() const { return m_errorList; }
    // The error list's lines, each followed by a line break.
    QString ErrorListText() const;

private:
    void writeOptionKeys(const TAppOptions& options);
    void prepareTestConnection(const TSQLConnectionProperties& properties);
    void recordTestFailure(const std::exception* error) noexcept;
    static QStringList engineErrorList(const dal::EngineError& error);
    static QStringList oleDbErrorList(const dal::OleDbError& error);

    TSettingsStore m_settings;
    TAppOptions m_options;
    TAppOptions m_savedOptions;
    TFormLayoutManager m_layoutManager;
    QStringList m_connectionHistory;
    QStringList m_errorList;
    dal::TMSCompactConnection connCommonCompact;
};
