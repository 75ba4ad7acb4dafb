#pragma once

#include "connection/TSQLConnectionProperties.h"
#include "preferences/TFormLayout.h"
#include "resultsets/TResultSetDataLink.h"
#include "sqlwindow/ScriptEncoding.h"
#include "sqlwindow/TfrmSQLUi.h"

#include <QWidget>

#include <memory>

class QAction;
class TExecutionControl;
class TResultPages;
class TResultsMenus;
class TfmeQueryDetails;

namespace dal {
class TMSCompactConnection;
class TMSQuery;
} // namespace dal

// The working window for one open database, embedded in a tab of the main window: its
// own three connections, script execution thread and result stores, the script editor,
// the result pages and the object browser page, and the status bar.
//
// Owned objects are destroyed run control first (which ends the thread), then the
// stores, the queries and the connections.
class TfrmSQL : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmSQL(QWidget* parent = nullptr);
    ~TfrmSQL() override;

    // Opens the three connections and sets the window up; on failure shows
    // "Connection Error" and returns false (the caller discards the window).
    bool Connect(const TSQLConnectionProperties& properties, QObject* mainWindow, int windowId);
    int WindowId() const { return m_windowId; }
    // The completion of a run, relayed by the main window.
    void ExecutionFinished();
    void ApplyEditorOptions();
    void ApplyLayout();
    TFormLayout GetLayout() const;
    QAction* actExecute() const { return ui.actExecute; }

    bool isRunning() const;
    int ResultSetCount() const { return m_resultSetCount; }
    const TResultSetDataLinkArray& ResultSets() const { return *m_resultSets; }
    // The store of the active result page; none while a run uses the stores.
    TResultSetDataLink* activeResultStore() const;
    dal::TMSQuery* qryWorker2() const { return m_qryWorker2.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wireControls();
    void prepareResultFrame(TfmeQueryDetails& frame);
    void openConnections();
    void setRunningImage(bool running);

    void refreshStatusBar();
    void refreshRowsPanel();
    void refreshCaretPanel();
    void showErrors(const QStringList& messages);
    void hideErrors();
    void showResults();

    void actExecuteExecute();
    void actCancelExecute();
    void actFindExecute();
    void actSelectAllExecute();
    void repeatLastFind();
    void copySelection();
    void exportFieldDefinitions(bool tabDelimited);
    void pgcSQLChange();
    void sbMainEncodingClick(const QPoint& globalPosition);
    void runCloseSequence();
    void savePrompt();
    QString textToRun() const;

    // Script file commands and the editor search belong to the script editor.
    void actNewFileExecute() {}
    void actLoadFileExecute() {}
    void actSaveFileExecute() {}
    void actSaveFileAsExecute() {}
    void editorFind() {}
    void editorRepeatFind() {}

    TfrmSQLUi ui;
    TResultsMenus* m_menus = nullptr;
    TSQLConnectionProperties m_properties;
    QObject* m_mainWindow = nullptr;
    int m_windowId = 0;
    int m_resultSetCount = 0;
    int m_errorsPanelHeight = 0;
    bool m_closed = false;
    QString m_scriptFileName;
    ScriptEncoding m_scriptEncoding = ScriptEncoding::Unicode;

    std::unique_ptr<dal::TMSCompactConnection> m_connMainCompact;
    std::unique_ptr<dal::TMSCompactConnection> m_connWorker1Compact;
    std::unique_ptr<dal::TMSCompactConnection> m_connWorker2Compact;
    std::unique_ptr<dal::TMSQuery> m_qryMain;
    std::unique_ptr<dal::TMSQuery> m_qryWorker;
    std::unique_ptr<dal::TMSQuery> m_qryWorker2;
    std::shared_ptr<TResultSetDataLinkArray> m_resultSets;
    std::unique_ptr<TResultPages> m_resultPages;
    std::unique_ptr<TExecutionControl> m_execution;
};
