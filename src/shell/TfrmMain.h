#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QKeyEvent;
class QLabel;
class QTabWidget;
class QTimer;
class QToolButton;
class TSQLCompact30HighlighterU;
class TDatabaseFileOffer;
class TfrmSQL;
class TfrmSplash;
class THistoryWriter;
class TRecoveryFolder;
class TWindowRestorer;
struct TScriptSnapshot;
class TWelcomeLink;
class TVistaAltFix;
struct TSQLConnectionProperties;

// The application's main window: one tab per open database, each holding a SQL window,
// and the welcome screen while no tab is open.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    int NextWindowId() const { return m_nextWindowId; }
    bool WelcomeEnabled() const { return m_welcomeEnabled; }
    // A database file named on the command line, offered by the first connect dialog.
    void setInitialDatabaseFile(const QString& fileName);
    // A database file from outside the program (a later start, a drop), offered in the
    // connect dialog (TDatabaseFileOffer); the window comes to the front.
    void OfferDatabaseFile(const QString& fileName);
    // The about box that "About" shows; it lives as long as the program.
    void setAboutBox(TfrmSplash* aboutBox) { m_aboutBox = aboutBox; }

    // Shows the window where it was left when the settings file existed at start,
    // otherwise maximized.
    void ShowWithPlacement();

    TfrmSQL* ActiveSQLWindow() const;
    TfrmSQL* SQLWindowOfTab(int index) const;
    // Creates a tab and a SQL window for the record; false (and no tab) when it fails to connect.
    bool OpenSQLWindow(const TSQLConnectionProperties& properties);
    // Closes the tab's SQL window after its save prompt; false when the window stays open.
    bool CloseTab(int index);
    void UpdateConnectionState();
    // Image 1 while the SQL window on a tab runs a script, 0 otherwise.
    void SetTabImage(QWidget* sqlWindow, int imageIndex);
    int tabCount() const;
    void setActiveTab(int index);

    // Recovery copies, the query history and the windows brought back at start.
    TRecoveryFolder& recoveryFolder() { return *m_recovery; }
    THistoryWriter& historyWriter() { return *m_history; }
    TWindowRestorer& windowRestorer() { return *m_restorer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool askToSaveEveryScript();
    QStringList captionsOfTabsOn(const QString& fileName) const;
    QString captionForNewTab(const QString& databaseFile) const;
    void savePlacement();
    void createActions();
    void createMenus();
    void createWelcomeScreen();
    void layoutWelcomeScreen();
    void setWelcomeVisible(bool visible);
    void runExecuteOfActiveWindow();
    bool isPropagationOfLastKey(const QKeyEvent* event, QWidget* receiver);
    bool isDatabaseOpen(const QString& fileName) const;

    void actConnectExecute();
    void actNewDatabaseExecute();
    void actDisconnectExecute();
    void actDisconnectAllExecute();
    void actSaveLayoutExecute();
    void actOptionsExecute();
    // Keeps the choice in the options and shows every SQL window's result pages accordingly.
    void actResultsBelowEditorExecute(bool checked);
    void applyEditorOptions();
    // Checks the action as the options say, before its menu shows.
    void showResultsPlacement();
    void actCheckForUpdatesExecute();
    void actAboutExecute();
    void actQueryHistoryExecute();

    void startUp();
    bool reopenLastSession();
    void saveSession(std::vector<TScriptSnapshot> windows, int activeIndex);
    void applyHistorySize();

    QTabWidget* m_pgcMain = nullptr;
    QToolButton* m_imgConnect = nullptr;
    QToolButton* m_imgClose = nullptr;
    TWelcomeLink* m_lblConnect = nullptr;
    TWelcomeLink* m_lblClose = nullptr;
    QTimer* m_timerMain = nullptr;
    TVistaAltFix* m_vistaAltFix = nullptr;
    // The SQL highlighter every script editor shares.
    TSQLCompact30HighlighterU* m_highlighter = nullptr;
    TfrmSplash* m_aboutBox = nullptr;

    QAction* m_actConnect = nullptr;
    QAction* m_actNewDatabase = nullptr;
    QAction* m_actDisconnect = nullptr;
    QAction* m_actDisconnectAll = nullptr;
    QAction* m_actExit = nullptr;
    QAction* m_actSaveLayout = nullptr;
    QAction* m_actOptions = nullptr;
    QAction* m_actResultsBelowEditor = nullptr;
    QAction* m_actHelp = nullptr;
    QAction* m_actCheckForUpdates = nullptr;
    QAction* m_actAbout = nullptr;
    QAction* m_actQueryHistory = nullptr;

    int m_nextWindowId = 1;
    bool m_welcomeEnabled = false;
    bool m_restorePlacement = false;
    TDatabaseFileOffer* m_fileOffer = nullptr;
    std::unique_ptr<TRecoveryFolder> m_recovery;
    std::unique_ptr<THistoryWriter> m_history;
    TWindowRestorer* m_restorer = nullptr;
    const QKeyEvent* m_lastKey = nullptr;
    quint64 m_lastKeyTimestamp = 0;
    QPointer<QWidget> m_lastKeyReceiver;
};
