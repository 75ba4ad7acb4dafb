/*
 * Runs SQL scripts against one database file and shows what they return. The constructor builds
 * three connections, each with one query bound to it. Connect opens them, starts the execution
 * thread that shares the result-store array, and hands the third query to the object browser. A
 * run starts in actExecuteExecute, shows rows as they arrive through showArrivedResults, and ends
 * in ExecutionFinished, which shows results or errors, refreshes the object browser when the
 * schema version changed, and emits a history entry. Find, Copy and Select all act on the editor
 * or on the active result page's binding. Exports run through TResultExportJob, and
 * runCloseSequence stops exports and runs before it closes the queries and connections.
 */
#include "sqlwindow/TfrmSQL.h"

#include "controls/DisplayAdaptation.h"
#include "controls/TfrmMessageBox.h"
#include "controls/TqorSplitterEx.h"
#include "core/ConnectionSetup.h"
#include "core/EngineErrorText.h"
#include "core/RecentFolders.h"
#include "core/SharedRoutines.h"
#include "core/TdmCommon.h"
#include "core/Translation.h"
#include "desktop/ClipboardText.h"
#include "desktop/QsciHeaders.h"
#include "desktop/WaitCursor.h"
#include "engine/DalError.h"
#include "execution/TExecuteSQL.h"
#include "objectbrowser/TfmeObjectBrowser.h"
#include "platform/AccountName.h"
#include "resultviews/ResultSetBinding.h"
#include "resultviews/ResultTextView.h"
#include "resultviews/TResultExportJob.h"
#include "resultviews/TfmeQueryDetails.h"
#include "resultviews/TfmeQueryDetailsData.h"
#include "script/ScriptBlock.h"
#include "script/ScriptInsertion.h"
#include "search/ResultSetSearch.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"
#include "sqlwindow/EditorColours.h"
#include "sqlwindow/RunHistory.h"
#include "sqlwindow/ScriptEditorCommands.h"
#include "sqlwindow/ScriptEditorKeyFilter.h"
#include "sqlwindow/TErrorsPanelLinks.h"
#include "sqlwindow/TExecutionControl.h"
#include "sqlwindow/TResultPages.h"
#include "sqlwindow/TResultsMenus.h"
#include "sqlwindow/TResultsPlacement.h"
#include "sqlwindow/TSQLCompact30HighlighterU.h"
#include "sqlwindow/TSQLStatusBar.h"
#include "sqlwindow/TScriptEditorSearch.h"
#include "sqlwindow/TScriptFileCommands.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace {

// The text, followed by "(read-only)" for a database that cannot be written.
QString withReadOnlyNote(const QString& text, bool readOnly)
{
    // Shared by TabHint and the status bar's engine panel, so both mark a read-only database the
    // same way.
    return readOnly ? tr_("%1 (read-only)").arg(text) : text;
}

} // namespace

// m_resultSets is a shared pointer because Connect hands the same array to the execution thread
// through createThread.
TfrmSQL::TfrmSQL(TSQLCompact30HighlighterU& highlighter, QWidget* parent)
    : QWidget(parent), m_resultSets(std::make_shared<TResultSetDataLinkArray>())
{
    setObjectName(QStringLiteral("frmSQL"));
    // Each connection is created before the query that binds to it: m_qryMain to the first,
    // m_qryWorker to the second and m_qryWorker2 to the third.
    m_connMainCompact = std::make_unique<dal::TMSCompactConnection>();
    m_connWorker1Compact = std::make_unique<dal::TMSCompactConnection>();
    m_connWorker2Compact = std::make_unique<dal::TMSCompactConnection>();
    m_qryMain = std::make_unique<dal::TMSQuery>(*m_connMainCompact);
    m_qryWorker = std::make_unique<dal::TMSQuery>(*m_connWorker1Compact);
    m_qryWorker2 = std::make_unique<dal::TMSQuery>(*m_connWorker2Compact);

    // The UI has to exist before the helpers below, which take references to its widgets and
    // actions.
    m_ui.setupUi(this);
    m_menus = new TResultsMenus(this);
    m_scriptFiles = new TScriptFileCommands(m_ui, *this);
    m_editorSearch = std::make_unique<TScriptEditorSearch>(*m_ui.mmSQLEx);
    m_resultSearch = std::make_unique<ResultSetSearch>(this);
    m_execution = std::make_unique<TExecutionControl>(*m_ui.actExecute, *m_ui.actCancel, *m_ui.timerQuery, *m_qryMain,
                                                      *m_qryWorker);
    m_export = new TResultExportJob(this);
    // The pages call this callback for each frame they hand over, so every result frame gets the
    // same menus, event filter and finder as the frame from the UI, which is prepared just below.
    m_resultPages = std::make_unique<TResultPages>(*m_ui.pgcResultSets, *m_ui.frameQueryDetails,
                                                   [this](TfmeQueryDetails& frame) { prepareResultFrame(frame); });
    m_resultsPlacement = std::make_unique<TResultsPlacement>(*m_ui.pgcSQL, *m_ui.tabResults, *m_ui.pgcResultSets,
                                                             *m_ui.splitResults);
    // Wiring comes after every helper exists, because it connects to m_menus, m_export and
    // m_execution.
    wireControls();
    prepareResultFrame(*m_ui.frameQueryDetails);
    m_ui.mmSQLEx->setLexer(&highlighter);
    // Attaching a lexer resets the editor's word characters.
    ScriptEditorCommands::useWordSeparators(*m_ui.mmSQLEx);
    // These sizes come from a default TFormLayout. ApplyLayout later applies the layout the
    // application keeps.
    keepErrorsPanelHeight(TFormLayout().ErrorsPanelHeight);
    keepResultsBelowHeight(TFormLayout().ResultsBelowHeight);
    m_ui.frameObjectBrowser->setObjectListWidth(TFormLayout().ObjectListWidth);

    AdaptFonts(this);
}

// An export still running reads the stores, which go before the window's children.
TfrmSQL::~TfrmSQL()
{
    m_export->stop();
    // The result frames are child widgets and outlive the members: they must let go of
    // the stores before those go.
    m_resultPages->clearFrames();
}

void TfrmSQL::wireControls()
{
    connect(m_ui.actFind, &QAction::triggered, this, &TfrmSQL::actFindExecute);
    connect(m_ui.actExecute, &QAction::triggered, this, &TfrmSQL::actExecuteExecute);
    connect(m_ui.actCancel, &QAction::triggered, this, &TfrmSQL::actCancelExecute);
    connect(m_ui.actSelectAll, &QAction::triggered, this, &TfrmSQL::actSelectAllExecute);

    connect(m_menus, &TResultsMenus::findRequested, m_ui.actFind, &QAction::trigger);
    connect(m_menus, &TResultsMenus::repeatFindRequested, this, &TfrmSQL::repeatLastFind);
    connect(m_menus, &TResultsMenus::copyRequested, this, &TfrmSQL::copySelection);
    connect(m_menus, &TResultsMenus::copyWithHeadersRequested, this, &TfrmSQL::copySelectionWithHeaders);
    connect(m_menus, &TResultsMenus::selectAllRequested, m_ui.actSelectAll, &QAction::trigger);
    connect(m_menus, &TResultsMenus::exportRequested, this, &TfrmSQL::exportFieldDefinitions);

    // The editor's own Ctrl+C would copy the Unicode text only.
    m_ui.mmSQLEx->standardCommands()->find(QsciCommand::SelectionCopy)->setKey(0);
    m_menus->attachResults(m_ui.mmSQLEx, false);
    // The editor, like the result grids and text views, goes through eventFilter so that focus
    // turns actFind on and off.
    m_ui.mmSQLEx->installEventFilter(this);
    // The editor claims Ctrl+S before the action's shortcut does, and saves through the action.
    auto* editorKeys = new ScriptEditorKeyFilter(*m_ui.mmSQLEx);
    connect(editorKeys, &ScriptEditorKeyFilter::savePressed, m_ui.actSaveFile, &QAction::trigger);
    // Steps through the window's pages from the keyboard without leaving the editor.
    connect(editorKeys, &ScriptEditorKeyFilter::nextPagePressed, this, [this] { switchPage(1); });
    connect(editorKeys, &ScriptEditorKeyFilter::previousPagePressed, this, [this] { switchPage(-1); });
    connect(m_ui.mmSQLEx, &QsciScintilla::cursorPositionChanged, this, &TfrmSQL::refreshCaretPanel);
    connect(m_ui.mmSQLEx, &QsciScintilla::textChanged, this, &TfrmSQL::scriptChanged);
    // QAction::changed fires on any change of the save action's properties, and each one is
    // reported as scriptChanged.
    connect(m_ui.actSaveFile, &QAction::changed, this, &TfrmSQL::scriptChanged);
    connect(m_ui.pgcSQL, &QTabWidget::currentChanged, this, &TfrmSQL::pgcSQLChange);
    m_errorLinks = new TErrorsPanelLinks(*m_ui.mmErrors, *m_ui.mmSQLEx);
    // The errors panel is hidden when the script is replaced, because its messages came from the
    // previous text.
    connect(m_scriptFiles, &TScriptFileCommands::scriptReplaced, this, [this] {
        m_errorLinks->scriptReplaced();
        hideErrors();
    });
    connect(m_ui.frameObjectBrowser, &TfmeObjectBrowser::scriptRequested, this, &TfrmSQL::insertScript);
    connect(m_ui.actExportResults, &QAction::triggered, this, &TfrmSQL::actExportResultsExecute);
    connect(m_ui.btnReconnect, &QPushButton::clicked, this, &TfrmSQL::reconnect);
    m_menus->popupResults()->addSeparator();
    m_menus->popupResults()->addAction(m_ui.actExportResults);
    connect(m_export, &TResultExportJob::progressed, m_ui.sbMain, &TSQLStatusBar::showProgress);
    connect(m_export, &TResultExportJob::finished, this, &TfrmSQL::exportFinished);
    connect(m_ui.sbMain, &TSQLStatusBar::cancelRequested, m_export, &TResultExportJob::cancel);
    // Switching result pages shows the row count of the page that is now active.
    connect(m_ui.pgcResultSets, &QTabWidget::currentChanged, this, [this] {
        refreshRowsPanel();
        m_ui.sbMain->updateWidths();
    });

    connect(m_execution.get(), &TExecutionControl::runningChanged, this, &TfrmSQL::runningChanged);
    connect(m_execution.get(), &TExecutionControl::rowsArrived, this, &TfrmSQL::showArrivedResults);
    connect(m_execution.get(), &TExecutionControl::executionFinished, this, &TfrmSQL::ExecutionFinished);
    // Each tick of the run clock rewrites the elapsed-time panel.
    connect(m_execution.get(), &TExecutionControl::clockTicked, this,
            [this](int seconds) { m_ui.sbMain->setPanelText(StatusPanel::Elapsed, FormatElapsed(seconds)); });
}

// Every frame's finder is the window's single m_resultSearch, so all result pages share one
// search.
void TfrmSQL::prepareResultFrame(TfmeQueryDetails& frame)
{
    m_menus->attachFieldDefinitions(frame.columnGrid());
    m_menus->attachResults(frame.rowsGrid(), true);
    m_menus->attachResults(frame.textView(), false);
    frame.rowsGrid()->installEventFilter(this);
    frame.textView()->installEventFilter(this);
    frame.dataFrame()->binding().setFinder(m_resultSearch.get());
}

// m_properties is stored first because openConnections reads it. A failure returns before the
// thread is created, so a window the caller discards never has a thread.
bool TfrmSQL::Connect(const TSQLConnectionProperties& properties, int windowId)
{
    m_properties = properties;
    m_windowId = windowId;
    try {
        openConnections();
    } catch (const std::exception& error) {
        ShowError(tr_("Connection Error"), EngineErrorText::messageOf(error));
        return false;
    }
    for (dal::Command* query : {m_qryMain.get(), m_qryWorker.get(), m_qryWorker2.get()})
        query->setCommandTimeout(m_properties.CommandTimeout);
    // Read-only comes from the script connection alone.
    m_readOnly = m_connMainCompact->isReadOnly();
    m_execution->createThread(m_windowId, m_resultSets);
    (*m_resultSets)[0] = std::make_unique<TResultSetDataLink>();
    m_ui.sbMain->setPanelText(StatusPanel::State, tr_("Ready"));
    refreshStatusBar();
    m_ui.frameQueryDetails->initialise(m_windowId);
    m_ui.mmSQLEx->recolor();
    m_ui.frameObjectBrowser->SetQuery(*m_qryWorker2);
    m_ui.frameObjectBrowser->SetDatabase(m_properties.DatabaseFile);
    return true;
}

// Opens the script connection, then the two worker connections; the first failure ends it.
void TfrmSQL::openConnections()
{
    // Each connection is configured and then opened in turn. An exception from open leaves the
    // later connections unopened and passes up to Connect or reconnect.
    for (dal::TMSCompactConnection* connection :
         {m_connMainCompact.get(), m_connWorker1Compact.get(), m_connWorker2Compact.get()}) {
        configureConnection(*connection, m_properties);
        connection->open();
    }
}

// Opens the three connections again, to the file the path names now, after a run found
// that the file it had opened was removed or replaced.
void TfrmSQL::reconnect()
{
    // Refused while a run or an export is using the queries or the stores.
    if (isRunning() || isExporting())
        return;
    try {
        const desktop::WaitCursor hourglass;
        // The queries are closed before the connections are opened again.
        for (dal::Command* query : {m_qryMain.get(), m_qryWorker.get(), m_qryWorker2.get()})
            query->close();
        openConnections();
    } catch (const std::exception& error) {
        ShowError(tr_("Connection Error"), EngineErrorText::messageOf(error));
        // On failure the reconnect button stays visible and the state panel is left as it was,
        // because both change only after success.
        return;
    }
    m_readOnly = m_connMainCompact->isReadOnly();
    m_ui.btnReconnect->hide();
    hideErrors();
    m_ui.sbMain->setPanelText(StatusPanel::State, tr_("Ready"));
    refreshStatusBar();
    // m_readOnly may have changed with the newly opened file, and with it the tab hint.
    Q_EMIT tabHintChanged();
    m_ui.frameObjectBrowser->RefreshObjectList();
}

QString TfrmSQL::TabHint() const
{
    return withReadOnlyNote(m_properties.DatabaseFile, m_readOnly);
}

bool TfrmSQL::isRunning() const
{
    return m_execution->isRunning();
}

TResultSetDataLink* TfrmSQL::activeResultStore() const
{
    const int index = m_resultPages->activeIndex();
    // For example, with three stores and an active index of -1 (no page) or 3, the result is
    // nullptr. While a run is in progress it is always nullptr, because the run fills the stores.
    if (isRunning() || index < 0 || index >= int(m_resultSets->size()))
        return nullptr;
    return (*m_resultSets)[std::size_t(index)].get();
}

ResultSetBinding* TfrmSQL::activeBinding() const
{
    TfmeQueryDetails* frame = m_resultPages->activeFrame();
    // Every Find, Copy and export path on results goes through here, so during a run those actions
    // do nothing.
    if (!activeResultStore() || !frame)
        return nullptr;
    return &frame->dataFrame()->binding();
}

void TfrmSQL::ApplyEditorOptions()
{
    const TEditorOptions& options = TdmCommon::instance()->options().EditorOptions;
    const QFont font(options.fontName, options.fontSize);
    m_ui.mmSQLEx->setFont(font);
    m_ui.mmSQLEx->setMarginsFont(font);
    // With a lexer attached, the lexer's fonts decide how the text is drawn, so the lexer gets the
    // font as well.
    if (QsciLexer* highlighter = m_ui.mmSQLEx->lexer()) {
        highlighter->setDefaultFont(font);
        highlighter->setFont(font);
    }
    m_ui.mmSQLEx->setTabWidth(options.tabSize);
    m_ui.mmSQLEx->setCaretLineVisible(options.highlightRow);
    const EditorColours colours(m_ui.mmSQLEx->palette());
    m_ui.mmSQLEx->setCaretLineBackgroundColor(colours.caretLine(options.rowColor));
    // Caret and margin colours change only for a dark palette. A light palette keeps the editor's
    // own colours.
    if (colours.isDark()) {
        m_ui.mmSQLEx->setCaretForegroundColor(colours.caret());
        m_ui.mmSQLEx->setMarginsBackgroundColor(colours.marginsBackground());
        m_ui.mmSQLEx->setMarginsForegroundColor(colours.marginsText());
    }
    placeResultsBelowEditor(options.resultsBelowEditor);
}

void TfrmSQL::placeResultsBelowEditor(bool below)
{
    m_resultsPlacement->placeBelowEditor(below);
    // After the move, the splitter's kept size is applied again so the result pages keep their
    // height in the new place.
    keepResultsBelowHeight(m_ui.splitResults->keptPaneSize());
}

// The result pages keep their height below the editor while the editor and its errors
// panel keep room for a few lines.
void TfrmSQL::keepResultsBelowHeight(int height)
{
    constexpr int editorWantedHeight = 120;
    // Pane 1, the second pane of the splitter, holds the result pages.
    m_ui.splitResults->keepPaneSize(1, height, editorWantedHeight);
}

void TfrmSQL::bringResultsToFront()
{
    // Below the editor, the result pages live on the editor's tab, so that tab is brought forward.
    m_ui.pgcSQL->setCurrentWidget(m_resultsPlacement->isBelowEditor() ? m_ui.tabSQLEditor : m_ui.tabResults);
}

bool TfrmSQL::editorActive() const
{
    // False when the result pages are below the editor and hold the focus, even though the
    // editor's tab is current.
    return m_ui.pgcSQL->currentWidget() == m_ui.tabSQLEditor && !resultsActive();
}

// Below the editor, the result pages are active while the focus is in them.
bool TfrmSQL::resultsActive() const
{
    if (m_resultsPlacement->isBelowEditor())
        return m_ui.pgcSQL->currentWidget() == m_ui.tabSQLEditor && m_ui.pgcResultSets->isAncestorOf(focusWidget());
    return m_ui.pgcSQL->currentWidget() == m_ui.tabResults;
}

void TfrmSQL::ApplyLayout()
{
    const TFormLayout& layout = TdmCommon::instance()->layout();
    keepErrorsPanelHeight(layout.ErrorsPanelHeight);
    keepResultsBelowHeight(layout.ResultsBelowHeight);
    // The columns width is applied only to the active result page.
    m_resultPages->setColumnsWidth(m_resultPages->activeIndex(), layout.ColumnsPanelWidth);
    m_ui.frameObjectBrowser->setObjectListWidth(layout.ObjectListWidth);
}

TFormLayout TfrmSQL::GetLayout() const
{
    // Starting from the application's layout keeps the fields this window does not own.
    TFormLayout layout = TdmCommon::instance()->layout();
    layout.ErrorsPanelHeight = m_ui.splitErrors->keptPaneSize();
    // Without an active page, the application's columns width is kept.
    if (m_resultPages->activeFrame())
        layout.ColumnsPanelWidth = m_resultPages->columnsWidth(m_resultPages->activeIndex());
    layout.ObjectListWidth = m_ui.frameObjectBrowser->objectListWidth();
    layout.ResultsBelowHeight = m_ui.splitResults->keptPaneSize();
    return layout;
}

const QString& TfrmSQL::ScriptFileName() const
{
    return m_scriptFiles->ScriptFileName();
}

QString TfrmSQL::textToRun() const
{
    int line = 0;
    int index = 0;
    m_ui.mmSQLEx->getCursorPosition(&line, &index);
    // The selection is run if there is one, otherwise the block at the caret line. The caret index
    // is not used.
    return ScriptBlock::textToRun(ScriptBlock::splitLines(m_ui.mmSQLEx->text()), line, m_ui.mmSQLEx->selectedText());
}

// The editor line on which the text to run starts: the selection's first line, or the
// first line of the block at the caret.
int TfrmSQL::firstLineToRun() const
{
    int lineFrom = 0;
    int indexFrom = 0;
    int lineTo = 0;
    int indexTo = 0;
    m_ui.mmSQLEx->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    // QScintilla reports -1 when nothing is selected, and the method then falls back to the start
    // of the block at the caret line.
    if (lineFrom >= 0 && m_ui.mmSQLEx->hasSelectedText())
        return lineFrom;
    m_ui.mmSQLEx->getCursorPosition(&lineFrom, &indexFrom);
    return ScriptBlock::blockStart(ScriptBlock::splitLines(m_ui.mmSQLEx->text()), lineFrom);
}

void TfrmSQL::actExecuteExecute()
{
    // Execute while the object list has the focus refreshes the list instead of running the
    // script.
    if (m_ui.frameObjectBrowser->objectList()->hasFocus()) {
        m_ui.frameObjectBrowser->RefreshObjectList();
        return;
    }
    if (m_closed || isRunning() || isExporting())
        return;
    const QString text = textToRun();
    // With nothing to run, the errors panel and the previous results are left untouched.
    if (text.isEmpty())
        return;
    // The errors-panel links are given the editor line where the run's text starts before any
    // error arrives.
    m_errorLinks->runStarted(firstLineToRun());
    m_ui.mmErrors->clear();
    m_resultPages->clearFrames();
    // Stores are emptied, not removed: their slots stay for the thread, and empty slots are
    // skipped.
    for (const std::unique_ptr<TResultSetDataLink>& store : *m_resultSets) {
        if (store)
            store->clear();
    }
    m_resultSetCount = 0;
    m_ui.sbMain->setPanelText(StatusPanel::State, tr_("Executing..."));
    refreshRowsPanel();
    m_ui.sbMain->updateWidths();
    // Nothing is recorded if the version cannot be read, and then no refresh comparison is made
    // after the run.
    m_schemaBeforeRun = schemaVersion();
    m_execution->start(text);
}

void TfrmSQL::actCancelExecute()
{
    m_execution->cancel();
}

void TfrmSQL::ExecutionFinished()
{
    const TExecutionControl::RunResult run = m_execution->finish();
    // A Dropped run changes nothing in the window and emits no history entry.
    if (run.outcome == TExecutionControl::Outcome::Dropped)
        return;
    // The reconnect button shows only for a failed run whose database file the main connection
    // reports as replaced. Any other outcome hides it.
    m_ui.btnReconnect->setVisible(run.outcome == TExecutionControl::Outcome::Failed && m_connMainCompact->fileWasReplaced());
    const QStringList changed = rowsChangedLines(run.rowsChanged);
    if (run.outcome == TExecutionControl::Outcome::Failed) {
        // Rows kept from a cancelled result set are still shown. The rows-changed lines then go to
        // the errors panel ahead of the messages.
        if (keptCancelledRows())
            showResults(run.droppedResultSets, {});
        else
            m_resultPages->clearFrames();
        // This runs after showResults, which sets Ready and hides the errors panel. It then sets
        // Error and reveals the panel.
        showErrors(changed + run.messages);
    } else {
        showResults(run.droppedResultSets, changed);
    }
    refreshStatusBar();
    m_execution->leaveRunningState();
    const std::optional<qint64> schemaAfterRun = schemaVersion();
    // The browser is refreshed only when both versions are known and differ, for example 5 before
    // the run and 6 after. An unknown version on either side means no refresh.
    if (m_schemaBeforeRun && schemaAfterRun && m_schemaBeforeRun != schemaAfterRun)
        m_ui.frameObjectBrowser->RefreshObjectList();
    // The history entry is built from the stores as the run left them.
    Q_EMIT runFinished(RunHistory::entryOf(run, m_properties.DatabaseFile, *m_resultSets));
}

// Nothing when the file cannot tell, as when it was removed: the run's errors say why.
std::optional<qint64> TfrmSQL::schemaVersion() const
{
    // Any exception reads as "unknown" rather than passing to the caller.
    try {
        return m_connMainCompact->schemaVersion();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void TfrmSQL::showErrors(const QStringList& messages)
{
    m_ui.sbMain->setPanelText(StatusPanel::State, tr_("Error"));
    m_ui.mmErrors->setPlainText(messages.join(u'\n'));
    m_ui.pgcSQL->setCurrentWidget(m_ui.tabSQLEditor);
    revealErrorsPanel();
}

void TfrmSQL::revealErrorsPanel()
{
    // The panel is resized only when it was hidden, so it reopens at its kept height and a user's
    // resize is not reset on every error.
    if (m_ui.pnlErrors->isHidden()) {
        m_ui.pnlErrors->show();
        keepErrorsPanelHeight(m_ui.splitErrors->keptPaneSize());
    }
}

// The errors panel keeps its height while the editor keeps room for a dozen lines or so;
// in a smaller window the two share the room.
void TfrmSQL::keepErrorsPanelHeight(int height)
{
    constexpr int editorWantedHeight = 160;
    // Pane 1 of this splitter is the errors panel.
    m_ui.splitErrors->keepPaneSize(1, height, editorWantedHeight);
}

// A successful run says in the errors panel, without counting as failed, how many rows
// each statement changed and how many result sets it received past those the pages keep.
void TfrmSQL::reportInformation(int droppedResultSets, const QStringList& rowsChanged)
{
    // For example, no dropped sets and no rows-changed lines leave the panel hidden, as
    // showResults left it. Two dropped sets add the plural line with 2 and
    // TExecuteSQL::StoredResultSets filled in.
    QStringList lines = rowsChanged;
    if (droppedResultSets == 1)
        lines.append(trNumbers("1 more result set was not kept: a run keeps the first %d.",
                               {TExecuteSQL::StoredResultSets}));
    else if (droppedResultSets > 1)
        lines.append(trNumbers("%d more result sets were not kept: a run keeps the first %d.",
                               {droppedResultSets, TExecuteSQL::StoredResultSets}));
    if (lines.isEmpty())
        return;
    m_ui.mmErrors->setPlainText(lines.join(u'\n'));
    revealErrorsPanel();
}

QStringList TfrmSQL::rowsChangedLines(const std::vector<int>& rowsChanged)
{
    QStringList lines;
    // One line per statement: {3, 0} gives "(3 row(s) affected)" and then "(0 row(s) affected)".
    for (const int rows : rowsChanged)
        lines.append(trNumbers("(%d row(s) affected)", {rows}));
    return lines;
}

void TfrmSQL::hideErrors()
{
    m_ui.pnlErrors->hide();
}

DisplayLimits TfrmSQL::displayLimits() const
{
    const TAppOptions& options = TdmCommon::instance()->options();
    // The maximum text and binary display sizes come from the application options.
    return {options.displayMaxText, options.displayMaxBinary};
}

// The rows of a result set show while they arrive; the first of a run bring the results, and
// the run's first page, to the front.
void TfrmSQL::showArrivedResults()
{
    // Checked before and after showArrived, so the switch to the results happens once per run:
    // when frame 0 first gets a store.
    const bool first = m_resultPages->count() == 0 || !m_resultPages->frame(0)->dataFrame()->binding().store();
    m_resultPages->showArrived(*m_resultSets, m_execution->arrivedResultSets(), displayLimits(), m_windowId,
                               TdmCommon::instance()->layout().ColumnsPanelWidth);
    if (first && m_resultPages->frame(0)->dataFrame()->binding().store()) {
        m_resultPages->showFirstPage();
        bringResultsToFront();
    }
    refreshRowsPanel();
    m_ui.sbMain->updateWidths();
}

// A cancel keeps the rows that had arrived of the result set it stopped.
bool TfrmSQL::keptCancelledRows() const
{
    // True when any store holds an incomplete result set.
    return std::any_of(m_resultSets->begin(), m_resultSets->end(),
                       [](const std::unique_ptr<TResultSetDataLink>& store) { return store && store->isIncomplete(); });
}

void TfrmSQL::showResults(int droppedResultSets, const QStringList& rowsChanged)
{
    m_ui.sbMain->setPanelText(StatusPanel::State, tr_("Ready"));
    // The page count is kept for ResultSetCount, and the results come forward only when at least
    // one page was built.
    m_resultSetCount = m_resultPages->build(*m_resultSets, displayLimits(), m_windowId,
                                            TdmCommon::instance()->layout().ColumnsPanelWidth);
    // The panel is hidden before reportInformation, which can reveal it again with information
    // lines.
    hideErrors();
    reportInformation(droppedResultSets, rowsChanged);
    if (m_resultSetCount > 0)
        bringResultsToFront();
}

void TfrmSQL::refreshStatusBar()
{
    m_ui.sbMain->setPanelText(StatusPanel::Engine, withReadOnlyNote(EngineText(m_properties), m_readOnly));
    m_ui.sbMain->setPanelText(StatusPanel::Account, platform::accountText());
    m_ui.sbMain->setPanelText(StatusPanel::Elapsed, FormatElapsed(m_execution->elapsedSeconds()));
    refreshRowsPanel();
    refreshCaretPanel();
    m_ui.sbMain->setPanelText(StatusPanel::Encoding, scriptEncodingName(m_scriptFiles->scriptEncoding()));
    m_ui.sbMain->setFileName(m_scriptFiles->ScriptFileName());
    m_ui.sbMain->updateWidths();
}

void TfrmSQL::refreshRowsPanel()
{
    const TfmeQueryDetails* frame = m_resultPages->activeFrame();
    // Shows 0 rows when there is no active page.
    m_ui.sbMain->setPanelText(StatusPanel::Rows,
                           QString::asprintf(qUtf8Printable(tr_("Rows: %d")), frame ? frame->rowCount() : 0));
}

void TfrmSQL::refreshCaretPanel()
{
    int line = 0;
    int index = 0;
    m_ui.mmSQLEx->getCursorPosition(&line, &index);
    // The index is taken as a byte offset into the line's UTF-8, and the characters before it are
    // counted. For example, in "é=1" an index of 3 covers "é=", which is 2 characters, so the
    // panel shows Col 3.
    const int column = int(QString::fromUtf8(m_ui.mmSQLEx->text(line).toUtf8().left(index)).size());
    m_ui.sbMain->setPanelText(StatusPanel::Caret, QString::asprintf(qUtf8Printable(tr_("Ln %d, Col %d")), line + 1, column + 1));
}

void TfrmSQL::actFindExecute()
{
    // The editor wins when it is active. Otherwise the active result page is searched, and if
    // there is none, nothing happens.
    if (editorActive())
        m_editorSearch->find(this);
    else if (ResultSetBinding* binding = activeBinding())
        binding->find();
}

void TfrmSQL::repeatLastFind()
{
    if (editorActive())
        m_editorSearch->repeatFind();
    else if (ResultSetBinding* binding = activeBinding())
        binding->repeatFind();
}

void TfrmSQL::copySelection()
{
    if (editorActive())
        desktop::copyTextWithAnsi(m_ui.mmSQLEx->selectedText());
    else if (ResultSetBinding* binding = activeBinding())
        binding->copy();
}

void TfrmSQL::copySelectionWithHeaders()
{
    // Headers apply to results only, so this does nothing for the editor.
    if (ResultSetBinding* binding = activeBinding())
        binding->copy(true);
}

void TfrmSQL::actSelectAllExecute()
{
    if (editorActive())
        m_ui.mmSQLEx->selectAll();
    else if (resultsActive() && m_resultPages->activeFrame())
        m_resultPages->activeFrame()->selectAll();
}

void TfrmSQL::exportFieldDefinitions(bool tabDelimited)
{
    if (ResultSetBinding* binding = activeBinding())
        binding->exportColumnDefinitions(tabDelimited);
}

bool TfrmSQL::isExporting() const
{
    return m_export->isRunning();
}

// The file dialog starts in the folder of the last export.
void TfrmSQL::actExportResultsExecute()
{
    if (isExporting())
        return;
    // Covers both no active page and a page whose binding has no store.
    if (!activeBinding() || !activeBinding()->store()) {
        ShowInformation(tr_("There is no result to export."),
                        tr_("Run a query that returns rows, then choose its result page and export it."));
        return;
    }
    QFileDialog dialog(this, tr_("Export results"), RecentFolders::folderFor(FolderKind::Exports),
                       tr_("CSV (*.csv);;Tab-separated text (*.tsv *.txt);;JSON (*.json);;JSON Lines (*.jsonl);;SQL (*.sql)"));
    dialog.setObjectName(QStringLiteral("dlgExport"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A cancelled dialog or an empty selection does nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().constFirst();
    // The folder is remembered even if the export then fails to start.
    RecentFolders::remember(FolderKind::Exports, fileName);
    exportResultsTo(fileName);
}

bool TfrmSQL::exportResultsTo(const QString& fileName)
{
    ResultSetBinding* binding = activeBinding();
    if (!binding || !binding->store() || isExporting())
        return false;
    // The extension picks the format, so "out.dat", which maps to no format, is written as CSV.
    const ExportFormat format = ResultSetWriter::formatOfFileName(fileName).value_or(ExportFormat::Csv);
    // If the job refuses to start, the status bar is left as it was.
    if (!m_export->start(*binding->store(), binding->exportLayout(), format, fileName))
        return false;
    m_ui.sbMain->setPanelText(StatusPanel::State, tr_("Exporting..."));
    // The progress bar shows 0 of 1 until the job's first progressed signal.
    m_ui.sbMain->showProgress(0, 1);
    return true;
}

void TfrmSQL::exportFinished(bool written, bool cancelled, const QString& message)
{
    m_ui.sbMain->hideProgress();
    m_ui.sbMain->setPanelText(StatusPanel::State, tr_("Ready"));
    // An error is shown only when the file was not written and the export was not cancelled.
    if (!written && !cancelled)
        ShowError(tr_("The results were not exported."), message);
}

void TfrmSQL::pgcSQLChange()
{
    refreshCaretPanel();
    // The object browser is told whenever its page becomes current.
    if (m_ui.pgcSQL->currentWidget() == m_ui.tabObjectBrowser)
        m_ui.frameObjectBrowser->PageActivated();
}

// Puts a script the object browser made into the editor at the caret, as one undoable step.
std::pair<long, long> TfrmSQL::insertScript(const QString& script)
{
    // The editor's tab is made current first, so the insertion is visible and the focus can return
    // to the editor.
    m_ui.pgcSQL->setCurrentWidget(m_ui.tabSQLEditor);
    QsciScintilla& editor = *m_ui.mmSQLEx;
    editor.beginUndoAction();
    editor.removeSelectedText();
    // Scintilla positions are UTF-8 byte offsets. The text before and after the caret on its line
    // lets ScriptInsertion place the script on lines of its own.
    const long caret = editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long line = editor.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, caret);
    const long lineStart = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const long lineEnd = editor.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
    const ScriptInsertion insertion(script, editor.text(int(lineStart), int(caret)), editor.text(int(caret), int(lineEnd)),
                                    editorLineBreak());
    editor.insert(insertion.inserted());
    editor.endUndoAction();
    // ScriptInsertion counts QString characters while Scintilla counts bytes, so each offset is
    // converted through the UTF-8 length of the prefix. For example, an offset of 3 into "é x"
    // becomes 4 bytes.
    const auto bytes = [&](qsizetype characters) { return long(insertion.inserted().left(characters).toUtf8().size()); };
    // The caret ends after the whole insertion, including any added line breaks.
    editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, caret + bytes(insertion.inserted().size()));
    editor.setFocus();
    return {caret + bytes(insertion.textStart()), caret + bytes(insertion.textEnd())};
}

QString TfrmSQL::editorLineBreak() const
{
    switch (m_ui.mmSQLEx->eolMode()) {
    case QsciScintilla::EolWindows: return QStringLiteral("\r\n");
    case QsciScintilla::EolMac: return QStringLiteral("\r");
    // Any other mode, Unix included, uses "\n".
    default: return QStringLiteral("\n");
    }
}

TScriptSnapshot TfrmSQL::snapshot() const
{
    TScriptSnapshot snapshot = m_scriptFiles->snapshot();
    snapshot.connection = m_properties;
    // Only the copy loses the password and server version. m_properties keeps them.
    snapshot.connection.Password.clear();
    snapshot.connection.ServerVersion.clear();
    return snapshot;
}

void TfrmSQL::restoreScript(const TScriptSnapshot& snapshot)
{
    m_scriptFiles->restore(snapshot);
    // The status bar is refreshed for the restored file name and encoding.
    refreshStatusBar();
}

// The text goes in with the editor's line breaks; the caret ends after it.
void TfrmSQL::insertHistoryText(const QString& text, bool run)
{
    const auto [start, end] = insertScript(text);
    if (run) {
        // Selecting exactly the inserted text makes textToRun run it alone. If execute is refused,
        // for example during a run, the text stays inserted.
        m_ui.mmSQLEx->SendScintilla(QsciScintillaBase::SCI_SETSEL, start, end);
        m_ui.actExecute->trigger();
    }
}

// Steps through the pages of the window, wrapping around at either end. With the result
// pages below the editor, the step forward from the editor goes to them first.
void TfrmSQL::switchPage(int step)
{
    // When focusResults returns true, the step moves the focus into the result pages instead of
    // changing pages.
    if (step > 0 && m_resultsPlacement->isBelowEditor() && editorActive() && m_resultsPlacement->focusResults())
        return;
    const int count = m_ui.pgcSQL->count();
    // Adding count keeps the value non-negative: with 3 pages, current 0 and step -1, (0 - 1 + 3)
    // % 3 = 2, the last page.
    m_ui.pgcSQL->setCurrentIndex((m_ui.pgcSQL->currentIndex() + step + count) % count);
}

bool TfrmSQL::eventFilter(QObject* watched, QEvent* event)
{
    // The context menu takes the focus only while it is open, and its Find item needs actFind.
    if (event->type() == QEvent::FocusIn)
        m_ui.actFind->setEnabled(true);
    else if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        m_ui.actFind->setEnabled(false);
    // Events are only observed, never consumed.
    return QWidget::eventFilter(watched, event);
}

void TfrmSQL::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shows sent by the window system, such as restoring a minimised window, are skipped. Only
    // shows made by the program apply the options and take the focus.
    if (event->spontaneous())
        return;
    ApplyEditorOptions();
    refreshStatusBar();
    m_ui.mmSQLEx->setFocus();
}

// Changes the user chose to save, but that could not be saved (the save failed or its
// dialog was cancelled), keep the window open: closing would lose them.
void TfrmSQL::closeEvent(QCloseEvent* event)
{
    // After closeWithoutPrompt, m_closed is already set, so the prompt is skipped.
    if (!m_closed && !m_scriptFiles->savePrompt()) {
        event->ignore();
        return;
    }
    runCloseSequence();
    event->accept();
}

bool TfrmSQL::askToSaveScript()
{
    return m_scriptFiles->savePrompt();
}

void TfrmSQL::closeWithoutPrompt()
{
    runCloseSequence();
    // runCloseSequence sets m_closed first, so the closeEvent that close() triggers accepts
    // without prompting.
    close();
}

void TfrmSQL::runCloseSequence()
{
    // Repeat calls return here, and because m_closed is set, a later Execute is refused.
    if (m_closed)
        return;
    m_closed = true;
    // The export and the run stop before the queries and connections they use are closed.
    m_export->stop();
    m_execution->stopForClose();
    m_qryMain->close();
    m_qryWorker->close();
    m_connMainCompact->close();
    m_connWorker1Compact->close();
    // The object browser closes before its query and connection, which are closed after it.
    m_ui.frameObjectBrowser->CloseBrowser();
    m_qryWorker2->close();
    m_connWorker2Compact->close();
    // The frames let go of the stores before the stores are released. The slots stay in the array
    // the thread shares.
    m_resultPages->clearFrames();
    for (std::unique_ptr<TResultSetDataLink>& store : *m_resultSets)
        store.reset();
}
