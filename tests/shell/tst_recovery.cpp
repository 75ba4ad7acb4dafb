/*
 * Drives the main window, its SQL windows, the recovery folder and the session file end to end.
 * The checks cover scripts surviving a killed process, a declined or damaged recovery copy and a
 * reopened session, and the history recording each run. They also check that no written file holds
 * a database password. init empties the recovery folder and the session file before each test, and
 * setReopenLastSession saves the option a later TfrmMain reads. Hooks on windowRestorer() replace
 * the offer and password questions, and ModalCloser objects handle the modal dialogs a test
 * expects, reporting through sawDialog whether one appeared.
 */
#include "ModalCloser.h"
#include "TestEnvironment.h"

#include "core/TdmCommon.h"
#include "desktop/QsciHeaders.h"
#include "history/SessionFile.h"
#include "history/THistoryStore.h"
#include "history/THistoryWriter.h"
#include "history/TRecoveryFolder.h"
#include "platform/ProgramFolder.h"
#include "shell/TWindowRestorer.h"
#include "shell/TfrmMain.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlwindow/TScriptRecovery.h"
#include "sqlwindow/TfrmSQL.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Finds the script editor by object name; findChild gives null if no child of that name and type
// exists, so callers rely on every TfrmSQL having one.
QsciScintilla* editorOf(TfrmSQL* window)
{
    return window->findChild<QsciScintilla*>(QStringLiteral("mmSQLEx"));
}

// Takes the unsaved state from whether the save action is enabled, not from a flag of the window.
bool scriptHasUnsavedChanges(TfrmSQL* window)
{
    return window->findChild<QAction*>(QStringLiteral("actSaveFile"))->isEnabled();
}

// Counts copies by walking every subdirectory below root for window-*.json files; a missing root
// yields no entries and so zero, which the tests use to see that copies were removed.
int copiesIn(const QString& root)
{
    int copies = 0;
    QDirIterator files(root, {QStringLiteral("window-*.json")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        ++copies;
    }
    return copies;
}

// The files below the folder that hold the text, as UTF-8 or UTF-16.
QStringList filesHolding(const QString& folder, const QString& text)
{
    // Both encodings are searched; the UTF-16 form is the string's raw code units in host byte
    // order, two bytes each, so a 20-character text is looked for as 40 bytes.
    const QByteArray utf8 = text.toUtf8();
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QStringList holding;
    // Hidden files are searched too; a file that cannot be opened is skipped, not reported.
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            if (bytes.contains(utf8) || bytes.contains(utf16))
                holding << file.fileName();
        }
    }
    return holding;
}

} // namespace

// Nothing typed is lost: recovery copies of a program that was killed, the session reopened
// at start, the query history window; and no password in any file the program writes.
class TestRecovery : public QObject
{
    Q_OBJECT

    TestEnvironment m_files;

    // Creates the database only when the scratch file does not exist yet, so a repeated name
    // returns the same file and the password argument is then ignored.
    QString database(const QString& name, const QString& password = QString()) const
    {
        const QString fileName = m_files.scratchPath(name);
        if (!QFile::exists(fileName))
            dal::TMSCompactConnection::createDatabase(fileName, password);
        return fileName;
    }

    // Builds a window as session files and recovery copies hold it, with compact version cv35;
    // changed is set so the restored window must show unsaved changes.
    static TScriptSnapshot sessionWindow(const QString& databaseFile, const QString& text)
    {
        TScriptSnapshot window;
        window.connection.DatabaseFile = databaseFile;
        window.connection.CompactVersion = TCompactVersion::cv35;
        window.text = text;
        window.changed = true;
        return window;
    }

    // Uses TdmCommon::instance(), so a TdmCommon must exist; saving at once lets a TfrmMain or a
    // separate process created later read the option.
    static void setReopenLastSession(bool reopen)
    {
        TdmCommon::instance()->options().reopenLastSession = reopen;
        TdmCommon::instance()->SaveOptions();
    }

    // Stops timerMain right after show, before the event loop can deliver its timeout.
    static void showWithoutStartupConnect(TfrmMain& window)
    {
        window.show();
        window.findChild<QTimer*>(QStringLiteral("timerMain"))->stop();
    }

    // Returns the active window only when OpenSQLWindow reports success, which assumes the window
    // just opened becomes the active one.
    static TfrmSQL* openWindow(TfrmMain& main, const TSQLConnectionProperties& properties)
    {
        return main.OpenSQLWindow(properties) ? main.ActiveSQLWindow() : nullptr;
    }

    // The spy exists before the trigger so no later emission is lost; returns false if runFinished
    // does not arrive within 30 seconds.
    static bool runScript(TfrmSQL* window)
    {
        QSignalSpy finished(window, &TfrmSQL::runFinished);
        window->actExecute()->trigger();
        return finished.wait(30000);
    }

private Q_SLOTS:
    // Runs before each test, so copies or a session left by an earlier test cannot be restored
    // into the next one.
    void init()
    {
        QDir(TRecoveryFolder::defaultRoot()).removeRecursively();
        QFile::remove(SessionFile::defaultFileName());
    }

    // The program takes its windows from a session here, since keys cannot be typed into
    // another process: the session puts each script into the editor, which reports it as
    // a change of the text, the path every keystroke takes to the recovery copy.
    void scriptsOfAKilledProgramComeBackWithTheirDatabases()
    {
        // Two databases let the offered list be checked in tab order; the second window carries a
        // script file name to show that the name survives.
        const QString first = database(QStringLiteral("first.sdf"));
        const QString second = database(QStringLiteral("second.sdf"));
        const QString scriptFile = m_files.scratchPath(QStringLiteral("second.sql"));
        TScriptSnapshot named = sessionWindow(second, QStringLiteral("SELECT 'second window'\nFROM Nowhere"));
        named.scriptFileName = scriptFile;
        {
            // The scoped TdmCommon only saves the reopen option and is gone before the session
            // file is written and the child process starts.
            TdmCommon common;
            setReopenLastSession(true);
        }
        // A session of two windows with tab 0 active; the child reopens it at start, which gives
        // each editor a change and so a recovery copy.
        QVERIFY(SessionFile::write(SessionFile::defaultFileName(),
                                   {{sessionWindow(first, QStringLiteral("SELECT 'first window'")), named}, 0}));

        // The child gets a runtime folder with owner-only permissions as Qt expects of
        // XDG_RUNTIME_DIR, the test's config home so it reads the same options and session, and
        // the offscreen platform so it needs no display.
        const QString runtime = m_files.scratchPath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_files.configHome());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TESSALY_BUILD_DIR "/src/tessaly"));
        QVERIFY(program.waitForStarted());
        // Waits up to 60 seconds for one copy per window, then kills the process so no normal
        // shutdown can remove the copies.
        QTRY_COMPARE_WITH_TIMEOUT(copiesIn(TRecoveryFolder::defaultRoot()), 2, 60000);
        program.kill();
        QVERIFY(program.waitForFinished());

        TdmCommon common;
        TfrmMain window;
        QStringList offered;
        // The hook records the databases it is asked about and accepts the offer without a dialog.
        window.windowRestorer().setOfferQuestion([&offered](const QStringList& databases, QWidget*) {
            offered = databases;
            return true;
        });
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(window.tabCount(), 2, 30000);
        // The databases are offered in tab order.
        QCOMPARE(offered, (QStringList{first, second}));
        const TScriptSnapshot restoredFirst = window.SQLWindowOfTab(0)->snapshot();
        QCOMPARE(restoredFirst.connection.DatabaseFile, first);
        QCOMPARE(restoredFirst.text, QStringLiteral("SELECT 'first window'"));
        // The first window never had a script file, so its name stays empty.
        QVERIFY(restoredFirst.scriptFileName.isEmpty());
        const TScriptSnapshot restoredSecond = window.SQLWindowOfTab(1)->snapshot();
        QCOMPARE(restoredSecond.connection.DatabaseFile, second);
        QCOMPARE(restoredSecond.text, named.text);
        QCOMPARE(restoredSecond.scriptFileName, scriptFile);
        // Each restored window must show unsaved changes, since both snapshots were marked
        // changed.
        for (int tab = 0; tab < 2; ++tab)
            QVERIFY(scriptHasUnsavedChanges(window.SQLWindowOfTab(tab)));
        // The session does not open the windows a second time, and the copies are done with.
        QCOMPARE(copiesIn(TRecoveryFolder::defaultRoot()), 0);
    }

    void declinedCopiesAreRemovedAndTheConnectDialogOpens()
    {
        // Reopening is off, so the single copy written under number 4 is the only source of
        // windows; declining it must delete it and leave the normal start with the connect dialog.
        TdmCommon common;
        setReopenLastSession(false);
        {
            // Scoped so the folder object is gone before the main window reads the same folder.
            TRecoveryFolder left(TRecoveryFolder::defaultRoot());
            left.write(4, sessionWindow(database(QStringLiteral("first.sdf")), QStringLiteral("SELECT 4")));
        }
        TfrmMain window;
        window.windowRestorer().setOfferQuestion([](const QStringList&, QWidget*) { return false; });
        ModalCloser connectDialog;
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(connectDialog.sawDialog(), 10000);
        QCOMPARE(window.tabCount(), 0);
        QCOMPARE(copiesIn(TRecoveryFolder::defaultRoot()), 0);
    }

    void anUnreadableCopyIsNamedAndTheOthersComeBack()
    {
        TdmCommon common;
        setReopenLastSession(false);
        QString damaged;
        {
            // One valid copy under number 1, waited for so it is on disk, and a truncated file
            // placed at the name the folder uses for number 2.
            TRecoveryFolder left(TRecoveryFolder::defaultRoot());
            left.write(1, sessionWindow(database(QStringLiteral("first.sdf")), QStringLiteral("SELECT 1")));
            left.waitForWrites();
            damaged = left.copyFileName(2);
            QFile copy(damaged);
            QVERIFY(copy.open(QIODevice::WriteOnly));
            // Cut off inside a key, this JSON cannot be parsed; the restorer must name its path
            // and still restore copy 1.
            copy.write("{\"database\": \"/x.sdf\", \"scr");
        }
        TfrmMain window;
        window.windowRestorer().setOfferQuestion([](const QStringList&, QWidget*) { return true; });
        QString message;
        // Keeps the text of the box's mmText browser so the test can check it names the damaged
        // file.
        ModalCloser errorBox([&message](QDialog* box) {
            message = box->findChild<QTextBrowser*>(QStringLiteral("mmText"))->toPlainText();
        });
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(window.tabCount(), 1, 30000);
        QVERIFY2(message.contains(damaged), qPrintable(message));
        QCOMPARE(editorOf(window.ActiveSQLWindow())->text(), QStringLiteral("SELECT 1"));
        // The unreadable copy is removed as well as the restored one.
        QCOMPARE(copiesIn(TRecoveryFolder::defaultRoot()), 0);
    }

    // What the history keeps of a run: the rows of each result set, or the first error line.
    void runsAreRecordedWithTheirOutcome()
    {
        TdmCommon common;
        TfrmMain window;
        showWithoutStartupConnect(window);
        TSQLConnectionProperties properties;
        properties.DatabaseFile = database(QStringLiteral("first.sdf"));
        TfrmSQL* sqlWindow = openWindow(window, properties);
        QVERIFY(sqlWindow);
        QSignalSpy finished(sqlWindow, &TfrmSQL::runFinished);
        // A UNION ALL giving 2 rows and a select giving 1 row, so the entry must hold one count
        // per result set, {2, 1}.
        editorOf(sqlWindow)->setText(QStringLiteral("SELECT 1 AS A UNION ALL SELECT 2;\nSELECT 'x' AS B"));
        QVERIFY(runScript(sqlWindow));
        editorOf(sqlWindow)->setText(QStringLiteral("SELECT * FROM NoSuchTable"));
        QVERIFY(runScript(sqlWindow));
        // Pending history writes are flushed before the store is read from its file.
        window.historyWriter().flush();

        // Empty text filter, this database, at most 10 entries; the newest run comes first, so the
        // failed one is at index 0.
        const std::vector<THistoryEntry> runs =
            THistoryStore(THistoryStore::defaultFileName()).find(QString(), properties.DatabaseFile, 10);
        QCOMPARE(runs.size(), std::size_t(2));
        const THistoryEntry& failed = runs.at(0);
        QVERIFY(failed.failed);
        QCOMPARE(failed.text, QStringLiteral("SELECT * FROM NoSuchTable"));
        // Only the first line of the error is kept, with the code and message as the engine gave
        // them.
        QCOMPARE(failed.errorLine, QStringLiteral("SQL error 1: no such table: NoSuchTable"));
        const THistoryEntry& succeeded = runs.at(1);
        QVERIFY(!succeeded.failed);
        QCOMPARE(succeeded.resultRows, (QList<qint64>{2, 1}));
        QVERIFY(succeeded.startedAt.isValid());
        QVERIFY(succeeded.durationMs >= 0);
    }

    // A session with an encrypted database: the password is asked for again when the
    // session reopens, and no file in the program folder ever holds it.
    void noFileTheProgramWritesHoldsThePassword()
    {
        // A distinctive literal, so the file search below finds it in either encoding if any file
        // holds it.
        const QString password = QStringLiteral("Kennwort-7391-geheim");
        TSQLConnectionProperties properties;
        // The same password creates the database and is given to the window, so the connection has
        // to open with it.
        properties.DatabaseFile = database(QStringLiteral("locked.sdf"), password);
        properties.Password = password;
        properties.CompactVersion = TCompactVersion::cv35;
        TdmCommon common;
        setReopenLastSession(true);
        {
            TfrmMain window;
            showWithoutStartupConnect(window);
            TfrmSQL* sqlWindow = openWindow(window, properties);
            QVERIFY(sqlWindow);
            // Typed key by key so the text reaches the editor as keystrokes.
            QTest::keyClicks(editorOf(sqlWindow), QStringLiteral("SELECT 42 AS Answer"));
            QVERIFY(runScript(sqlWindow));
            // Forces a recovery write, waits for it and flushes history, so every file this window
            // produces exists before the password search.
            sqlWindow->findChild<TScriptRecovery*>()->writeNow();
            window.recoveryFolder().waitForWrites();
            window.historyWriter().flush();
            QCOMPARE(copiesIn(TRecoveryFolder::defaultRoot()), 1);
            QCOMPARE(filesHolding(platform::programFolder(), password), QStringList());

            // Declines saving the script on close; closing then removes the copy and, with
            // reopening on, writes the session.
            ModalCloser savePrompt(ModalCloser::clicking("btnNo"));
            QVERIFY(window.close());
            QVERIFY(savePrompt.sawDialog());
        }
        QCOMPARE(copiesIn(TRecoveryFolder::defaultRoot()), 0);
        // The lowercase word matches SELECT 42 AS Answer with no database filter, so the history
        // search ignores case.
        QCOMPARE(THistoryStore(THistoryStore::defaultFileName()).find(QStringLiteral("answer"), std::nullopt, 10).size(),
                 std::size_t(1));

        TfrmMain reopened;
        QStringList asked;
        // The session keeps no password, so the restorer asks for the locked database once; the
        // hook answers with the right one.
        reopened.windowRestorer().setPasswordAsker([&](const QString& file, const QString&, QWidget*) {
            asked << file;
            return std::optional(password);
        });
        reopened.show();
        QTRY_COMPARE_WITH_TIMEOUT(reopened.tabCount(), 1, 30000);
        QCOMPARE(asked, QStringList{properties.DatabaseFile});
        QCOMPARE(editorOf(reopened.ActiveSQLWindow())->text(), QStringLiteral("SELECT 42 AS Answer"));
        QVERIFY(QFile::exists(SessionFile::defaultFileName()));
        // Searched again after reopening, when the session file exists.
        QCOMPARE(filesHolding(platform::programFolder(), password), QStringList());
    }

    void aPasswordPromptCancelledLeavesTheWindowOut()
    {
        const QString password = QStringLiteral("another-secret");
        const QString locked = database(QStringLiteral("cancelled.sdf"), password);
        TdmCommon common;
        setReopenLastSession(true);
        // A session with the locked database first and an unlocked one second.
        QVERIFY(SessionFile::write(SessionFile::defaultFileName(),
                                   {{sessionWindow(locked, QStringLiteral("SELECT 1")),
                                     sessionWindow(database(QStringLiteral("first.sdf")), QStringLiteral("SELECT 2"))},
                                    0}));
        TfrmMain window;
        int asked = 0;
        QStringList reasons;
        // A wrong password first and a cancel second: the locked window is asked for twice and
        // then left out, while the other window still opens.
        window.windowRestorer().setPasswordAsker([&](const QString&, const QString& reason, QWidget*) {
            ++asked;
            reasons << reason;
            return asked == 1 ? std::optional(QStringLiteral("wrong")) : std::nullopt;
        });
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(window.tabCount(), 1, 30000);
        QCOMPARE(asked, 2);
        for (const QString& reason : reasons) // the engine's one error, said once
            QVERIFY2(!reason.isEmpty() && !reason.contains(QLatin1Char('\n')), qPrintable(reason));
        QCOMPARE(editorOf(window.ActiveSQLWindow())->text(), QStringLiteral("SELECT 2"));
    }

    void theSessionReopensTabsWithScriptsAndCarets()
    {
        TdmCommon common;
        setReopenLastSession(true);
        {
            TfrmMain window;
            showWithoutStartupConnect(window);
            for (const QString& name : {QStringLiteral("first.sdf"), QStringLiteral("second.sdf")}) {
                TSQLConnectionProperties properties;
                properties.DatabaseFile = database(name);
                TfrmSQL* sqlWindow = openWindow(window, properties);
                QVERIFY(sqlWindow);
                QTest::keyClicks(editorOf(sqlWindow), QStringLiteral("SELECT 1;"));
                QTest::keyClick(editorOf(sqlWindow), Qt::Key_Return);
                QTest::keyClicks(editorOf(sqlWindow), QStringLiteral("SELECT 22 -- ") + name);
                editorOf(sqlWindow)->setCursorPosition(1, 4);
            }
            // Tab 0 is made active after tab 1 was opened last, so restoring the active tab is
            // really tested.
            window.setActiveTab(0);
            // Two save prompts are expected, one per changed window, each answered No.
            ModalCloser first(ModalCloser::clicking("btnNo"));
            ModalCloser second(ModalCloser::clicking("btnNo"));
            QVERIFY(window.close());
        }
        TfrmMain window;
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(window.tabCount(), 2, 30000);
        QCOMPARE(window.ActiveSQLWindow(), window.SQLWindowOfTab(0));
        for (int tab = 0; tab < 2; ++tab) {
            QsciScintilla* editor = editorOf(window.SQLWindowOfTab(tab));
            QVERIFY(editor->text().endsWith(tab == 0 ? QStringLiteral("first.sdf") : QStringLiteral("second.sdf")));
            int line = 0;
            int index = 0;
            editor->getCursorPosition(&line, &index);
            QCOMPARE(line, 1);
            QCOMPARE(index, 4);
        }
    }

    // Ctrl+H in the editor, a word typed in the search box, then Enter takes the text to the
    // caret, Shift+Enter runs it too; either puts it on lines of its own.
    void theHistoryWindowPutsTheChosenTextIntoTheEditor()
    {
        TdmCommon common;
        TfrmMain window;
        showWithoutStartupConnect(window);
        // Activated and waited for so key events sent to the editor are handled as in an active
        // window.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        TSQLConnectionProperties properties;
        properties.DatabaseFile = database(QStringLiteral("first.sdf"));
        TfrmSQL* sqlWindow = openWindow(window, properties);
        QVERIFY(sqlWindow);
        QsciScintilla* editor = editorOf(sqlWindow);
        editor->setText(QStringLiteral("SELECT 7 AS Seven"));
        QVERIFY(runScript(sqlWindow));
        // The editor holds a comment line and an empty second line with the caret at its start, so
        // where the chosen text lands is known.
        editor->setText(QStringLiteral("-- next\n"));
        editor->setCursorPosition(1, 0);
        editor->setFocus();

        // Stays -1 unless the dialog handler runs.
        int listed = -1;
        // Returns a dialog handler that types sev, records how many rows the filter lists, and
        // presses Enter, or Shift+Enter when run is true.
        auto chooseSeven = [&listed](bool run) {
            return [&listed, run](QDialog* dialog) {
                auto* search = dialog->findChild<QLineEdit*>(QStringLiteral("edtHistorySearch"));
                QTest::keyClicks(search, QStringLiteral("sev"));
                listed = dialog->findChild<QTreeWidget*>(QStringLiteral("grdHistory"))->topLevelItemCount();
                QTest::keyClick(search, Qt::Key_Return, run ? Qt::ShiftModifier : Qt::NoModifier);
            };
        };
        {
            ModalCloser history(chooseSeven(false));
            QTest::keyClick(editor, Qt::Key_H, Qt::ControlModifier);
            QVERIFY(history.sawDialog());
        }
        // Only the one run matches sev.
        QCOMPARE(listed, 1);
        QCOMPARE(editor->text(), QStringLiteral("-- next\nSELECT 7 AS Seven"));
        int line = 0;
        int index = 0;
        editor->getCursorPosition(&line, &index);
        QCOMPARE(line, 1);
        QCOMPARE(index, 17);

        // The offscreen platform does not give the main window back its activation.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Armed before Ctrl+H, since the run starts from inside the dialog handler.
        QSignalSpy finished(sqlWindow, &TfrmSQL::runFinished);
        {
            ModalCloser history(chooseSeven(true));
            QTest::keyClick(editor, Qt::Key_H, Qt::ControlModifier);
            QVERIFY(history.sawDialog());
        }
        // The run may finish before wait is entered; then wait sees nothing new and the count
        // shows the one emission.
        QVERIFY(finished.wait(30000) || finished.count() == 1);
        // The signal's first argument carries the history entry of the run.
        QCOMPARE(finished.at(0).at(0).value<THistoryEntry>().text, QStringLiteral("SELECT 7 AS Seven"));
        // Shift+Enter leaves the inserted text selected.
        QCOMPARE(editor->selectedText(), QStringLiteral("SELECT 7 AS Seven"));
        // The caret stood after the first text: the second goes on a line of its own.
        QCOMPARE(editor->text(), QStringLiteral("-- next\nSELECT 7 AS Seven\nSELECT 7 AS Seven"));
    }
};

TESSALY_TEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
