/*
 * Drives SQL script windows through the main window with QTest and checks script files, the save
 * prompt, the encoding menu, editor keys and search. Each test gets a fresh main window in init
 * and opens windows through openWindow. openWindow replaces the window's file dialogs with a
 * chooser that pops queued answers from m_answers and records each dialog kind in m_dialogsShown.
 * Prompts and error boxes are answered through ModalCloser callbacks and often read back with
 * messageOf. Unsaved changes are judged by whether actSaveFile is enabled, and written files are
 * compared byte for byte through fileBytes.
 */
#include "MainWindows.h"
#include "ModalCloser.h"
#include "TestEnvironment.h"

#include "core/TdmCommon.h"
#include "desktop/QsciHeaders.h"
#include "platform/AnsiCodec.h"
#include "script/ScriptWordSeparators.h"
#include "shell/TfrmMain.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlwindow/ScriptEditorCommands.h"
#include "sqlwindow/TSQLStatusBar.h"
#include "sqlwindow/TScriptFileCommands.h"
#include "sqlwindow/TfrmSQL.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>

#include <deque>
#include <optional>

namespace {

// Returns an empty array when the file cannot be opened, so a missing or unwritten file compares
// equal to empty bytes instead of failing here.
QByteArray fileBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening for writing truncates any earlier content. QVERIFY and QCOMPARE here return only from
// this helper, so a failed write is recorded but the calling test goes on.
void writeFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Builds the bytes expected of a Unicode save: the two-byte mark, then the string's UTF-16 code
// units copied as they lie in memory, so each unit is in the host's byte order. For "SELECT 42"
// that is 2 + 9 × 2 = 20 bytes.
QByteArray utf16LeWithMark(const QString& text)
{
    return QByteArray("\xFF\xFE", 2)
        + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
}

// What a message box showed: its window title, heading and text.
struct ShownMessage
{
    QString title;
    QString heading;
    QString text;
};

// Reads the heading and text from children named lblCaption and mmText, so it fits only dialogs
// built with those children, such as the prompts and error boxes these tests close.
ShownMessage messageOf(QDialog* box)
{
    return {box->windowTitle(), box->findChild<QLabel*>(QStringLiteral("lblCaption"))->text(),
            box->findChild<QTextBrowser*>(QStringLiteral("mmText"))->toPlainText()};
}

} // namespace

// The script side of the SQL window: script files, the save prompt, the encoding menu, the
// editor's own keys and its search, driven in windows that the main window opened.
class TestSQLWindowScript : public QObject
{
    Q_OBJECT

private:
    // Gives scratch paths for the database and for every script file the tests write.
    TestEnvironment m_files;
    // Path of the database that every window opened by openWindow connects to; set once in
    // initTestCase.
    QString m_database;
    std::unique_ptr<TdmCommon> m_common;
    // Recreated in init and closed in cleanup, so each test works on its own main window.
    std::unique_ptr<TfrmMain> m_main;
    // The answers the file dialogs give, in turn; nothing stands for Cancel.
    std::deque<std::optional<QString>> m_answers;
    // Kind of every file dialog the chooser was asked for, in order, including those answered with
    // Cancel; tests compare it to tell whether a command reached its dialog.
    QList<ScriptFileDialog> m_dialogsShown;

    // Opens an SQL window on m_database and returns the main window's active one, or null if
    // opening failed. Its chooser serves m_answers front first. When the queue is empty it answers
    // nothing, which acts as Cancel. An answer no dialog asks for stays queued until the next
    // init.
    TfrmSQL* openWindow()
    {
        TSQLConnectionProperties properties;
        properties.DatabaseFile = m_database;
        if (!m_main->OpenSQLWindow(properties))
            return nullptr;
        TfrmSQL* window = m_main->ActiveSQLWindow();
        window->findChild<TScriptFileCommands*>()->setFileChooser([this](ScriptFileDialog kind, QWidget*) {
            m_dialogsShown.append(kind);
            std::optional<QString> answer;
            if (!m_answers.empty()) {
                answer = m_answers.front();
                m_answers.pop_front();
            }
            return answer;
        });
        // Makes the main window active and the editor focused, so key presses such as Ctrl+S, F3
        // or Alt+D sent to the editor reach the window's shortcuts and menus.
        QApplication::setActiveWindow(m_main.get());
        editor(window)->setFocus();
        return window;
    }

    QString scriptPath(const QString& name) const { return m_files.scratchPath(name); }

    // The helpers below find widgets and actions by objectName, so they depend on the names the
    // forms give them.
    static QsciScintilla* editor(TfrmSQL* window) { return window->findChild<QsciScintilla*>(QStringLiteral("mmSQLEx")); }
    static QAction* action(QObject* owner, const char* name) { return owner->findChild<QAction*>(QString::fromLatin1(name)); }
    static QString status(TfrmSQL* window, StatusPanel panel)
    {
        return window->findChild<TSQLStatusBar*>(QStringLiteral("sbMain"))->panelText(panel);
    }
    static QWidget* currentPage(TfrmSQL* window)
    {
        return window->findChild<QTabWidget*>(QStringLiteral("pgcSQL"))->currentWidget();
    }
    // The save action's enabled state stands for the modified flag: it is enabled by any edit and
    // disabled after a save, a load or New, as the tests below check.
    static bool hasUnsavedChanges(TfrmSQL* window) { return action(window, "actSaveFile")->isEnabled(); }

    // Clicks status panel 4 and chooses an item of the encoding menu that opens.
    static void chooseEncoding(TfrmSQL* window, const char* item)
    {
        auto* statusBar = window->findChild<TSQLStatusBar*>(QStringLiteral("sbMain"));
        auto* panel = statusBar->findChild<QLabel*>(QStringLiteral("sbMainPanel4"));
        // Handles pending events first so the panel's geometry is current before its centre is
        // clicked.
        QCoreApplication::processEvents();
        // The click goes to the status bar at the panel's centre. The menu is checked right after
        // without waiting, so it has to be shown by the click itself.
        QTest::mouseClick(statusBar, Qt::LeftButton, {}, panel->geometry().center());
        auto* menu = window->findChild<QMenu*>(QStringLiteral("popupEncoding"));
        QVERIFY(menu->isVisible());
        action(menu, item)->trigger();
        // Hides the menu after its action so it does not stay open into the next step.
        menu->hide();
    }

    // Closes the window's tab; a save prompt that opens is answered by the button of that
    // objectName: "btnOK" (Yes), "btnNo" or "btnCancel".
    int closeAnswering(const char* button, ShownMessage* shown = nullptr)
    {
        int prompts = 0;
        ModalCloser closer([&](QDialog* box) {
            ++prompts;
            if (shown)
                *shown = messageOf(box);
            ModalCloser::clicking(button)(box);
        });
        // Always closes tab 0, so with several windows open it is the first that closes.
        m_main->CloseTab(0);
        return prompts;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The common module outlives every test's main window and is reset only in
        // cleanupTestCase.
        m_common = std::make_unique<TdmCommon>();
        m_database = m_files.scratchPath(QStringLiteral("script.sdf"));
        // Created once for the whole class; every window of every test connects to this same file.
        dal::TMSCompactConnection::createDatabase(m_database, {});
    }

    void init()
    {
        m_main = MainWindows::open();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        // Clears answers left over from the previous test, such as a queued path that no dialog
        // took.
        m_answers.clear();
        m_dialogsShown.clear();
    }

    void cleanup()
    {
        MainWindows::close(m_main, *m_common);
    }

    void cleanupTestCase() { m_common.reset(); }

    void saveAndOpenRoundTrip_data()
    {
        QTest::addColumn<bool>("ascii");
        QTest::addColumn<QString>("script");
        // The Unicode row holds non-ASCII characters and both CRLF and LF line ends, which the
        // round trip has to keep unchanged.
        QTest::newRow("Unicode") << false << QStringLiteral("SELECT N'Grüße ☃'\r\nFROM t;\n");
        QTest::newRow("Ascii") << true << QStringLiteral("SELECT 'plain'\nFROM t;\n");
    }

    void saveAndOpenRoundTrip()
    {
        QFETCH(bool, ascii);
        QFETCH(QString, script);
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        const QString fileName = scriptPath(QStringLiteral("round.sql"));
        editor(window)->setText(script);
        // setText counts as a change, so Ctrl+S below has something to save.
        QVERIFY(hasUnsavedChanges(window));
        if (ascii) {
            // In the Ascii row the encoding is switched before the first save; after the switch
            // only the other choice is enabled in the menu.
            chooseEncoding(window, "UseASCIIcharacterset1");
            QCOMPARE(status(window, StatusPanel::Encoding), QStringLiteral("Ascii"));
            QVERIFY(action(window, "UseUnicodecharacterset1")->isEnabled());
            QVERIFY(!action(window, "UseASCIIcharacterset1")->isEnabled());
        }

        // One answer, for the Save dialog that Ctrl+S opens on an unnamed script.
        m_answers = {fileName};
        QTest::keyClick(editor(window), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(m_dialogsShown, QList<ScriptFileDialog>{ScriptFileDialog::Save});
        // Ascii saves go through platform::toAnsi with no mark; Unicode saves are UTF-16 with the
        // mark.
        QCOMPARE(fileBytes(fileName), ascii ? platform::toAnsi(script) : utf16LeWithMark(script));
        QCOMPARE(window->ScriptFileName(), fileName);
        QVERIFY(status(window, StatusPanel::FileName).endsWith(QStringLiteral("round.sql")));
        QVERIFY(!hasUnsavedChanges(window));

        // New clears text and name and returns the encoding to Unicode, with no prompt because the
        // script was just saved.
        action(window, "actNewFile")->trigger();
        QCOMPARE(editor(window)->text(), QString());
        QCOMPARE(status(window, StatusPanel::FileName), QStringLiteral("(unnamed)"));
        QCOMPARE(status(window, StatusPanel::Encoding), QStringLiteral("Unicode"));
        QVERIFY(!hasUnsavedChanges(window));

        m_answers = {fileName};
        // Switches to page 1 first, so the check below shows that loading brings back the editor
        // page.
        window->findChild<QTabWidget*>(QStringLiteral("pgcSQL"))->setCurrentIndex(1);
        action(window, "actLoadFile")->trigger();
        // The loaded text equals the script exactly, so line ends and non-ASCII characters survive
        // the round trip.
        QCOMPARE(editor(window)->text(), script);
        QCOMPARE(window->ScriptFileName(), fileName);
        QCOMPARE(status(window, StatusPanel::Encoding), ascii ? QStringLiteral("Ascii") : QStringLiteral("Unicode"));
        // After loading an Ascii file, ASCII is the current choice and its menu item is disabled.
        QCOMPARE(action(window, "UseASCIIcharacterset1")->isEnabled(), !ascii);
        QCOMPARE(currentPage(window)->objectName(), QStringLiteral("tabSQLEditor"));
        QVERIFY(!hasUnsavedChanges(window));

        editor(window)->append(QStringLiteral("-- more"));
        QVERIFY(hasUnsavedChanges(window));
        // The script now has a name, so this save writes straight to it; the two dialogs counted
        // are the first Save and the Open.
        QTest::keyClick(editor(window), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(m_dialogsShown.size(), 2);
        QCOMPARE(fileBytes(fileName),
                 ascii ? platform::toAnsi(script + QStringLiteral("-- more"))
                       : utf16LeWithMark(script + QStringLiteral("-- more")));
        // Nothing is unsaved after the last save, so closing asks nothing.
        QCOMPARE(closeAnswering("btnNo"), 0);
    }

    // The mark stays, and so does a U+FEFF that starts the text after it.
    void aUtf8ScriptIsSavedWithItsMark()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        const QString fileName = scriptPath(QStringLiteral("marked.sql"));
        // Two marks: the first is read as the file's mark and the second as a U+FEFF that starts
        // the text.
        writeFile(fileName, QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFSELECT 1"));
        // Each cycle loads, appends " -- x" and saves, so cycle 1 loads the text cycle 0 saved,
        // with one " -- x", and leaves two in the file. Only the two loads show a dialog; saves to
        // the named file show none.
        for (int cycle = 0; cycle < 2; ++cycle) {
            m_answers = {fileName};
            action(window, "actLoadFile")->trigger();
            QCOMPARE(ScriptEditorCommands::wholeText(*editor(window)),
                     QChar(0xFEFF) + QStringLiteral("SELECT 1") + QStringLiteral(" -- x").repeated(cycle));
            QCOMPARE(status(window, StatusPanel::Encoding), QStringLiteral("UTF-8"));
            editor(window)->append(QStringLiteral(" -- x"));
            QTest::keyClick(editor(window), Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(fileBytes(fileName), QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFSELECT 1") + QByteArray(" -- x").repeated(cycle + 1));
        }
        QCOMPARE(m_dialogsShown.size(), 2);
    }

    // Bytes that are no valid UTF-8 are read as Windows-1252, saved back as they were, and
    // can be read again in another character set from the encoding panel by keyboard.
    void an8BitScriptKeepsItsBytes()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        const QString fileName = scriptPath(QStringLiteral("latin.sql"));
        // Bytes EF, E9 and A4 do not form valid UTF-8 here, so the loader falls back to
        // Windows-1252 and shows ï, é and ¤.
        const QByteArray bytes("SELECT 'na\xEFve caf\xE9' -- \xA4");
        writeFile(fileName, bytes);
        m_answers = {fileName};
        action(window, "actLoadFile")->trigger();
        QCOMPARE(editor(window)->text(), QString::fromUtf8("SELECT 'naïve café' -- ¤"));
        QCOMPARE(status(window, StatusPanel::Encoding), QStringLiteral("Windows-1252"));
        QVERIFY(!hasUnsavedChanges(window));

        auto* panel = window->findChild<TSQLStatusBar*>(QStringLiteral("sbMain"))->findChild<QLabel*>(QStringLiteral("sbMainPanel4"));
        // With focus on the encoding panel, Space opens its menu by keyboard; R then opens the
        // reopen submenu, whose active item starts at the current character set.
        panel->setFocus();
        QTest::keyClick(panel, Qt::Key_Space);
        auto* menu = window->findChild<QMenu*>(QStringLiteral("popupEncoding"));
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_R);
        auto* reopen = window->findChild<QMenu*>(QStringLiteral("miReopenWithCharacterSet"));
        QTRY_VERIFY(reopen->isVisible());
        QCOMPARE(reopen->activeAction()->text(), QStringLiteral("Windows-1252"));
        // Four Down presses move from Windows-1252 to the ISO-8859-15 item in this submenu's
        // order.
        for (int step = 0; step < 4; ++step)
            QTest::keyClick(reopen, Qt::Key_Down);
        QCOMPARE(reopen->activeAction()->objectName(), QStringLiteral("miReopenISO885915"));
        QTest::keyClick(reopen, Qt::Key_Return);
        QTRY_VERIFY(!menu->isVisible());
        // Reopening reads the same bytes again: A4 now shows as €, the rest is unchanged, and the
        // script still counts as unchanged.
        QCOMPARE(editor(window)->text(), QString::fromUtf8("SELECT 'naïve café' -- €"));
        QCOMPARE(status(window, StatusPanel::Encoding), QStringLiteral("ISO-8859-15"));
        QVERIFY(!hasUnsavedChanges(window));

        editor(window)->append(QStringLiteral("!"));
        QTest::keyClick(editor(window), Qt::Key_S, Qt::ControlModifier);
        // The save writes ISO-8859-15, so the original bytes come back followed by "!".
        QCOMPARE(fileBytes(fileName), bytes + '!');

        // A character the file's character set cannot hold is not written as "?".
        editor(window)->append(QString::fromUtf8("→"));
        ShownMessage failed;
        {
            // The braces limit this closer to the one failing save.
            ModalCloser error([&failed](QDialog* box) { failed = messageOf(box); });
            QTest::keyClick(editor(window), Qt::Key_S, Qt::ControlModifier);
        }
        QCOMPARE(failed.heading, QStringLiteral("Failed to save SQL script file."));
        // The message names the character, its code point, its line and the character set.
        QVERIFY2(failed.text.contains(QString::fromUtf8("'→' (U+2192) on line 1 cannot be written in ISO-8859-15")),
                 qPrintable(failed.text));
        // The failed save leaves the file as the previous save wrote it, and the script stays
        // changed.
        QCOMPARE(fileBytes(fileName), bytes + '!');
        QVERIFY(hasUnsavedChanges(window));
        // Reopening and saving used no file dialog; only the first load did.
        QCOMPARE(m_dialogsShown, QList<ScriptFileDialog>{ScriptFileDialog::Open});
    }

    // No at the save prompt and then no new file: the text is still the unsaved script, and a
    // later close asks again.
    void declinedChangesStayChangedUntilReplaced()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        editor(window)->setText(QStringLiteral("SELECT 'precious'"));
        // No answer, so the Open dialog that follows No at the prompt is cancelled.
        m_answers = {std::nullopt};
        {
            ModalCloser prompt(ModalCloser::clicking("btnNo"), QDialog::Accepted);
            action(window, "actLoadFile")->trigger();
            QVERIFY(prompt.sawDialog());
        }
        // The Open dialog was shown, so No let the command go on, and only cancelling that dialog
        // kept the text.
        QCOMPARE(m_dialogsShown, QList<ScriptFileDialog>{ScriptFileDialog::Open});
        QCOMPARE(editor(window)->text(), QStringLiteral("SELECT 'precious'"));
        QVERIFY(hasUnsavedChanges(window));
        // The changes were never saved or discarded, so closing prompts once more.
        QCOMPARE(closeAnswering("btnNo"), 1);
    }

    // Cancel at the save prompt (the button, Esc, or closing the box) abandons the command:
    // New, Open and Disconnect leave the script, its undo history and the tab as they were.
    void cancelAbandonsTheCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("answer");
        // Nine rows: each of the three commands with each of the three ways of cancelling.
        for (const char* command : {"actNewFile", "actLoadFile", "actDisconnect"}) {
            QTest::addRow("%s, Cancel", command) << command << QStringLiteral("Cancel");
            QTest::addRow("%s, Esc", command) << command << QStringLiteral("Esc");
            QTest::addRow("%s, closing the box", command) << command << QStringLiteral("close");
        }
    }

    void cancelAbandonsTheCommand()
    {
        QFETCH(QString, command);
        QFETCH(QString, answer);
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        // Typing key by key gives the editor undo steps for the undo check below.
        QTest::keyClicks(editor(window), QStringLiteral("SELECT 'precious'"));
        // An answer is queued for a file dialog the command might reach; the empty m_dialogsShown
        // check below shows none opened.
        m_answers = {scriptPath(QStringLiteral("cancelled.sql"))};
        {
            ModalCloser prompt(
                [&answer](QDialog* box) {
                    // Checks the Cancel button's label, then cancels in the way the row names:
                    // clicking it, Esc, or closing the dialog.
                    QCOMPARE(box->findChild<QPushButton*>(QStringLiteral("btnCancel"))->text(), QStringLiteral("Cancel"));
                    if (answer == QLatin1String("Cancel"))
                        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
                    else if (answer == QLatin1String("Esc"))
                        QTest::keyClick(box, Qt::Key_Escape);
                    else
                        box->close();
                },
                QDialog::Accepted);
            // Disconnect is an action of the main window; New and Open are actions of the SQL
            // window.
            QObject* owner = command == QLatin1String("actDisconnect") ? static_cast<QObject*>(m_main.get()) : window;
            action(owner, qPrintable(command))->trigger();
            QVERIFY(prompt.sawDialog());
        }
        // After cancelling there was no file dialog, one tab remains, and the text is the same,
        // still changed and still undoable.
        QCOMPARE(m_dialogsShown, QList<ScriptFileDialog>{});
        QCOMPARE(m_main->tabCount(), 1);
        QCOMPARE(editor(window)->text(), QStringLiteral("SELECT 'precious'"));
        QVERIFY(hasUnsavedChanges(window));
        QVERIFY(editor(window)->isUndoAvailable());
        // The script is still changed, so closing prompts once.
        QCOMPARE(closeAnswering("btnNo"), 1);
    }

    // Closing the program asks about every changed script before any window closes; Cancel
    // at the second keeps the program open with both windows and their scripts.
    void cancelAtProgramCloseKeepsEveryWindow()
    {
        TfrmSQL* first = openWindow();
        TfrmSQL* second = openWindow();
        QVERIFY(first && second);
        editor(first)->setText(QStringLiteral("SELECT 'first'"));
        editor(second)->setText(QStringLiteral("SELECT 'second'"));
        int prompts = 0;
        {
            // Empty until the first prompt arrives; creating it there means it handles only the
            // second prompt.
            std::optional<ModalCloser> cancel;
            ModalCloser no([&](QDialog* box) {
                ++prompts;
                cancel.emplace([&prompts](QDialog* next) {
                    ++prompts;
                    QTest::keyClick(next, Qt::Key_Escape);
                });
                // The first prompt is answered No; the next prompt goes to the closer emplaced
                // just above, which presses Esc.
                ModalCloser::clicking("btnNo")(box);
            });
            // close returns false because closing was refused.
            QVERIFY(!m_main->close());
        }
        // One prompt per changed window, and no window closed although the first was answered No.
        QCOMPARE(prompts, 2);
        QVERIFY(m_main->isVisible());
        QCOMPARE(m_main->tabCount(), 2);
        QCOMPARE(m_main->ActiveSQLWindow(), second);
        QCOMPARE(editor(first)->text(), QStringLiteral("SELECT 'first'"));
        QCOMPARE(editor(second)->text(), QStringLiteral("SELECT 'second'"));
        QVERIFY(hasUnsavedChanges(first) && hasUnsavedChanges(second));
    }

    void openFailuresChangeNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // Data functions run before init, so these paths come from m_files directly and the files
        // and folder are made here.
        const QString missing = m_files.scratchPath(QStringLiteral("nowhere.sql"));
        const QString folder = m_files.scratchPath(QStringLiteral("folder.sql"));
        // A folder with a script's name exists on disk yet is reported as a file that does not
        // exist.
        QDir().mkpath(folder);
        // A name of only spaces and a tab counts as empty.
        QTest::newRow("blank") << QStringLiteral(" \t ") << QStringLiteral("File name cannot be empty.");
        QTest::newRow("missing") << missing << QStringLiteral("The file '%1' does not exist.").arg(missing);
        QTest::newRow("folder") << folder << QStringLiteral("The file '%1' does not exist.").arg(folder);
        const QString broken = m_files.scratchPath(QStringLiteral("broken.sql"));
        // Six bytes: the UTF-16 mark, the unit for "x", then a low surrogate with no high
        // surrogate before it, starting at byte offset 4 as the message says.
        writeFile(broken, QByteArray("\xFF\xFEx\0\x00\xDC", 6));
        QTest::newRow("UTF-16 lone surrogate")
            << broken << broken + QStringLiteral("\n\nNot valid UTF-16 text: a surrogate without its pair at byte offset 4.");
    }

    void openFailuresChangeNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        const QString fileName = scriptPath(QStringLiteral("kept.sql"));
        editor(window)->setText(QStringLiteral("SELECT 1"));
        // Save As to kept.sql first gives the window a name and clears its changed state, both of
        // which the failed open has to keep.
        m_answers = {fileName};
        action(window, "actSaveFileAs")->trigger();
        QVERIFY(!hasUnsavedChanges(window));

        ShownMessage shown;
        // This closer lives for the rest of the test and records the open error.
        ModalCloser error([&shown](QDialog* box) { shown = messageOf(box); });
        m_answers = {name};
        action(window, "actLoadFile")->trigger();
        QCOMPARE(shown.heading, QStringLiteral("Failed to open SQL script file."));
        QCOMPARE(shown.text, text);
        // After each failure the text, name, status panel and unchanged state are as before.
        QCOMPARE(editor(window)->text(), QStringLiteral("SELECT 1"));
        QVERIFY(!hasUnsavedChanges(window));
        QCOMPARE(window->ScriptFileName(), fileName);
        QVERIFY(status(window, StatusPanel::FileName).endsWith(QStringLiteral("kept.sql")));
    }

    void failedSavesKeepTextNameAndChanges()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        editor(window)->setText(QStringLiteral("SELECT 1"));

        ShownMessage blank;
        {
            ModalCloser error([&blank](QDialog* box) { blank = messageOf(box); });
            // Two spaces, rejected as an empty name.
            m_answers = {QStringLiteral("  ")};
            action(window, "actSaveFileAs")->trigger();
        }
        QCOMPARE(blank.heading, QStringLiteral("Failed to save SQL script file."));
        QCOMPARE(blank.text, QStringLiteral("File name cannot be empty."));
        // The failed Save As gives the script no name.
        QCOMPARE(window->ScriptFileName(), QString());

        const QString unreachable = scriptPath(QStringLiteral("no-such-folder/x.sql"));
        ShownMessage failed;
        {
            ModalCloser error([&failed](QDialog* box) { failed = messageOf(box); });
            m_answers = {unreachable};
            // Still unnamed, Ctrl+S opens the Save dialog, and the answer lies in a folder that
            // does not exist.
            QTest::keyClick(editor(window), Qt::Key_S, Qt::ControlModifier);
        }
        QCOMPARE(failed.heading, QStringLiteral("Failed to save SQL script file."));
        // Only the start of the message is compared: the file-name line and its line break.
        QVERIFY2(failed.text.startsWith(QStringLiteral("File name - ") + unreachable + u'\n'), qPrintable(failed.text));
        QCOMPARE(editor(window)->text(), QStringLiteral("SELECT 1"));
        QCOMPARE(window->ScriptFileName(), QString());
        QCOMPARE(status(window, StatusPanel::FileName), QStringLiteral("(unnamed)"));
        QVERIFY(hasUnsavedChanges(window));
        // The failed save created no file.
        QVERIFY(!QFile::exists(unreachable));
    }

    void closingAChangedScriptAsksOnceAndYesSaves()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        const QString fileName = scriptPath(QStringLiteral("closing.sql"));
        editor(window)->setText(QStringLiteral("SELECT 42"));
        m_answers = {fileName};
        ShownMessage shown;
        // Yes leads to the Save dialog, which gets fileName; the save lets the tab close.
        QCOMPARE(closeAnswering("btnOK", &shown), 1);
        QCOMPARE(shown.title, QStringLiteral("Save SQL Script"));
        QCOMPARE(shown.heading, QStringLiteral("Changes have been made to the script."));
        QCOMPARE(shown.text, QStringLiteral("Do you want to save the script to disk?"));
        // Nothing chose an encoding, so the script is saved as UTF-16 with the mark.
        QCOMPARE(fileBytes(fileName), utf16LeWithMark(QStringLiteral("SELECT 42")));
        // The main window's tab widget has no tab left.
        QCOMPARE(m_main->findChild<QTabWidget*>(QStringLiteral("pgcMain"))->count(), 0);
    }

    void closingKeepsAWindowWhoseChangesCouldNotBeSaved()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        editor(window)->setText(QStringLiteral("SELECT 'precious'"));
        // The Save dialog that follows Yes is cancelled.
        m_answers = {std::nullopt};
        // Yes followed by a cancelled save keeps the tab, with the script still changed.
        QCOMPARE(closeAnswering("btnOK"), 1);
        auto* tabs = m_main->findChild<QTabWidget*>(QStringLiteral("pgcMain"));
        QCOMPARE(tabs->count(), 1);
        QCOMPARE(editor(window)->text(), QStringLiteral("SELECT 'precious'"));
        QVERIFY(hasUnsavedChanges(window));

        // The second close asks again, and No closes without saving.
        QCOMPARE(closeAnswering("btnNo"), 1);
        QCOMPARE(tabs->count(), 0);
    }

    void anEncodingChangeAloneNeedsNoPrompt()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        // Switching to ASCII and back is not an edit, so no prompt is due.
        chooseEncoding(window, "UseASCIIcharacterset1");
        QVERIFY(!hasUnsavedChanges(window));
        chooseEncoding(window, "UseUnicodecharacterset1");
        QCOMPARE(status(window, StatusPanel::Encoding), QStringLiteral("Unicode"));
        QCOMPARE(closeAnswering("btnNo"), 0);
    }

    void newScriptAfterNoDiscardsTheChanges()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        const QString fileName = scriptPath(QStringLiteral("discard.sql"));
        editor(window)->setText(QStringLiteral("SELECT 1"));
        // ASCII is chosen before saving, so the file holds plain bytes.
        chooseEncoding(window, "UseASCIIcharacterset1");
        m_answers = {fileName};
        // Save on an unnamed script also asks for a name and takes the queued answer.
        action(window, "actSaveFile")->trigger();
        editor(window)->append(QStringLiteral(" + 1"));

        ShownMessage shown;
        {
            ModalCloser prompt([&shown](QDialog* box) {
                shown = messageOf(box);
                ModalCloser::clicking("btnNo")(box);
            });
            action(window, "actNewFile")->trigger();
        }
        // The prompt for New is worded differently from the close prompt.
        QCOMPARE(shown.text, QStringLiteral("The SQL script has been changed since it was last saved to disk.  "
                                            "Do you want to save the changes?"));
        QCOMPARE(editor(window)->text(), QString());
        QCOMPARE(status(window, StatusPanel::FileName), QStringLiteral("(unnamed)"));
        // New discards the changes and the ASCII choice.
        QCOMPARE(status(window, StatusPanel::Encoding), QStringLiteral("Unicode"));
        QVERIFY(!hasUnsavedChanges(window));
        // The file still holds the bytes of the first save, without " + 1".
        QCOMPARE(fileBytes(fileName), QByteArray("SELECT 1"));
    }

    // Yes in the prompt and then no save: the script stays, whatever the command.
    void unsavedChangesSurviveACancelledSaveAs_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("new") << QStringLiteral("actNewFile");
        QTest::newRow("open") << QStringLiteral("actLoadFile");
    }

    void unsavedChangesSurviveACancelledSaveAs()
    {
        QFETCH(QString, command);
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        editor(window)->setText(QStringLiteral("SELECT 'precious'"));
        // The first answer cancels the Save dialog that follows Yes; the second would serve a
        // later Open dialog, and the m_dialogsShown check shows it is never asked for.
        m_answers = {std::nullopt, scriptPath(QStringLiteral("other.sql"))};
        {
            // No callback; QDialog::Accepted is passed as the prompt's result, which the comment
            // above takes for Yes.
            ModalCloser prompt({}, QDialog::Accepted);
            action(window, qPrintable(command))->trigger();
            QVERIFY(prompt.sawDialog());
        }
        QCOMPARE(m_dialogsShown, QList<ScriptFileDialog>{ScriptFileDialog::Save});
        QCOMPARE(editor(window)->text(), QStringLiteral("SELECT 'precious'"));
        QVERIFY(hasUnsavedChanges(window));
        QCOMPARE(status(window, StatusPanel::FileName), QStringLiteral("(unnamed)"));
    }

    // Alt with a letter in the editor opens the menu of that access key, and types nothing
    // where no menu has it.
    void altLettersOpenMenusAndNeverType()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        QTest::keyClicks(editor(window), QStringLiteral("SELECT 1"));
        // No menu has Q as access key, so Alt+Q must neither type nor open a menu.
        QTest::keyClick(editor(window), Qt::Key_Q, Qt::AltModifier);
        QCOMPARE(editor(window)->text(), QStringLiteral("SELECT 1"));

        QTest::keyClick(editor(window), Qt::Key_D, Qt::AltModifier);
        QMenu* database = nullptr;
        // Polls because the popup opens through the event loop; it is found as the active popup
        // widget.
        QTRY_VERIFY((database = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QVERIFY(database->actions().contains(action(m_main.get(), "actConnect")));
        QCOMPARE(action(m_main.get(), "actConnect")->text(), QStringLiteral("&Connect..."));
        database->close();
        QCOMPARE(editor(window)->text(), QStringLiteral("SELECT 1"));
        // Typed text is a change, so closing prompts once.
        QCOMPARE(closeAnswering("btnNo"), 1);
    }

    // The errors of the last run name lines of the script they ran on: another file takes them away.
    void openingAnotherFileClearsTheErrors()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        const QString fileName = scriptPath(QStringLiteral("after-errors.sql"));
        writeFile(fileName, "SELECT 2");
        editor(window)->setText(QStringLiteral("SELECT * FROM NoSuchTable"));
        // F5 runs the script against the database; NoSuchTable makes the run fail and fill the
        // errors pane.
        QTest::keyClick(editor(window), Qt::Key_F5);
        // Waits up to 20000 ms for the run to end before reading the errors.
        QVERIFY(QTest::qWaitFor([window] { return !window->isRunning(); }, 20000));
        auto* errors = window->findChild<QPlainTextEdit*>(QStringLiteral("mmErrors"));
        auto* errorsPanel = window->findChild<QWidget*>(QStringLiteral("pnlErrors"));
        QVERIFY(errors->toPlainText().contains(QStringLiteral("NoSuchTable")));
        QVERIFY(!errorsPanel->isHidden());

        m_answers = {fileName};
        {
            // No at the prompt discards the changed script so the load goes on.
            ModalCloser prompt(ModalCloser::clicking("btnNo"));
            action(window, "actLoadFile")->trigger();
            QVERIFY(prompt.sawDialog());
        }
        QCOMPARE(editor(window)->text(), QStringLiteral("SELECT 2"));
        // The loaded file clears the errors text and hides the panel.
        QCOMPARE(errors->toPlainText(), QString());
        QVERIFY(errorsPanel->isHidden());
    }

    // A short script opened after a long one was scrolled right and down shows its text.
    void anOpenedScriptShowsFromItsFirstLineAndColumn()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        const QString longName = scriptPath(QStringLiteral("long.sql"));
        const QString shortName = scriptPath(QStringLiteral("short.sql"));
        writeFile(longName, QByteArray("SELECT 1\n").repeated(200) + "SELECT '" + QByteArray(3000, 'x') + "'");
        writeFile(shortName, "SELECT 2");
        QsciScintilla* script = editor(window);
        // One answer for each load; no prompt comes between them because moving the caret and
        // scrolling are not edits.
        m_answers = {longName, shortName};
        action(window, "actLoadFile")->trigger();
        script->setCursorPosition(200, 3000);
        script->ensureCursorVisible();
        QVERIFY(script->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET) > 0);
        QVERIFY(script->firstVisibleLine() > 0);

        action(window, "actLoadFile")->trigger();
        QCOMPARE(script->text(), QStringLiteral("SELECT 2"));
        // The second load resets both to the top-left.
        QCOMPARE(script->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0);
        QCOMPARE(script->firstVisibleLine(), 0);
    }

    void ctrlSWithoutChangesDoesNothing()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        // The script is unchanged, so Ctrl+S neither saves nor asks for a name.
        QTest::keyClick(editor(window), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(m_dialogsShown.isEmpty());
        QCOMPARE(editor(window)->text(), QString());
    }

    void tabAndShiftTabIndentABottomUpSelection()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        QsciScintilla* script = editor(window);
        script->setText(QStringLiteral("SELECT a\nFROM t\nWHERE b = 1\n-- end"));
        script->setSelection(2, 3, 0, 2);
        // Here "LECT a\nFROM t\nWHE".
        const QString selected = script->selectedText();

        QTest::keyClick(script, Qt::Key_Tab);
        QCOMPARE(script->text(), QStringLiteral("\tSELECT a\n\tFROM t\n\tWHERE b = 1\n-- end"));
        // The selection takes in the inserted tabs: "LECT a\n\tFROM t\n\tWHE".
        QCOMPARE(script->selectedText(), QString(selected).replace(u'\n', QStringLiteral("\n\t")));
        int caretLine = 0;
        int caretIndex = 0;
        script->getCursorPosition(&caretLine, &caretIndex);
        QCOMPARE(caretLine, 0);
        // The caret stays at the top, its index moved from 2 to 3 by the tab before it.
        QCOMPARE(caretIndex, 3);
        // Focus stays in the editor; Tab did not move it to another widget.
        QTRY_COMPARE(QApplication::focusWidget(), script);

        // Shift+Tab removes the tabs and restores the original selection.
        QTest::keyClick(script, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(script->text(), QStringLiteral("SELECT a\nFROM t\nWHERE b = 1\n-- end"));
        QCOMPARE(script->selectedText(), selected);
        // Indent and unindent count as changes even though the text is back as it started.
        QVERIFY(hasUnsavedChanges(window));
    }

    void shiftTabLeavesBlankIndentedLinesAlone()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        QsciScintilla* script = editor(window);
        // The indentation is spaces only.
        script->setText(QStringLiteral("  SELECT a\n    FROM t"));
        script->setSelection(0, 0, 1, 6);
        QTest::keyClick(script, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(script->text(), QStringLiteral("  SELECT a\n    FROM t"));
        // The selection from (0, 0) to (1, 6) keeps the same text.
        QCOMPARE(script->selectedText(), QStringLiteral("  SELECT a\n    FR"));
        QTRY_COMPARE(QApplication::focusWidget(), script);
    }

    void ctrlTabSwitchesPagesBothWays()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        // Ctrl+Shift+Tab goes from the editor page to the object browser page.
        QTest::keyClick(editor(window), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(currentPage(window)->objectName(), QStringLiteral("tabObjectBrowser"));
        window->findChild<QTabWidget*>(QStringLiteral("pgcSQL"))->setCurrentIndex(0);
        editor(window)->setFocus();
        // Ctrl+Tab from page 0 goes to the results page; neither key types into the script.
        QTest::keyClick(editor(window), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(currentPage(window)->objectName(), QStringLiteral("tabResults"));
        QCOMPARE(editor(window)->text(), QString());
    }

    void ctrlFAndF3SearchTheScriptWithWrapAround()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        QsciScintilla* script = editor(window);
        script->setText(QStringLiteral("SELECT a FROM t\nSELECT b FROM u"));
        script->setCursorPosition(1, 10);

        QString proposed;
        bool columnOptionEnabled = true;
        bool linesOptionEnabled = true;
        ModalCloser findDialog([&](QDialog* dialog) {
            auto* text = dialog->findChild<QComboBox*>(QStringLiteral("cbText"));
            // The dialog proposes the word at the caret, read before the text is replaced.
            proposed = text->currentText();
            // The column and matching-lines options are read to check that they are disabled when
            // searching the script.
            columnOptionEnabled = dialog->findChild<QCheckBox*>(QStringLiteral("cbSelectedColumn"))->isEnabled();
            linesOptionEnabled = dialog->findChild<QCheckBox*>(QStringLiteral("cbFilterMatchingLines"))->isEnabled();
            // Searches for lowercase "from"; F3 below selects "FROM", so case is ignored.
            text->setEditText(QStringLiteral("from"));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnFind")), Qt::LeftButton);
        });
        QTest::keyClick(script, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(findDialog.sawDialog());
        QCOMPARE(proposed, QStringLiteral("FROM"));
        QVERIFY(!columnOptionEnabled);
        QVERIFY(!linesOptionEnabled);
        // From the caret on, past the last FROM: nothing found, nothing changed.
        QVERIFY(!script->hasSelectedText());

        const auto selectionStart = [script] {
            int fromLine = 0, fromIndex = 0, toLine = 0, toIndex = 0;
            script->getSelection(&fromLine, &fromIndex, &toLine, &toIndex);
            return QPoint(fromIndex, fromLine);
        };
        // The offscreen platform activates no window when the modal dialog closes.
        QApplication::setActiveWindow(m_main.get());
        QTRY_COMPARE(QApplication::focusWidget(), script);
        QTest::keyClick(script, Qt::Key_F3);
        QCOMPARE(script->selectedText(), QStringLiteral("FROM"));
        QCOMPARE(selectionStart(), QPoint(9, 0));
        QTest::keyClick(script, Qt::Key_F3);
        QCOMPARE(selectionStart(), QPoint(9, 1));
        QTest::keyClick(script, Qt::Key_F3);
        QCOMPARE(selectionStart(), QPoint(9, 0));
        // Searching never changed the text.
        QCOMPARE(script->text(), QStringLiteral("SELECT a FROM t\nSELECT b FROM u"));
    }

    void theEditorSeparatesWordsAsTheScriptEditorDoes()
    {
        TfrmSQL* window = openWindow();
        QVERIFY(window);
        QByteArray characters(512, '\0');
        // SCI_GETWORDCHARS fills the 512-byte buffer and returns the count, which the next line
        // cuts it to.
        const long length = editor(window)->SendScintilla(QsciScintillaBase::SCI_GETWORDCHARS, 0UL, characters.data());
        characters.truncate(length);
        QByteArray expected = ScriptWordSeparators::wordCharacters();
        // Both are sorted before comparing, since only which characters count matters, not their
        // order.
        std::sort(characters.begin(), characters.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(characters, expected);
    }
};

TESSALY_TEST_MAIN(TestSQLWindowScript)
#include "tst_sqlwindowscript.moc"
