#include "ModalCloser.h"
#include "TestEnvironment.h"
#include "UrlCatcher.h"

#include "core/SettingsKeys.h"
#include "core/TdmCommon.h"
#include "dal/TMSCompactConnection.h"
#include "shell/TfrmMain.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

// Receives the help pages handed to the desktop.
// The main window's Connect: the connect dialog, the command-line file in the first one,
// and the SQL window opened for a successful connect.
class TestMainConnect : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;
    std::unique_ptr<TfrmMain> m_main;
    std::unique_ptr<TdmCommon> m_common;

    QTabWidget* tabs() const { return m_main->findChild<QTabWidget*>(QStringLiteral("pgcMain")); }
    void connectAction() { m_main->findChild<QAction*>(QStringLiteral("actConnect"))->trigger(); }

    static QComboBox* fileNameOf(QDialog* dialog)
    {
        return dialog->findChild<QComboBox*>(QStringLiteral("edtFileName"));
    }

private Q_SLOTS:
    void init()
    {
        m_main = std::make_unique<TfrmMain>();
        m_common = std::make_unique<TdmCommon>();
        m_common->settings().write(SettingsKeys::ConnectionList, QString());
    }

    void cleanup()
    {
        m_main.reset();
        m_common.reset();
    }

    void onlyTheFirstDialogOffersTheCommandLineFile()
    {
        const QString file = QStringLiteral("/data/from the command line.sdf");
        m_main->setInitialDatabaseFile(file);
        QString offered;
        QString dialogName;
        ModalCloser first([&](QDialog* dialog) {
            dialogName = dialog->objectName();
            offered = fileNameOf(dialog)->currentText();
        });
        connectAction();
        QVERIFY(first.sawDialog());
        QCOMPARE(dialogName, QStringLiteral("frmConnectCompact"));
        QCOMPARE(offered, file);
        QVERIFY(m_main->WelcomeEnabled());
        QCOMPARE(tabs()->count(), 0);

        ModalCloser second([&](QDialog* dialog) { offered = fileNameOf(dialog)->currentText(); });
        connectAction();
        QVERIFY(second.sawDialog());
        QCOMPARE(offered, QString());
    }

    void f1InTheDialogOpensItsHelpPage()
    {
        UrlCatcher catcher(QStringLiteral("file"));
        ModalCloser closer([](QDialog* dialog) {
            fileNameOf(dialog)->lineEdit()->setFocus();
            QTest::keyClick(fileNameOf(dialog)->lineEdit(), Qt::Key_F1);
        });
        connectAction();
        QVERIFY(closer.sawDialog());
        QCOMPARE(catcher.opened.size(), 1);
        QVERIFY2(catcher.opened.first().path().endsWith(QStringLiteral("/31100.html")),
                 qPrintable(catcher.opened.first().toString()));
    }

    void successfulConnectOpensATab()
    {
        const QString folder = m_files.scratchPath(QStringLiteral("main"));
        QVERIFY(QDir().mkpath(folder));
        const QString database = QDir(folder).filePath(QStringLiteral("demo.sdf"));
        dal::TMSCompactConnection::createDatabase(database, QString());
        m_main->setInitialDatabaseFile(database);

        ModalCloser closer([](QDialog* dialog) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        connectAction();

        QVERIFY(closer.sawDialog());
        QCOMPARE(tabs()->count(), 1);
        QCOMPARE(tabs()->tabText(0), database);
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(m_main->WelcomeEnabled());
        QCOMPARE(m_main->NextWindowId(), 2);
        QVERIFY(m_common->ReadSetting(QStringLiteral("ConnectionList")).startsWith(database + QLatin1Char('*')));
    }
};

TESSALY_TEST_MAIN(TestMainConnect)
#include "tst_mainconnect.moc"
