/*
 * Runs the main window: a tab widget of SQL windows, a welcome screen of two pictures and two
 * links shown while no tab is open, and the actions that open, close and configure those windows.
 * Startup waits for a single-shot timer started by a non-spontaneous show; it then offers recovery
 * copies, reopens the last session or opens the connect dialog. Each opened SQL window is wired to
 * its tab icon, to the history writer and to a TScriptRecovery on the shared recovery folder.
 * Closing asks about every changed script, then saves the session and the window placement.
 */
#include "shell/TfrmMain.h"

#include "connection/TfrmConnectCompact.h"
#include "connection/TfrmNewDatabase.h"
#include "controls/DisplayAdaptation.h"
#include "controls/THelpRouter.h"
#include "controls/TProgramPictures.h"
#include "controls/TVistaAltFix.h"
#include "controls/TWindowPlacement.h"
#include "controls/TfrmMessageBox.h"
#include "core/EngineErrorText.h"
#include "core/SettingsKeys.h"
#include "core/SharedRoutines.h"
#include "core/TdmCommon.h"
#include "core/Trace.h"
#include "core/Translation.h"
#include "desktop/WaitCursor.h"
#include "history/SessionFile.h"
#include "history/THistoryStore.h"
#include "history/THistoryWriter.h"
#include "history/TRecoveryFolder.h"
#include "platform/ProgramFolder.h"
#include "preferences/TfrmOptions.h"
#include "shell/DroppedDatabaseFile.h"
#include "shell/TDatabaseFileOffer.h"
#include "shell/TWelcomeLink.h"
#include "shell/TWindowRestorer.h"
#include "shell/TfrmSplash.h"
#include "shell/WelcomeLayout.h"
#include "sqlwindow/TSQLCompact30HighlighterU.h"
#include "sqlwindow/TScriptRecovery.h"
#include "sqlwindow/TfrmQueryHistory.h"
#include "sqlwindow/TfrmSQL.h"
#include "update/TfrmCheckForUpdates.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace {

constexpr int MainHelpContext = 31000;
const QString PlacementSection = QString::fromLatin1(SettingsKeys::mainWindowSection);

qint64 megabytes(int count)
{
    // The count is widened before multiplying, so 4096 gives 4294967296 instead of overflowing
    // int.
    return qint64(count) * 1024 * 1024;
}

// The caption marks its menu's access key with "&"; a hint shows the caption without it.
QAction* makeAction(QObject* owner, const char* name, const QString& caption, bool hintIsCaption)
{
    auto* action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    if (hintIsCaption) {
        // The copy loses the ampersand while the caption keeps it: "&Connect..." gets the hint
        // "Connect...".
        const QString hint = QString(caption).remove(u'&');
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    return action;
}

// The main window's tabs as the window restorer uses them. A restored window shows its
// script in the tab it opened, which is the active one.
TWindowRestorer::Tabs tabsOf(TfrmMain& main)
{
    const auto open = [&main](const TSQLConnectionProperties& properties, const TScriptSnapshot& snapshot) {
        if (!main.OpenSQLWindow(properties))
            return false;
        // The new window is the active one, because OpenSQLWindow makes its tab current before it
        // returns true.
        main.ActiveSQLWindow()->restoreScript(snapshot);
        return true;
    };
    // Every lambda holds main by reference, so main must outlive the Tabs; the restorer that keeps
    // them is main's child.
    return {open, [&main] { return main.tabCount(); }, [&main](int index) { main.setActiveTab(index); }};
}

} // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Tessaly"));
    setProperty(THelpRouter::ContextProperty, MainHelpContext);
    resize(865, 551);
    setTraceEnabled(HasCommandLineSwitch(QStringLiteral("DEBUG")));
    m_vistaAltFix = new TVistaAltFix(this);
    m_highlighter = new TSQLCompact30HighlighterU(this);
    // The folder and the history writer are made before the restorer, which keeps a reference to
    // the folder.
    m_recovery = std::make_unique<TRecoveryFolder>();
    m_history = std::make_unique<THistoryWriter>(THistoryStore::defaultFileName(),
                                                 megabytes(SettingsKeys::QueryHistorySize.defaultValue));
    m_restorer = new TWindowRestorer(*this, tabsOf(*this), *m_recovery);
    // Placement is restored only when settings.ini exists in the program folder; otherwise
    // ShowWithPlacement maximizes the window.
    m_restorePlacement = QFileInfo::exists(platform::programFolder() + QStringLiteral("settings.ini"));
    AdaptFonts(this);

    m_pgcMain = new QTabWidget(this);
    m_pgcMain->setObjectName(QStringLiteral("pgcMain"));
    m_pgcMain->setMovable(true);
    m_pgcMain->setUsesScrollButtons(true);
    m_pgcMain->setDocumentMode(true);
    m_pgcMain->setFocusPolicy(Qt::TabFocus);
    setCentralWidget(m_pgcMain);
    setAcceptDrops(true);
    // Each tab switch re-evaluates which disconnect actions are enabled.
    connect(m_pgcMain, &QTabWidget::currentChanged, this, &TfrmMain::UpdateConnectionState);

    // Actions come first, because the menus, the welcome controls and the file offer all use them.
    createActions();
    createMenus();
    createWelcomeScreen();

    m_timerMain = new QTimer(this);
    m_timerMain->setObjectName(QStringLiteral("timerMain"));
    m_timerMain->setInterval(100);
    // startUp runs when the timer fires after a non-spontaneous show, not inside the constructor.
    m_timerMain->setSingleShot(true);
    connect(m_timerMain, &QTimer::timeout, this, &TfrmMain::startUp);
    m_fileOffer = new TDatabaseFileOffer(m_actConnect, m_timerMain, this);

    // A filter on the application sees key presses for every object, dialogs included; eventFilter
    // decides which ones it acts on.
    qApp->installEventFilter(this);
    // With no tabs yet, this disables both disconnect actions and hides the tab widget.
    UpdateConnectionState();
}

// The SQL windows keep recovery copies and report runs to the history: they go first.
TfrmMain::~TfrmMain()
{
    // The filter goes first, so no key event reaches the window while its tabs are being deleted.
    qApp->removeEventFilter(this);
    // Deleting a page also removes its tab, so index 0 is always the next one and the loop ends
    // when no tab is left.
    while (m_pgcMain->count() > 0)
        delete m_pgcMain->widget(0);
}

void TfrmMain::ShowWithPlacement()
{
    // When the stored placement cannot be restored, the window falls back to maximized.
    if (m_restorePlacement && restoreWindowPlacement(TdmCommon::instance()->settings(), PlacementSection, *this))
        show();
    else
        showMaximized();
}

void TfrmMain::savePlacement()
{
    TdmCommon& common = *TdmCommon::instance();
    saveWindowPlacement(common.settings(), PlacementSection, *this);
    try {
        // A failed flush is only logged, so closing the window still goes on.
        common.FlushSettings();
    } catch (const std::exception& error) {
        qWarning("The window placement was not saved: %s", error.what());
    }
}

void TfrmMain::createActions()
{
    m_actConnect = makeAction(this, "actConnect", QStringLiteral("&Connect..."), true);
    m_actNewDatabase = makeAction(this, "actNewDatabase", QStringLiteral("&New database..."), true);
    m_actDisconnect = makeAction(this, "actDisconnect", QStringLiteral("&Disconnect"), true);
    m_actDisconnectAll = makeAction(this, "actDisconnectAll", QStringLiteral("Disconnect &all"), true);
    m_actExit = makeAction(this, "actExit", QStringLiteral("E&xit"), true);
    m_actSaveLayout = makeAction(this, "actSaveLayout", QStringLiteral("&Save current layout"), true);
    m_actOptions = makeAction(this, "actOptions", QStringLiteral("&Options"), true);
    m_actResultsBelowEditor = makeAction(this, "actResultsBelowEditor", QStringLiteral("&Results below the editor"), true);
    m_actResultsBelowEditor->setCheckable(true);
    m_actHelp = makeAction(this, "actHelp", QStringLiteral("&Help"), false);
    m_actCheckForUpdates = makeAction(this, "actCheckForUpdates", QStringLiteral("Check for &updates..."), false);
    m_actAbout = makeAction(this, "actAbout", QStringLiteral("&About"), false);
    m_actQueryHistory = makeAction(this, "actQueryHistory", QStringLiteral("Query &history"), true);
    m_actQueryHistory->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));

    connect(m_actConnect, &QAction::triggered, this, &TfrmMain::actConnectExecute);
    connect(m_actNewDatabase, &QAction::triggered, this, &TfrmMain::actNewDatabaseExecute);
    connect(m_actDisconnect, &QAction::triggered, this, &TfrmMain::actDisconnectExecute);
    connect(m_actDisconnectAll, &QAction::triggered, this, &TfrmMain::actDisconnectAllExecute);
    // Exit goes through close(), so closeEvent's save prompts still run.
    connect(m_actExit, &QAction::triggered, this, &QWidget::close);
    connect(m_actSaveLayout, &QAction::triggered, this, &TfrmMain::actSaveLayoutExecute);
    connect(m_actOptions, &QAction::triggered, this, &TfrmMain::actOptionsExecute);
    connect(m_actResultsBelowEditor, &QAction::triggered, this, &TfrmMain::actResultsBelowEditorExecute);
    connect(m_actHelp, &QAction::triggered, this, &THelpRouter::showContents);
    connect(m_actCheckForUpdates, &QAction::triggered, this, &TfrmMain::actCheckForUpdatesExecute);
    connect(m_actAbout, &QAction::triggered, this, &TfrmMain::actAboutExecute);
    connect(m_actQueryHistory, &QAction::triggered, this, &TfrmMain::actQueryHistoryExecute);
}

void TfrmMain::createMenus()
{
    menuBar()->setObjectName(QStringLiteral("menuMain"));
    QMenu* database = menuBar()->addMenu(QStringLiteral("&Database"));
    database->addAction(m_actConnect);
    database->addAction(m_actNewDatabase);
    database->addAction(m_actDisconnect);
    database->addAction(m_actDisconnectAll);
    database->addSeparator();
    database->addAction(m_actExit);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->addAction(m_actResultsBelowEditor);
    // The check mark is refreshed from the stored option each time the menu opens.
    connect(view, &QMenu::aboutToShow, this, &TfrmMain::showResultsPlacement);

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->addAction(m_actSaveLayout);
    tools->addAction(m_actQueryHistory);
    tools->addSeparator();
    tools->addAction(m_actOptions);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(m_actHelp);
    help->addSeparator();
    help->addAction(m_actCheckForUpdates);
    help->addSeparator();
    help->addAction(m_actAbout);
}

void TfrmMain::createWelcomeScreen()
{
    auto makePicture = [this](const char* name, const QPixmap& picture, QAction* action) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoRaise(true);
        button->setIcon(QIcon(picture));
        button->setIconSize(picture.size());
        // No layout manages these controls; layoutWelcomeScreen moves them and they keep the
        // picture's size.
        button->resize(picture.size());
        button->setCursor(Qt::PointingHandCursor);
        // Keyboard activation is left to the links, which take focus.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAccessibleName(QString(action->text()).remove(u'&'));
        // Hidden until UpdateConnectionState shows the welcome screen once m_welcomeEnabled is
        // set.
        button->hide();
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
        return button;
    };
    auto makeLink = [this](const char* name, const QString& text, QAction* action) {
        auto* link = new TWelcomeLink(text, this);
        link->setObjectName(QString::fromLatin1(name));
        QFont linkFont = link->font();
        linkFont.setPointSize(16);
        link->setFont(linkFont);
        link->hide();
        // A picture and its link trigger the same action.
        connect(link, &TWelcomeLink::activated, action, &QAction::trigger);
        return link;
    };
    m_imgConnect = makePicture("imgConnect", TProgramPictures::connectPicture(), m_actConnect);
    m_imgClose = makePicture("imgClose", TProgramPictures::closePicture(), m_actExit);
    m_lblConnect = makeLink("lblConnect", QStringLiteral("Connect to SQL Server Compact database..."), m_actConnect);
    m_lblClose = makeLink("lblClose", QStringLiteral("Close Tessaly"), m_actExit);
}

void TfrmMain::layoutWelcomeScreen()
{
    // The width is measured in the link's 16-point font; one result places all four controls.
    const int textWidth = m_lblConnect->fontMetrics().horizontalAdvance(m_lblConnect->text());
    const WelcomeLayout layout = WelcomeLayout::compute(frameGeometry().size(), m_imgConnect->size(), textWidth);
    m_imgConnect->move(layout.connectPicture);
    m_lblConnect->move(layout.connectLink);
    m_imgClose->move(layout.closePicture);
    m_lblClose->move(layout.closeLink);
}

void TfrmMain::setWelcomeVisible(bool visible)
{
    // Raising keeps the controls above the central tab widget, which is another child of this
    // window.
    for (QWidget* control : {static_cast<QWidget*>(m_imgConnect), static_cast<QWidget*>(m_lblConnect),
                             static_cast<QWidget*>(m_imgClose), static_cast<QWidget*>(m_lblClose)}) {
        control->setVisible(visible);
        if (visible)
            control->raise();
    }
}

TfrmSQL* TfrmMain::SQLWindowOfTab(int index) const
{
    // Null for a page that is not a TfrmSQL and for an index with no tab, such as -1.
    return qobject_cast<TfrmSQL*>(m_pgcMain->widget(index));
}

TfrmSQL* TfrmMain::ActiveSQLWindow() const
{
    return SQLWindowOfTab(m_pgcMain->currentIndex());
}

void TfrmMain::UpdateConnectionState()
{
    if (m_pgcMain->count() > 0) {
        m_pgcMain->show();
        // The welcome controls are touched only after startUp or a connect dialog has set
        // m_welcomeEnabled, so they stay hidden while startup is restoring windows.
        if (m_welcomeEnabled)
            setWelcomeVisible(false);
        bool anySQLWindow = false;
        for (int index = 0; index < m_pgcMain->count(); ++index)
            anySQLWindow = anySQLWindow || SQLWindowOfTab(index);
        // Disconnect needs the current tab to be an SQL window; Disconnect all needs any tab to be
        // one.
        m_actDisconnect->setEnabled(ActiveSQLWindow() != nullptr);
        m_actDisconnectAll->setEnabled(anySQLWindow);
    } else {
        m_actDisconnect->setEnabled(false);
        m_actDisconnectAll->setEnabled(false);
        m_pgcMain->hide();
        if (m_welcomeEnabled)
            setWelcomeVisible(true);
    }
}

bool TfrmMain::OpenSQLWindow(const TSQLConnectionProperties& properties)
{
    // The id is used up even when Connect fails, so ids stay unique but can have gaps.
    const int windowId = m_nextWindowId++;
    auto window = std::make_unique<TfrmSQL>(*m_highlighter, this);
    // On failure the unique_ptr deletes the window, and no tab is added.
    if (!window->Connect(properties, windowId))
        return false;

    TfrmSQL* sqlWindow = window.release();
    connect(sqlWindow, &TfrmSQL::runningChanged, this,
            [this, sqlWindow](bool running) { SetTabImage(sqlWindow, running ? 1 : 0); });
    connect(sqlWindow, &TfrmSQL::runFinished, this, [this](const THistoryEntry& entry) { m_history->record(entry); });
    // The copies of this window are removed from the folder by its WindowId when its tab closes.
    new TScriptRecovery(*sqlWindow, *m_recovery);
    // The caption is computed before addTab, so the new window is not among the tabs it is
    // compared with.
    const int index = m_pgcMain->addTab(sqlWindow, TProgramPictures::idleTabImage(), captionForNewTab(properties.DatabaseFile));
    m_pgcMain->setTabToolTip(index, sqlWindow->TabHint());
    connect(sqlWindow, &TfrmSQL::tabHintChanged, this,
            [this, sqlWindow] { m_pgcMain->setTabToolTip(m_pgcMain->indexOf(sqlWindow), sqlWindow->TabHint()); });
    sqlWindow->ApplyLayout();
    // Making the tab current comes last; tabsOf's open relies on the new window being the active
    // one.
    m_pgcMain->setCurrentIndex(index);
    return true;
}

bool TfrmMain::CloseTab(int index)
{
    TfrmSQL* window = SQLWindowOfTab(index);
    // close() is false when the window refuses, for example at Cancel in its save prompt; the tab
    // and its recovery copy then stay.
    const bool closed = window && window->close();
    if (closed) {
        // The recovery copy is removed only after a completed close.
        m_recovery->remove(window->WindowId());
        m_pgcMain->removeTab(index);
        delete window;
    }
    // Also runs when nothing closed, as for index -1 or a tab that is not an SQL window.
    UpdateConnectionState();
    return closed;
}

int TfrmMain::tabCount() const
{
    return m_pgcMain->count();
}

void TfrmMain::setActiveTab(int index)
{
    m_pgcMain->setCurrentIndex(index);
}

void TfrmMain::SetTabImage(QWidget* sqlWindow, int imageIndex)
{
    const int index = m_pgcMain->indexOf(sqlWindow);
    if (index >= 0)
        m_pgcMain->setTabIcon(index, imageIndex == 1 ? TProgramPictures::runningTabImage() : TProgramPictures::idleTabImage());
}

void TfrmMain::runExecuteOfActiveWindow()
{
    // Triggering the window's own action does nothing while that action is disabled.
    if (TfrmSQL* window = ActiveSQLWindow())
        window->actExecute()->trigger();
}

// Sees every key first, as the window's key preview: F5 runs the active script and F1
// opens help, and both keys still go on to the focused control.
bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (!widget || isPropagationOfLastKey(keyEvent, widget))
        return false;
    // F5 works only for widgets inside this window, not for dialogs; F1 works anywhere and takes
    // its help context from the focus widget when there is one.
    if (keyEvent->key() == Qt::Key_F5 && widget->window() == this)
        runExecuteOfActiveWindow();
    else if (keyEvent->key() == Qt::Key_F1)
        THelpRouter::showTopic(THelpRouter::contextOf(QApplication::focusWidget() ? QApplication::focusWidget() : widget));
    // The event is never consumed, so the focused control still receives the key.
    return false;
}

// An ignored key event climbs the parent chain and passes the filter again at every step;
// only its first delivery counts.
bool TfrmMain::isPropagationOfLastKey(const QKeyEvent* event, QWidget* receiver)
{
    // Example: a key ignored by an editor inside a tab reaches the tab page with the same event
    // and timestamp, and the page is an ancestor of the editor, so it is skipped. A new event can
    // reuse the old address, so the timestamp must match as well.
    const bool propagation = event == m_lastKey && event->timestamp() == m_lastKeyTimestamp && m_lastKeyReceiver
                             && receiver != m_lastKeyReceiver && receiver->isAncestorOf(m_lastKeyReceiver);
    // Recorded every time, so after each step of the climb the parent becomes the reference for
    // the next one.
    m_lastKey = event;
    m_lastKeyTimestamp = event->timestamp();
    m_lastKeyReceiver = receiver;
    return propagation;
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous shows, such as un-minimizing by the system, do not start the timer again.
    if (event->spontaneous())
        return;
    m_timerMain->start();
    layoutWelcomeScreen();
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    layoutWelcomeScreen();
}

// Every changed script is asked about before any window closes: Cancel at any of them
// keeps the program open with every window as it was. Then each window leaves its script
// to the session and gives up its recovery copy.
void TfrmMain::closeEvent(QCloseEvent* event)
{
    // Saved because askToSaveEveryScript changes the current tab while it shows each changed
    // script.
    const int activeIndex = m_pgcMain->currentIndex();
    if (!askToSaveEveryScript()) {
        m_pgcMain->setCurrentIndex(activeIndex);
        event->ignore();
        return;
    }
    std::vector<TScriptSnapshot> session;
    // Right to left, so removing a tab does not shift the indexes still to visit; the session list
    // therefore comes out reversed, and saveSession turns it back.
    for (int index = m_pgcMain->count() - 1; index >= 0; --index) {
        if (TfrmSQL* window = SQLWindowOfTab(index)) {
            // Every changed script was asked about already, so this close shows no prompt.
            window->closeWithoutPrompt();
            session.push_back(window->snapshot());
            m_recovery->remove(window->WindowId());
            window->hide();
            m_pgcMain->removeTab(index);
            delete window;
        }
    }
    saveSession(std::move(session), activeIndex);
    savePlacement();
    event->accept();
}

// Shows each window with a changed script and asks about it; false at the first Cancel.
bool TfrmMain::askToSaveEveryScript()
{
    for (int index = m_pgcMain->count() - 1; index >= 0; --index) {
        TfrmSQL* window = SQLWindowOfTab(index);
        if (!window || !window->snapshot().changed)
            continue;
        m_pgcMain->setCurrentIndex(index);
        // Lets the newly current tab paint before the modal question appears.
        QApplication::processEvents();
        if (!window->askToSaveScript())
            return false;
    }
    return true;
}

// Windows an earlier run left without closing them are offered first; else the windows of
// the last session when the option asks for it; else, and for a file from the command
// line, the connect dialog opens.
void TfrmMain::startUp()
{
    applyHistorySize();
    // reopenLastSession runs only when no recovered window was opened.
    const bool restored = m_restorer->offerRecovery() || reopenLastSession();
    // A file still pending from the command line or from a drop needs the connect dialog even
    // after a restore.
    if (!restored || m_fileOffer->hasPending()) {
        // actConnectExecute sets m_welcomeEnabled itself.
        m_actConnect->trigger();
        return;
    }
    m_welcomeEnabled = true;
    UpdateConnectionState();
}

bool TfrmMain::reopenLastSession()
{
    // The session file is read only when the option is on.
    return TdmCommon::instance()->options().reopenLastSession
           && m_restorer->reopenSession(SessionFile::defaultFileName());
}

// Windows are collected from the last tab to the first.
void TfrmMain::saveSession(std::vector<TScriptSnapshot> windows, int activeIndex)
{
    const QString fileName = SessionFile::defaultFileName();
    if (!TdmCommon::instance()->options().reopenLastSession) {
        // With the option off, an old session file is deleted, so turning the option on later does
        // not bring back stale windows.
        QFile::remove(fileName);
        return;
    }
    // Tabs A, B, C were collected as C, B, A and become A, B, C again, so the saved positions
    // match activeIndex.
    std::reverse(windows.begin(), windows.end());
    // std::max turns the -1 of an empty tab widget into 0.
    if (!SessionFile::write(fileName, {std::move(windows), std::max(0, activeIndex)}))
        qWarning("The session was not saved to %s", qUtf8Printable(fileName));
}

void TfrmMain::applyHistorySize()
{
    m_history->setMaxBytes(megabytes(TdmCommon::instance()->options().queryHistorySize));
}

// Runs recorded a moment ago are written before the window reads the history.
void TfrmMain::actQueryHistoryExecute()
{
    m_history->flush();
    TfrmSQL* window = ActiveSQLWindow();
    // Without an active SQL window an empty database file name is passed.
    TfrmQueryHistory dialog(m_history->fileName(), window ? window->snapshot().connection.DatabaseFile : QString(), this);
    if (dialog.exec() == QDialog::Accepted && window)
        window->insertHistoryText(dialog.chosenText(), dialog.runChosen());
}

void TfrmMain::actConnectExecute()
{
    {
        TfrmConnectCompact dialog(this);
        // A pending file, if any, becomes the dialog's initial file name.
        dialog.setInitialFileName(m_fileOffer->attach(&dialog));
        if (dialog.exec() == QDialog::Accepted) {
            // The hourglass covers only the connection attempt.
            const desktop::WaitCursor hourglass;
            OpenSQLWindow(dialog.properties());
        }
    }
    // Set whether or not a window opened, so an empty main window now shows the welcome screen.
    m_welcomeEnabled = true;
    UpdateConnectionState();
}

void TfrmMain::actNewDatabaseExecute()
{
    {
        TfrmNewDatabase dialog(this);
        // The dialog can ask whether a file is already open in some tab.
        dialog.setOpenFileTest([this](const QString& fileName) { return isDatabaseOpen(fileName); });
        if (dialog.exec() == QDialog::Accepted) {
            const desktop::WaitCursor hourglass;
            OpenSQLWindow(dialog.properties());
        }
    }
    m_welcomeEnabled = true;
    UpdateConnectionState();
}

bool TfrmMain::isDatabaseOpen(const QString& fileName) const
{
    return !captionsOfTabsOn(fileName).isEmpty();
}

// The captions of the tabs whose SQL window has that file open.
QStringList TfrmMain::captionsOfTabsOn(const QString& fileName) const
{
    QStringList captions;
    // canonicalFilePath is empty for a file that does not exist, so a missing file matches no tab;
    // different spellings and links of one file compare equal.
    const QString wanted = QFileInfo(fileName).canonicalFilePath();
    if (wanted.isEmpty())
        return captions;
    for (int index = 0; index < m_pgcMain->count(); ++index) {
        const TfrmSQL* window = SQLWindowOfTab(index);
        if (window && QFileInfo(window->DatabaseFile()).canonicalFilePath() == wanted)
            captions.append(m_pgcMain->tabText(index));
    }
    return captions;
}

// A tab's caption is the database file of its SQL window; a further tab on a file already
// open says which it is: "file (2)", with the lowest number no tab on the file shows.
QString TfrmMain::captionForNewTab(const QString& databaseFile) const
{
    const QStringList taken = captionsOfTabsOn(databaseFile);
    QString caption = databaseFile;
    // Example: tabs "a.sdf" and "a.sdf (2)" are open, so "a.sdf" and "a.sdf (2)" are both taken
    // and the new caption is "a.sdf (3)"; if only "a.sdf (2)" were left, plain "a.sdf" would be
    // free.
    for (int number = 2; taken.contains(caption); ++number)
        caption = QStringLiteral("%1 (%2)").arg(databaseFile).arg(number);
    return caption;
}

void TfrmMain::setInitialDatabaseFile(const QString& fileName)
{
    m_fileOffer->setPending(fileName);
}

void TfrmMain::OfferDatabaseFile(const QString& fileName)
{
    // A minimized window is restored and brought to the front before the file is offered.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    m_fileOffer->offer(fileName);
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags carrying a file that DroppedDatabaseFile accepts are accepted; any other drag
    // shows no drop.
    if (!DroppedDatabaseFile::fileOf(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event)
{
    const QString fileName = DroppedDatabaseFile::fileOf(event->mimeData());
    if (fileName.isEmpty())
        return;
    event->acceptProposedAction();
    // The drag source waits until the drop returns; the dialog opens after that.
    QTimer::singleShot(0, this, [this, fileName] { OfferDatabaseFile(fileName); });
}

void TfrmMain::actDisconnectExecute()
{
    CloseTab(m_pgcMain->currentIndex());
}

// Cancel at a save prompt stops the tabs to its left from closing too.
void TfrmMain::actDisconnectAllExecute()
{
    // Right to left, skipping tabs that are not SQL windows; the first refusal stops the loop.
    for (int index = m_pgcMain->count() - 1; index >= 0; --index) {
        if (SQLWindowOfTab(index) && !CloseTab(index))
            break;
    }
    // Also covers a loop that closed nothing.
    UpdateConnectionState();
}

void TfrmMain::actSaveLayoutExecute()
{
    TfrmSQL* window = ActiveSQLWindow();
    if (!window)
        return;
    TFormLayoutManager& layouts = TdmCommon::instance()->layoutManager();
    // The active window's layout is stored in the shared manager before saving.
    layouts.setLayout(window->GetLayout());
    try {
        layouts.Save();
    } catch (const TSettingsError& error) {
        // A failed save shows an error while the layout stays set in memory.
        ShowError(tr_("The layout could not be saved."), EngineErrorText::messageOf(error));
    }
}

void TfrmMain::actOptionsExecute()
{
    TfrmOptions dialog(*TdmCommon::instance(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Both are applied only after the dialog was accepted.
    applyHistorySize();
    applyEditorOptions();
}

// A choice that cannot be saved is shown in no window, and the action unchecks again.
void TfrmMain::actResultsBelowEditorExecute(bool checked)
{
    TdmCommon& common = *TdmCommon::instance();
    TEditorOptions& options = common.options().EditorOptions;
    options.resultsBelowEditor = checked;
    try {
        common.SaveOptions();
    } catch (const TSettingsError& error) {
        // Both the option and the check mark are rolled back, so the menu and the windows agree
        // with what is stored.
        options.resultsBelowEditor = !checked;
        m_actResultsBelowEditor->setChecked(!checked);
        ShowError(tr_("The options could not be saved."), EngineErrorText::messageOf(error));
        return;
    }
    // Reached only after a successful save, so the windows show only a stored choice.
    applyEditorOptions();
}

void TfrmMain::showResultsPlacement()
{
    m_actResultsBelowEditor->setChecked(TdmCommon::instance()->options().EditorOptions.resultsBelowEditor);
}

void TfrmMain::applyEditorOptions()
{
    for (int index = 0; index < m_pgcMain->count(); ++index) {
        if (TfrmSQL* window = SQLWindowOfTab(index))
            window->ApplyEditorOptions();
    }
}

// Updating replaces the program's files, so no database may be open meanwhile.
void TfrmMain::actCheckForUpdatesExecute()
{
    // The update dialog opens only while no tab at all is open.
    if (m_pgcMain->count() == 0) {
        TSettingsStore& settings = TdmCommon::instance()->settings();
        TfrmCheckForUpdates dialog(TUpgradeSettings::fromSettings(settings), settings, this);
        dialog.exec();
        return;
    }
    std::optional<TfrmMessageBox> ownBox;
    // A shared message box is used when one exists; otherwise a local box lives in ownBox until
    // the method returns.
    TfrmMessageBox* box = TfrmMessageBox::shared();
    if (!box)
        box = &ownBox.emplace(this);
    box->Setup(TMessageKind::Warning, tr_("Cannot check for updates."), TMessageButtons::OK,
               tr_("Please disconnect all connections to SQL Server Compact Edition databases before checking for "
                   "updates."));
    box->exec();
}

void TfrmMain::actAboutExecute()
{
    // Nothing happens while no about box is set.
    if (m_aboutBox)
        m_aboutBox->exec();
}
