/*
 * Tests the dialog that connects to a database file. It checks the layout and spin box ranges, the
 * tab order, and how the connection history in the settings fills the file-name combo and the
 * option controls. init gives each test a fresh settings folder and TdmCommon, and the test then
 * sets the history and shows a new dialog. Tests act through keys, mouse clicks, a replaced file
 * chooser and ModalCloser, which catches message boxes. cleanup destroys the dialog, then the
 * common module, then the folder.
 */
#include "ModalCloser.h"
#include "TestEnvironment.h"
#include "UrlCatcher.h"

#include "connection/TfrmConnectCompact.h"
#include "core/SettingsKeys.h"
#include "core/TdmCommon.h"
#include "sqlite/TMSCompactConnection.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTextBrowser>
#include <QWhatsThis>

namespace {

// Each entry is name, time-out, maximum size, lock escalation and version code (35 or 30), each
// followed by '*', and '|' ends the entry. The first entry opens with 5/256/300 on 3.5.
const QString shopHistory = QStringLiteral("/data/Shop.sdf*5*256*300*35*|/data/other.sdf*1*16*50*30*|");

// What the options controls show: the three numbers and whether "3.5" is checked.
struct Shown
{
    int timeout;
    int size;
    int escalation;
    bool version35;
    // The defaulted == compares all four fields, as QCOMPARE needs.
    bool operator==(const Shown&) const = default;
};

// QCOMPARE prints a Shown through this overload when values differ, and frees the qstrdup buffer
// itself. {5, 256, 300, true} gives "5/256/300 3.5".
char* toString(const Shown& shown)
{
    return qstrdup(QStringLiteral("%1/%2/%3 %4")
                       .arg(shown.timeout)
                       .arg(shown.size)
                       .arg(shown.escalation)
                       .arg(shown.version35 ? "3.5" : "3.0")
                       .toLatin1()
                       .constData());
}

} // namespace

// Lets Shown be a column type in the data-driven tests.
Q_DECLARE_METATYPE(Shown)

// Receives the pages the help router hands to the desktop.
class TestConnectCompact : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;
    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<TdmCommon> m_common;
    std::unique_ptr<TfrmConnectCompact> m_dialog;

    template <typename Control>
    Control* control(const char* name)
    {
        // Looks a child up by object name. A wrong name returns null, which the tests then
        // dereference.
        return m_dialog->findChild<Control*>(QLatin1String(name));
    }
    QComboBox* fileName() { return control<QComboBox>("edtFileName"); }

    void setHistory(const QString& value)
    {
        // The history is written through the settings key and read back with ReadSetting as the
        // raw string, so tests compare the exact stored text.
        m_common->settings().write(SettingsKeys::ConnectionList, value);
    }
    QString history() const { return m_common->ReadSetting(QStringLiteral("ConnectionList")); }

    void showDialog(const QString& initialFileName = {})
    {
        // A new dialog on each call. The initial file name is set before show because it is
        // applied when the dialog is shown.
        m_dialog = std::make_unique<TfrmConnectCompact>();
        m_dialog->setInitialFileName(initialFileName);
        m_dialog->show();
        // Waiting for activation makes the later key clicks and focus checks reach this window.
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    }

    Shown shown()
    {
        return {control<QSpinBox>("edtExecTimeout")->value(), control<QSpinBox>("edtMaxDBSize")->value(),
                control<QSpinBox>("edtLockCount")->value(), control<QRadioButton>("rbCompact35")->isChecked()};
    }

    void typeFileName(const QString& text)
    {
        QLineEdit* editor = fileName()->lineEdit();
        editor->setFocus();
        // Selecting all and typing replaces the text as a user would, so the dialog sees edits
        // rather than a programmatic change.
        editor->selectAll();
        QTest::keyClicks(editor, text);
    }

    QString newDatabase(const QString& name, const QString& password = {})
    {
        // Each database gets its own numbered folder, so tests can reuse a file name such as
        // Shop.sdf. m_databases keeps counting across tests.
        const QString folder = m_files.scratchPath(QStringLiteral("db-") + QString::number(++m_databases));
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(name);
        dal::TMSCompactConnection::createDatabase(path, password);
        return path;
    }
    int m_databases = 0;

private Q_SLOTS:
    void init()
    {
        // A fresh settings folder per test keeps one test's history from reaching the next.
        m_config = std::make_unique<QTemporaryDir>();
        m_common = std::make_unique<TdmCommon>(m_config->path());
    }

    void cleanup()
    {
        // Destroys in reverse order of creation.
        m_dialog.reset();
        m_common.reset();
        m_config.reset();
    }

    void designedControls()
    {
        showDialog();
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Connect to SQL Server Compact Database"));
        QCOMPARE(m_dialog->property("helpContext").toInt(), 31100);
        QVERIFY(m_dialog->width() >= 503 && m_dialog->height() >= 277);
        QVERIFY(fileName()->isEditable());
        QVERIFY(fileName()->width() >= 337);
        QCOMPARE(control<QLineEdit>("edtPassword")->echoMode(), QLineEdit::Password);
        QCOMPARE(control<QPushButton>("btnBrowse")->text(), QStringLiteral("..."));
        QCOMPARE(control<QPushButton>("btnOK")->text(), QStringLiteral("Connect"));
        QVERIFY(control<QPushButton>("btnOK")->isDefault());
        QCOMPARE(control<QPushButton>("btnCancel")->text(), QStringLiteral("Cancel"));
        QCOMPARE(control<QRadioButton>("rbCompact31")->text(), QStringLiteral("3.0"));
        QCOMPARE(control<QRadioButton>("rbCompact35")->text(), QStringLiteral("3.5"));

        const std::tuple<const char*, int, int> ranges[] = {
            {"edtExecTimeout", 0, 100}, {"edtMaxDBSize", 16, 4096}, {"edtLockCount", 50, 1000}};
        for (const auto& [name, minimum, maximum] : ranges) {
            QCOMPARE(control<QSpinBox>(name)->minimum(), minimum);
            QCOMPARE(control<QSpinBox>(name)->maximum(), maximum);
        }

        // The '&' marks the mnemonic. "&Version" must be the buddy of the 3.0 button.
        const std::pair<QString, const char*> labels[] = {{"&Database file", "edtFileName"},
                                                          {"&Password", "edtPassword"},
                                                          {"&Version", "rbCompact31"},
                                                          {"&Execution time-out", "edtExecTimeout"},
                                                          {"&Maximum database size", "edtMaxDBSize"},
                                                          {"Default &lock escalation", "edtLockCount"}};
        const QList<QLabel*> all = m_dialog->findChildren<QLabel*>();
        for (const auto& [text, buddy] : labels) {
            const auto found = std::find_if(all.begin(), all.end(), [&](QLabel* label) { return label->text() == text; });
            QVERIFY2(found != all.end(), qPrintable(text));
            QCOMPARE((*found)->buddy()->objectName(), QLatin1String(buddy));
        }
        // The two trailing spaces of "Options  " are part of the compared text.
        for (const QString text : {"Options  ", "seconds", "MB", "locks"}) {
            QVERIFY2(std::any_of(all.begin(), all.end(), [&](QLabel* label) { return label->text() == text; }),
                     qPrintable(text));
        }
    }

    // The two version buttons are one stop of the tab order; the arrow keys move between them.
    void typedNumbersAreCutToTheirRange_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expected");
        // Typed values past the range are cut when focus leaves: "500" becomes 100 and "5" becomes
        // 16.
        QTest::newRow("time-out above") << "edtExecTimeout" << "500" << 100;
        QTest::newRow("size below") << "edtMaxDBSize" << "5" << 16;
        QTest::newRow("locks above") << "edtLockCount" << "5000" << 1000;
    }

    void typedNumbersAreCutToTheirRange()
    {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(int, expected);
        showDialog();
        // The name is converted to Latin-1 because control takes a const char*.
        auto* spin = control<QSpinBox>(edit.toLatin1().constData());
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, typed);
        // Tab moves the focus away, which commits the typed text.
        QTest::keyClick(spin, Qt::Key_Tab);
        QCOMPARE(spin->value(), expected);
    }

    void keyboardOrderFollowsTheForm()
    {
        showDialog();
        // "rbCompact3*" matches whichever version button holds the stop. The list ends with the
        // first control again to show the order wraps around.
        const QStringList order = {"edtFileName",  "btnBrowse", "edtPassword", "rbCompact3*", "edtExecTimeout",
                                   "edtMaxDBSize", "edtLockCount", "btnOK",    "btnCancel",   "edtFileName"};
        fileName()->setFocus();
        for (const QString& name : order) {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused);
            // The combo's editor takes the focus for the combo.
            const QString focusedName =
                focused == fileName()->lineEdit() ? fileName()->objectName() : focused->objectName();
            QVERIFY2(QRegularExpression(QRegularExpression::wildcardToRegularExpression(name)).match(focusedName).hasMatch(),
                     qPrintable(focusedName + QStringLiteral(" instead of ") + name));
            // The key goes to the focused widget, so the tab order is what moves the focus.
            QTest::keyClick(focused, Qt::Key_Tab);
        }
    }

    void arrowKeysSwitchTheVersion()
    {
        showDialog();
        QRadioButton* version30 = control<QRadioButton>("rbCompact31");
        version30->setFocus();
        QTest::keyClick(version30, Qt::Key_Right);
        QVERIFY(control<QRadioButton>("rbCompact35")->isChecked());
        QVERIFY(!version30->isChecked());
    }

    void emptyHistory()
    {
        showDialog();
        QCOMPARE(fileName()->count(), 0);
        QCOMPARE(fileName()->currentText(), QString());
        QVERIFY(control<QRadioButton>("rbCompact31")->isChecked());
        // Without history the defaults are 100/128/100 on version 3.0.
        QCOMPARE(shown(), (Shown{100, 128, 100, false}));
    }

    void firstEntryIsAppliedOnShowing()
    {
        setHistory(shopHistory);
        showDialog();
        QCOMPARE(fileName()->count(), 2);
        QCOMPARE(fileName()->itemText(1), QStringLiteral("/data/other.sdf"));
        QCOMPARE(fileName()->currentIndex(), 0);
        QCOMPARE(fileName()->currentText(), QStringLiteral("/data/Shop.sdf"));
        QCOMPARE(shown(), (Shown{5, 256, 300, true}));
    }

    void typingANameResetsTheNumbersAndKeepsTheVersion()
    {
        setHistory(shopHistory);
        showDialog();
        QVERIFY(control<QRadioButton>("rbCompact35")->isChecked());
        typeFileName(QStringLiteral("/data/new.sdf"));
        // The typed name matches no item, so the index is -1. The numbers return to their defaults
        // while version 3.5 stays.
        QCOMPARE(fileName()->currentIndex(), -1);
        QCOMPARE(fileName()->currentText(), QStringLiteral("/data/new.sdf"));
        QCOMPARE(shown(), (Shown{100, 128, 100, true}));

        // Choosing an item again with the keyboard applies its options.
        QTest::keyClick(fileName(), Qt::Key_Down);
        QCOMPARE(fileName()->currentIndex(), 0);
        QCOMPARE(shown(), (Shown{5, 256, 300, true}));
        QTest::keyClick(fileName(), Qt::Key_Down);
        QCOMPARE(fileName()->currentText(), QStringLiteral("/data/other.sdf"));
        QCOMPARE(shown(), (Shown{1, 16, 50, false}));
    }

    void entryWithoutNameGivesAnEmptyItem()
    {
        // Entries are "/data/a.sdf", one with an empty name, and "no star". Only two items appear,
        // so an entry with no '*' is dropped, and so is the empty text after the last '|'.
        setHistory(QStringLiteral("/data/a.sdf*1*16*50*35*|*7*64*70*30*|no star|"));
        showDialog();
        QCOMPARE(fileName()->count(), 2);
        QCOMPARE(fileName()->itemText(1), QString());
        // Starting from item 0, one Down reaches the nameless item.
        QTest::keyClick(fileName(), Qt::Key_Down);
        QCOMPARE(fileName()->currentIndex(), 1);
        QCOMPARE(fileName()->currentText(), QString());
        QCOMPARE(shown(), (Shown{7, 64, 70, false}));
    }

    void numbersOutsideTheRangesAreHeldToThem()
    {
        // 500 is held to 100, 8 to 16, and 5000 to 1000.
        setHistory(QStringLiteral("/data/a.sdf*500*8*5000*35*|"));
        showDialog();
        QCOMPARE(shown(), (Shown{100, 16, 1000, true}));
    }

    void browse_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Shown>("options");
        // A chosen path matches a history entry whatever its letter case. The combo selects that
        // item but shows the path as chosen.
        QTest::newRow("history file in other letter case")
            << "/DATA/OTHER.SDF" << 1 << "/DATA/OTHER.SDF" << Shown{1, 16, 50, false};
        QTest::newRow("history file as spelled there")
            << "/data/other.sdf" << 1 << "/data/other.sdf" << Shown{1, 16, 50, false};
        // A new file resets the numbers but keeps Shop's version 3.5. An empty choice counts as
        // cancelled and changes nothing.
        QTest::newRow("new file") << "/data/new.sdf" << -1 << "/data/new.sdf" << Shown{100, 128, 100, true};
        QTest::newRow("cancelled") << QString() << 0 << "/data/Shop.sdf" << Shown{5, 256, 300, true};
    }

    void browse()
    {
        QFETCH(QString, chosen);
        QFETCH(int, item);
        QFETCH(QString, text);
        QFETCH(Shown, options);
        setHistory(shopHistory);
        showDialog();
        QStringList presets;
        // Records every preset the chooser is given; the preset must be the current file name.
        m_dialog->setFileChooser([&](QWidget*, const QString& preset) {
            presets << preset;
            return chosen;
        });
        QTest::mouseClick(control<QPushButton>("btnBrowse"), Qt::LeftButton);
        QCOMPARE(presets, QStringList{QStringLiteral("/data/Shop.sdf")});
        QCOMPARE(fileName()->currentIndex(), item);
        QCOMPARE(fileName()->currentText(), text);
        QCOMPARE(shown(), options);
    }

    void initialFileIsOfferedAsIfBrowsedTo_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Shown>("options");
        QTest::newRow("known file") << "/data/OTHER.sdf" << 1 << "/data/OTHER.sdf" << Shown{1, 16, 50, false};
        QTest::newRow("new file") << "/data/new.sdf" << -1 << "/data/new.sdf" << Shown{100, 128, 100, true};
    }

    void initialFileIsOfferedAsIfBrowsedTo()
    {
        QFETCH(QString, initial);
        QFETCH(int, item);
        QFETCH(QString, text);
        QFETCH(Shown, options);
        setHistory(shopHistory);
        showDialog(initial);
        QCOMPARE(fileName()->currentIndex(), item);
        QCOMPARE(fileName()->currentText(), text);
        QCOMPARE(shown(), options);
        // QTRY_COMPARE retries while processing events, since the focus may move to the password
        // only after the dialog has shown.
        QTRY_COMPARE(QApplication::focusWidget(), control<QLineEdit>("edtPassword"));
    }

    void failedConnectKeepsTheDialogOpen()
    {
        setHistory(shopHistory);
        showDialog();
        const QString missing = QDir(m_files.scratchPath(QStringLiteral("none"))).filePath(QStringLiteral("gone.sdf"));
        typeFileName(missing);
        control<QSpinBox>("edtExecTimeout")->setValue(7);
        control<QLineEdit>("edtPassword")->setText(QStringLiteral("pw"));

        QString heading;
        QString text;
        // Reads the caption and text of the error box while it is open.
        ModalCloser closer([&](QDialog* box) {
            heading = box->findChild<QLabel*>(QStringLiteral("lblCaption"))->text();
            text = box->findChild<QTextBrowser*>(QStringLiteral("mmText"))->toPlainText();
        });
        QTest::mouseClick(control<QPushButton>("btnOK"), Qt::LeftButton);

        QVERIFY(closer.sawDialog());
        QCOMPARE(heading, QStringLiteral("Connection failure"));
        // Expected: a first line naming the file, a blank line, then each line of errorList
        // exactly once, then only empty lines.
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0),
                 QStringLiteral("Tessaly failed to connect to the database (%1).  Error messages:").arg(missing));
        QCOMPARE(lines.value(1), QString());
        const QStringList errorLines = m_common->errorList();
        QCOMPARE(errorLines.size(), 1); // the engine's one error, shown once
        QCOMPARE(lines.mid(2, errorLines.size()), errorLines);
        QVERIFY(lines.mid(2 + errorLines.size()).join(QString()).isEmpty());

        // After the failure the dialog stays open with everything entered, and the history is
        // unchanged.
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(fileName()->currentText(), missing);
        QCOMPARE(shown(), (Shown{7, 128, 100, true}));
        QCOMPARE(control<QLineEdit>("edtPassword")->text(), QStringLiteral("pw"));
        QCOMPARE(history(), shopHistory);
    }

    // The history knows the file in other letter case: its options are offered, the file
    // is opened as chosen, and the entry takes the new spelling.
    void successfulConnectRecordsTheHistory()
    {
        // The password holds a space and non-ASCII letters.
        const QString password = QStringLiteral("Päss wörd");
        const QString database = newDatabase(QStringLiteral("Shop.sdf"), password);
        // The second entry spells the database path in upper case.
        setHistory(QStringLiteral("/data/other.sdf*1*16*50*30*|") + database.toUpper() + QStringLiteral("*5*256*300*35*|"));
        showDialog();
        m_dialog->setFileChooser([&](QWidget*, const QString&) { return database; });
        QTest::mouseClick(control<QPushButton>("btnBrowse"), Qt::LeftButton);
        // Browsing to the real spelling matches the upper-case entry and applies its options.
        QCOMPARE(shown(), (Shown{5, 256, 300, true}));
        control<QLineEdit>("edtPassword")->setText(password);
        control<QRadioButton>("rbCompact31")->setChecked(true);
        control<QSpinBox>("edtLockCount")->setValue(60);

        // Built without a callback: any box that appears fails the test, and the error list is
        // printed.
        ModalCloser unexpectedMessage;
        QTest::mouseClick(control<QPushButton>("btnOK"), Qt::LeftButton);
        QVERIFY2(!unexpectedMessage.sawDialog(), qPrintable(m_common->ErrorListText()));

        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        const TSQLConnectionProperties& properties = m_dialog->properties();
        QCOMPARE(properties.DatabaseFile, database);
        QCOMPARE(properties.Password, password);
        QVERIFY2(properties.ServerVersion.startsWith(QStringLiteral("3.0 (SQLite ")), qPrintable(properties.ServerVersion));
        QCOMPARE(properties.CommandTimeout, 5);
        QCOMPARE(properties.MaxDatabaseSize, 256);
        QCOMPARE(properties.LockEscalation, 60);
        QCOMPARE(properties.CompactVersion, TCompactVersion::cv30);
        // The connected entry moves to the front with the chosen spelling and the options as
        // changed (60 locks, version 30). The upper-case entry is gone and the other entry
        // follows.
        QCOMPARE(history(), database + QStringLiteral("*5*256*60*30*|/data/other.sdf*1*16*50*30*|"));

        QFile settings(m_config->filePath(QStringLiteral("settings.ini")));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray stored = settings.readAll();
        // The password must not be in the settings file, neither as UTF-8 nor in the \x-escaped
        // form of its first letters.
        QVERIFY(!stored.contains(password.toUtf8()));
        QVERIFY(!stored.contains(QByteArray("P\\xe4ss")));
    }

    void cancelClosesWithoutTouchingTheHistory()
    {
        setHistory(shopHistory);
        showDialog();
        QTest::mouseClick(control<QPushButton>("btnCancel"), Qt::LeftButton);
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
        QCOMPARE(history(), shopHistory);
    }

    void titleBarHelpOpensTheDialogsPage()
    {
        // Records URLs with the "file" scheme that are handed to the desktop; help must open the
        // page named by the dialog's help context, 31100.
        UrlCatcher catcher(QStringLiteral("file"));
        showDialog();
        QVERIFY(m_dialog->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
        QEvent enter(QEvent::EnterWhatsThisMode);
        // Entering What's This mode must open the page and leave the mode at once.
        QCoreApplication::sendEvent(qApp, &enter);
        QVERIFY(!QWhatsThis::inWhatsThisMode());
        QCOMPARE(catcher.opened.size(), 1);
        QVERIFY2(catcher.opened.first().path().endsWith(QStringLiteral("/31100.html")),
                 qPrintable(catcher.opened.first().toString()));
    }
};

TESSALY_TEST_MAIN(TestConnectCompact)
#include "tst_connectcompact.moc"
