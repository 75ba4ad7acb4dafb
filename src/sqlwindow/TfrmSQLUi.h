#pragma once

class QAction;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QWidget;
class QsciScintilla;
class TSQLStatusBar;
class TfmeObjectBrowser;
class TfmeQueryDetails;
class TqorSplitterEx;

// The controls of a SQL window in their designed arrangement: toolbar, the pages "SQL
// editor", "Results" and "Object browser", and the status bar. Every control and action
// carries its designed name; the window wires them up.
class TfrmSQLUi
{
public:
    // Builds the controls on the form, actions in their initial state.
    void setupUi(QWidget* form);

    QAction* actNewFile = nullptr;
    QAction* actLoadFile = nullptr;
    QAction* actSaveFile = nullptr;
    QAction* actSaveFileAs = nullptr;
    QAction* actFind = nullptr;
    QAction* actExecute = nullptr;
    QAction* actCancel = nullptr;
    QAction* actSelectAll = nullptr;
    QAction* actExportResults = nullptr;

    QTabWidget* pgcSQL = nullptr;
    QWidget* tabSQLEditor = nullptr;
    QWidget* tabResults = nullptr;
    QWidget* tabObjectBrowser = nullptr;
    TqorSplitterEx* splitResults = nullptr;
    QsciScintilla* mmSQLEx = nullptr;
    TqorSplitterEx* splitErrors = nullptr;
    QWidget* pnlErrors = nullptr;
    QPlainTextEdit* mmErrors = nullptr;
    QPushButton* btnReconnect = nullptr;
    QTabWidget* pgcResultSets = nullptr;
    TfmeQueryDetails* frameQueryDetails = nullptr;
    TfmeObjectBrowser* frameObjectBrowser = nullptr;
    TSQLStatusBar* sbMain = nullptr;
    QTimer* timerQuery = nullptr;

private:
    void createActions(QWidget* form);
    void createToolbar(QWidget* form);
    void createEditorPage();
    void createResultsPage();
    void createObjectBrowserPage();
};
