#pragma once

#include "core/TFormLayout.h"
#include "core/TSQLConnectionProperties.h"
#include "history/THistoryEntry.h"
#include "history/TScriptSnapshot.h"
#include "resultsets/TResultSetDataLink.h"
#include "sqlwindow/TfrmSQLUi.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

class QAction;
class ResultSetBinding;
class ResultSetSearch;
class TErrorsPanelLinks;
class TExecutionControl;
class TResultExportJob;
class TResultPages;
class TResultsMenus;
class TResultsPlacement;
class TSQLCompact30HighlighterU;
class TScriptEditorSearch;
class TScriptFileCommands;
class TfmeQueryDetails;

namespace dal {
class TMSCompactConnection;
class Command;
} // namespace dal

// The working window for one open database, embedded in a tab of the main window: its
// own three connections (scripts, the second one Cancel also interrupts, the object
// browser's), script execution thread and result stores, the script editor,
// the result pages and the object browser page, and the status bar.
//
// Owned objects are destroyed run control first (which ends the thread), then the
// stores, the queries and the connections.
class TfrmSQL : public QWidget
{
    Q_OBJECT
public:
    // The highlighter is shared by every SQL window and outlives them.
    explicit TfrmSQL(TSQLCompact30HighlighterU& highlighter, QWidget* parent = nullptr);
    ~TfrmSQL() override;

    // Opens the connections and sets the window up; on failure shows "Connection Error"
    // and returns false (the caller discards the window).
    bool Connect(const TSQLConnectionProperties& properties, int windowId);
    int WindowId() const { return m_windowId; }
    // The editor's font, tabs and caret line, and where the result pages show.
    void ApplyEditorOptions();
    // Sizes the errors panel, the column-definitions panel of the active result page, the
    // object list and the result pages below the editor from the current layout.
    void ApplyLayout();
    // The current layout with the four sizes of this window.
    TFormLayout GetLayout() const;
    QAction* actExecute() const { return m_ui.actExecute; }
    // The hint of the window's tab: the database file, and "read-only" when the file or its
    // folder cannot be written.
    QString TabHint() const;
    // The database file the window was connected to, as the connect dialog named it.
    const QString& DatabaseFile() const { return m_properties.DatabaseFile; }
    // Full path of the script's file; empty while the script has none.
    const QString& ScriptFileName() const;

    // The script and the database without its password, for recovery copies and sessions.
    TScriptSnapshot snapshot() const;
    // Puts a recovered or reopened script into the editor (see TScriptFileCommands::restore).
    void restoreScript(const TScriptSnapshot& snapshot);
    // Puts a text from the query history into the editor at the caret, on lines of its own;
    // with run, selects it and runs it.
    void insertHistoryText(const QString& text, bool run);

    // The save prompt of a changed script; false when the user cancelled, or chose to save
    // and the script was not saved. The main window asks every window before it closes any.
    bool askToSaveScript();
    // Closes the window as close() does, without the save prompt: the caller has asked.
    void closeWithoutPrompt();

    bool isRunning() const;
    int ResultSetCount() const { return m_resultSetCount; }
    const TResultSetDataLinkArray& ResultSets() const { return *m_resultSets; }
    // The store of the active result page; none while a run uses the stores.
    TResultSetDataLink* activeResultStore() const;
    // Writes the active result set, as its grid shows it, to the file in the format of the
    // file's extension (CSV for any other), off the user-interface thread with progress in
    // the status bar; false when there is nothing to write or an export runs already.
    bool exportResultsTo(const QString& fileName);
    bool isExporting() const;

Q_SIGNALS:
    // A run started (true) or its completion has been handled (false).
    void runningChanged(bool running);
    // The script's text, file or saved state changed.
    void scriptChanged();
    // A run's completion has been handled (not for a run that the window's close ended).
    void runFinished(const THistoryEntry& entry);
    // TabHint() changed (a reconnect found the file writable, or no longer).
    void tabHintChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wireControls();
    void prepareResultFrame(TfmeQueryDetails& frame);
    void openConnections();
    void reconnect();
    ResultSetBinding* activeBinding() const;

    void refreshStatusBar();
    void refreshRowsPanel();
    void refreshCaretPanel();
    void showErrors(const QStringList& messages);
    // The schema version of the window's database; a run that changes it refreshes the
    // object browser.
    std::optional<qint64> schemaVersion() const;
    void revealErrorsPanel();
    void keepErrorsPanelHeight(int height);
    void keepResultsBelowHeight(int height);
    void placeResultsBelowEditor(bool below);
    // Shows the result pages: their page, or the editor's while they are below it.
    void bringResultsToFront();
    // Whether the editor, or the result pages, are what Find, Copy and Select all act on.
    bool editorActive() const;
    bool resultsActive() const;
    void hideErrors();
    void reportInformation(int droppedResultSets, const QStringList& rowsChanged);
    static QStringList rowsChangedLines(const std::vector<int>& rowsChanged);
    void showResults(int droppedResultSets, const QStringList& rowsChanged);
    void showArrivedResults();
    bool keptCancelledRows() const;
    DisplayLimits displayLimits() const;

    void actExecuteExecute();
    void actCancelExecute();
    // The completion of a run, from the run control.
    void ExecutionFinished();
    void actFindExecute();
    void actSelectAllExecute();
    void repeatLastFind();
    void copySelection();
    void copySelectionWithHeaders();
    void exportFieldDefinitions(bool tabDelimited);
    void actExportResultsExecute();
    void exportFinished(bool written, bool cancelled, const QString& message);
    void pgcSQLChange();
    void switchPage(int step);
    void runCloseSequence();
    // Puts the script in place of the selection on lines of its own (ScriptInsertion), the
    // caret after it; returns the editor positions where the script's own text starts and ends.
    std::pair<long, long> insertScript(const QString& script);
    QString editorLineBreak() const;
    QString textToRun() const;
    int firstLineToRun() const;

    TfrmSQLUi m_ui;
    TResultsMenus* m_menus = nullptr;
    TErrorsPanelLinks* m_errorLinks = nullptr;
    TScriptFileCommands* m_scriptFiles = nullptr;
    std::unique_ptr<TScriptEditorSearch> m_editorSearch;
    std::unique_ptr<ResultSetSearch> m_resultSearch;
    TSQLConnectionProperties m_properties;
    int m_windowId = 0;
    int m_resultSetCount = 0;
    std::optional<qint64> m_schemaBeforeRun;
    bool m_closed = false;
    bool m_readOnly = false;

    std::unique_ptr<dal::TMSCompactConnection> m_connMainCompact;
    std::unique_ptr<dal::TMSCompactConnection> m_connWorker1Compact;
    std::unique_ptr<dal::TMSCompactConnection> m_connWorker2Compact;
    std::unique_ptr<dal::Command> m_qryMain;
    std::unique_ptr<dal::Command> m_qryWorker;
    std::unique_ptr<dal::Command> m_qryWorker2;
    std::shared_ptr<TResultSetDataLinkArray> m_resultSets;
    std::unique_ptr<TResultPages> m_resultPages;
    std::unique_ptr<TResultsPlacement> m_resultsPlacement;
    std::unique_ptr<TExecutionControl> m_execution;
    TResultExportJob* m_export = nullptr;
};
