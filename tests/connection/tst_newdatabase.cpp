/*
 * Drives the "New database" dialog through its own widgets, found by object name, and checks the
 * outcome on disk and in the stored connection list. Before each test, init gives a fresh
 * TdmCommon with an empty connection list, a separate scratch folder and an active dialog. Each
 * message box the dialog raises is answered by a ModalCloser set up before the click that triggers
 * it. The file is then judged by opening it through TMSCompactConnection, by comparing its bytes
 * before and after, and by listing the folder.
 */
#include "ModalCloser.h"
#include "TestEnvironment.h"

#include "connection/TfrmNewDatabase.h"
#include "core/SettingsKeys.h"
#include "core/TdmCommon.h"
#include "engine/DalError.h"
#include "sqlite/TMSCompactConnection.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>

#include <optional>

// "New database...": the file made with and without a password, the checks before it is
// made, and an existing file replaced only when the user agrees and nothing holds it.
class TestNewDatabase : public QObject
{
    Q_OBJECT

private:
    // Supplies the scratch paths under which each test's folder is made.
    TestEnvironment m_files;
    std::unique_ptr<TdmCommon> m_common;
    std::unique_ptr<TfrmNewDatabase> m_dialog;
    QString m_folder;
    // Counts the tests run so far, so each one gets its own folder ("new-1", "new-2", ...) and the
    // folder listings never see files left by an earlier test.
    int m_folders = 0;

    template <typename Control>
    Control* control(const char* name) const
    {
        // findChild gives nullptr when no child has that object name.
        return m_dialog->findChild<Control*>(QString::fromLatin1(name));
    }

    // The stored connection list, which init empties and a successful creation adds to.
    QString history() const { return m_common->ReadSetting(QStringLiteral("ConnectionList")); }
    QString fileIn(const QString& name) const { return QDir(m_folder).filePath(name); }

    // Types the name; the passwords go in as typed text too, also where the keyboard
    // simulation has no key for a letter.
    void fillIn(const QString& fileName, const QString& password, const QString& confirmation)
    {
        QTest::keyClicks(control<QLineEdit>("edtFileName"), fileName);
        control<QLineEdit>("edtPassword")->insert(password);
        control<QLineEdit>("edtConfirmPassword")->insert(confirmation);
    }

    // The visible texts of one message box. All are empty by default, which is how a box that
    // never appeared shows up.
    struct Shown
    {
        QString heading;
        QString text;
        QString caption;
    };

    static Shown shownBy(QDialog* box)
    {
        // The heading comes from the box's lblCaption label, the body from its mmText browser and
        // the caption from the window title.
        return {box->findChild<QLabel*>(QStringLiteral("lblCaption"))->text(),
                box->findChild<QTextBrowser*>(QStringLiteral("mmText"))->toPlainText(), box->windowTitle()};
    }

    // Clicks "Create" and answers the first message box that follows with the answer, a
    // second one (an error after a question) with Close; empty texts for a box that did
    // not show.
    std::pair<Shown, Shown> create(QDialog::DialogCode answer = QDialog::Rejected)
    {
        std::pair<Shown, Shown> shown;
        // The second closer exists only once the first box has been seen, so it can only catch a
        // box that follows the first one.
        std::optional<ModalCloser> second;
        ModalCloser first(
            [&](QDialog* box) {
                shown.first = shownBy(box);
                second.emplace([&](QDialog* next) { shown.second = shownBy(next); });
            },
            answer);
        // Both closers record their box while the click is being handled, so the pair is complete
        // when the click returns.
        QTest::mouseClick(control<QPushButton>("btnOK"), Qt::LeftButton);
        return shown;
    }

    // Success means open() raised no DalError. With a wrong or missing password it is expected to
    // fail.
    static bool opens(const QString& fileName, const QString& password)
    {
        dal::TMSCompactConnection connection;
        connection.setDatabase(fileName);
        connection.setPassword(password);
        try {
            connection.open();
            return true;
        } catch (const dal::DalError&) {
            return false;
        }
    }

    static QByteArray contentOf(const QString& fileName)
    {
        QFile file(fileName);
        // A file that cannot be read gives an empty array, so comparing the bytes before and after
        // also notices a file that went missing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        m_common = std::make_unique<TdmCommon>();
        // Cleared before the dialog exists, so any history a test sees was written by that test's
        // dialog.
        m_common->settings().write(SettingsKeys::ConnectionList, QString());
        m_folder = m_files.scratchPath(QStringLiteral("new-") + QString::number(++m_folders));
        QDir().mkpath(m_folder);
        m_dialog = std::make_unique<TfrmNewDatabase>();
        m_dialog->show();
        // Waits until the dialog is active, so the simulated key clicks reach its fields.
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    }

    void cleanup()
    {
        // Released in reverse order of creation: the dialog first, then the TdmCommon it was
        // created after.
        m_dialog.reset();
        m_common.reset();
    }

    void createsTheDatabase_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("without a password") << QString();
        QTest::newRow("with a password") << QStringLiteral("Päss wörd");
    }

    void createsTheDatabase()
    {
        QFETCH(QString, password);
        const QString file = fileIn(QStringLiteral("Shop.sdf"));
        fillIn(file, password, password);
        const auto message = create();
        // Any heading means a box was shown, and its text is printed as the failure message.
        QVERIFY2(message.first.heading.isEmpty(), qPrintable(message.first.text));

        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        QCOMPARE(m_dialog->properties().DatabaseFile, file);
        QCOMPARE(m_dialog->properties().Password, password);
        QVERIFY(!m_dialog->properties().ServerVersion.isEmpty());
        QVERIFY(opens(file, password));
        // A password-protected file must refuse to open without the password.
        if (!password.isEmpty())
            QVERIFY(!opens(file, QString()));
        // The new file becomes the first history entry, with the name followed by '*' as in the
        // stored format.
        QVERIFY2(history().startsWith(file + QLatin1Char('*')), qPrintable(history()));
    }

    // The mask of the connect dialog's password: each character shows as "*".
    void passwordsAreMaskedAsInTheConnectDialog()
    {
        for (const char* name : {"edtPassword", "edtConfirmPassword"}) {
            auto* edit = control<QLineEdit>(name);
            edit->insert(QStringLiteral("pw"));
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            // Two typed characters show as two asterisks.
            QCOMPARE(edit->displayText(), QStringLiteral("**"));
        }
    }

    void refusesWhatCannotBeMade_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("caption"); // a slip in the form warns, a failure is an error
        QTest::newRow("no name") << QString() << QString() << QString() << QStringLiteral("Enter the name")
                                 << QStringLiteral("Warning");
        QTest::newRow("passwords differ") << QStringLiteral("a.sdf") << QStringLiteral("secret")
                                          << QStringLiteral("secreT") << QStringLiteral("The two passwords differ")
                                          << QStringLiteral("Warning");
        QTest::newRow("password not repeated") << QStringLiteral("a.sdf") << QStringLiteral("secret") << QString()
                                               << QStringLiteral("The two passwords differ") << QStringLiteral("Warning");
        // "." under the scratch folder names the folder itself.
        QTest::newRow("a folder") << QStringLiteral(".") << QString() << QString() << QStringLiteral("is a folder")
                                  << QStringLiteral("Warning");
        QTest::newRow("missing folder") << QStringLiteral("no such folder/a.sdf") << QString() << QString()
                                        << QStringLiteral("does not exist") << QStringLiteral("Error");
    }

    void refusesWhatCannotBeMade()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, expected);
        QFETCH(QString, caption);
        // The "no name" row keeps the field empty instead of joining an empty name to the folder.
        fillIn(name.isEmpty() ? name : fileIn(name), password, confirmation);
        const auto message = create();
        QCOMPARE(message.first.heading, QStringLiteral("The database was not created."));
        QCOMPARE(message.first.caption, caption);
        QVERIFY2(message.first.text.contains(expected), qPrintable(message.first.text));
        QVERIFY(m_dialog->isVisible());
        // Nothing is left in the folder, hidden files included.
        QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList());
        // A refused creation leaves the history untouched.
        QCOMPARE(history(), QString());
    }

    void replacesAnExistingFileOnlyWhenTheUserAgrees()
    {
        const QString file = fileIn(QStringLiteral("Shop.sdf"));
        dal::TMSCompactConnection::createDatabase(file, QStringLiteral("old"));
        const QByteArray before = contentOf(file);
        fillIn(file, QString(), QString());

        // Turning down the question must keep the dialog open and leave the old file's bytes
        // unchanged.
        const auto question = create(QDialog::Rejected);
        QCOMPARE(question.first.heading, QStringLiteral("Replace the existing file?"));
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(contentOf(file), before);

        // The same form, submitted again and accepted, replaces the file.
        const auto again = create(QDialog::Accepted);
        QCOMPARE(again.first.heading, QStringLiteral("Replace the existing file?"));
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        QVERIFY(opens(file, QString()));
        // The new file has no password, and the old password no longer opens it.
        QVERIFY(!opens(file, QStringLiteral("old")));
        // Only the database remains, with no hidden or side files left over from the replacement.
        QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Shop.sdf")});
    }

    // Enter on the dialog and Enter on the question keep the existing file.
    void enterKeepsAnExistingFile()
    {
        const QString file = fileIn(QStringLiteral("Shop.sdf"));
        dal::TMSCompactConnection::createDatabase(file, QStringLiteral("old"));
        const QByteArray before = contentOf(file);
        fillIn(file, QString(), QString());
        Shown shown;
        ModalCloser question(
            [&shown](QDialog* box) {
                shown = shownBy(box);
                // Return goes to whichever widget of the question has the focus, so the default
                // answer is what gets tested.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            },
            QDialog::Accepted);
        // Return in the name field submits the dialog in the same way as the Create button.
        QTest::keyClick(control<QLineEdit>("edtFileName"), Qt::Key_Return);
        // Without this check the heading comparison would pass on an empty Shown if no question
        // appeared.
        QVERIFY(question.sawDialog());
        QCOMPARE(shown.heading, QStringLiteral("Replace the existing file?"));
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(contentOf(file), before);
    }

    void aNameWithoutExtensionGetsSdf()
    {
        fillIn(fileIn(QStringLiteral("Shop")), QString(), QString());
        const auto message = create();
        QVERIFY2(message.first.heading.isEmpty(), qPrintable(message.first.text));
        QCOMPARE(m_dialog->properties().DatabaseFile, fileIn(QStringLiteral("Shop.sdf")));
        QVERIFY(opens(fileIn(QStringLiteral("Shop.sdf")), QString()));
        // The extension is added to the name before the file is made, so no file with the bare
        // name is created.
        QVERIFY(!QFile::exists(fileIn(QStringLiteral("Shop"))));
    }

    void neverReplacesAFileInUse_data()
    {
        QTest::addColumn<bool>("openInTheProgram");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("expected");
        QTest::newRow("open in a tab") << true << QString() << QStringLiteral("is open in Tessaly");
        QTest::newRow("rollback journal") << false << QStringLiteral("-journal") << QStringLiteral("journal file");
        QTest::newRow("write-ahead log") << false << QStringLiteral("-wal") << QStringLiteral("journal file");
    }

    void neverReplacesAFileInUse()
    {
        QFETCH(bool, openInTheProgram);
        QFETCH(QString, journal);
        QFETCH(QString, expected);
        const QString file = fileIn(QStringLiteral("Shop.sdf"));
        dal::TMSCompactConnection::createDatabase(file, QStringLiteral("old"));
        const QByteArray before = contentOf(file);
        if (!journal.isEmpty()) {
            // An empty file named like the database plus "-journal" or "-wal". Its presence alone
            // must block the replacement, and QFile closes it at the end of the block.
            QFile journalFile(file + journal);
            QVERIFY(journalFile.open(QIODevice::WriteOnly));
        }
        // Lets the test decide which names count as open in the program. Here only the test file
        // does, and only in the "open in a tab" row.
        m_dialog->setOpenFileTest([&](const QString& name) { return openInTheProgram && name == file; });
        fillIn(file, QString(), QString());

        // The question comes first, unless the file is open in the program.
        const auto boxes = create(QDialog::Accepted);
        // The question is accepted in every row, so the journal rows fail afterwards in a second
        // box, while an open file is refused before any question.
        const Shown error = openInTheProgram ? boxes.first : boxes.second;
        QCOMPARE(error.heading, QStringLiteral("The database was not created."));
        QVERIFY2(error.text.contains(expected), qPrintable(error.text));
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(contentOf(file), before);
        // The old file, still with its old password, keeps working.
        QVERIFY(opens(file, QStringLiteral("old")));
        QCOMPARE(history(), QString());
    }

    void browseTakesTheChosenName()
    {
        const QString file = fileIn(QStringLiteral("chosen.sdf"));
        QString preset;
        // Stands in for the file dialog. It records the text it is given and returns the chosen
        // path, which the name field must then show.
        m_dialog->setFileChooser([&](QWidget*, const QString& typed) {
            preset = typed;
            return file;
        });
        QTest::keyClicks(control<QLineEdit>("edtFileName"), QStringLiteral("typed"));
        QTest::mouseClick(control<QPushButton>("btnBrowse"), Qt::LeftButton);
        QCOMPARE(preset, QStringLiteral("typed"));
        QCOMPARE(control<QLineEdit>("edtFileName")->text(), file);
    }
};

TESSALY_TEST_MAIN(TestNewDatabase)
#include "tst_newdatabase.moc"
