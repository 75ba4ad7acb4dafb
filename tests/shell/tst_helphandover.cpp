/*
 * Triggers each of three help hand-overs: F1 on the main window, the Help menu action, and a click
 * on the about box's home link. No program is able to open a page, and the test reads the message
 * box that results. messageOf runs a step under a ModalCloser whose callback copies the dialog's
 * caption and text. The test then checks the fixed heading, the page named and, for help pages,
 * the help folder. initTestCase changes the environment once, before TdmCommon is created, and
 * that holds for every row.
 */
#include "ModalCloser.h"
#include "TestEnvironment.h"

#include "controls/THelpRouter.h"
#include "core/TdmCommon.h"
#include "shell/TfrmMain.h"
#include "shell/TfrmSplash.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTextBrowser>
#include <QTimer>

// Help pages and the about box's links go to the desktop; a desktop without a program for
// them must not leave the user with nothing happening.
class TestHelpHandOver : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;
    std::unique_ptr<TdmCommon> m_common;

    // Runs the step and returns the text of the message box it shows; empty when none.
    static QString messageOf(const std::function<void()>& step)
    {
        QString heading;
        QString text;
        // The callback gets each dialog the step opens and copies its caption label and its plain
        // text.
        ModalCloser closer([&](QDialog* dialog) {
            heading = dialog->findChild<QLabel*>(QStringLiteral("lblCaption"))->text();
            text = dialog->findChild<QTextBrowser*>(QStringLiteral("mmText"))->toPlainText();
        });
        step();
        // An empty string stands for no message box, so a hand-over that fails silently fails the
        // checks below.
        if (!closer.sawDialog())
            return {};
        // The heading and the text are joined with a newline; the test's startsWith check relies
        // on this.
        return heading + u'\n' + text;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // No browser and no desktop opener: every hand-over fails.
        qputenv("PATH", QFile::encodeName(m_files.scratchPath(QStringLiteral("no-programs"))));
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
        m_common = std::make_unique<TdmCommon>();
    }

    void cleanupTestCase() { m_common.reset(); }

    void aFailedHandOverNamesThePage_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("page");
        // For F1 only the ".html" ending is checked. The menu must name index.html, and the about
        // link a https address.
        QTest::newRow("F1") << QStringLiteral("F1") << QStringLiteral(".html");
        QTest::newRow("Help menu") << QStringLiteral("menu") << QStringLiteral("index.html");
        QTest::newRow("about box link") << QStringLiteral("about") << QStringLiteral("https://");
    }

    void aFailedHandOverNamesThePage()
    {
        QFETCH(QString, way);
        QFETCH(QString, page);
        TfrmMain main;
        main.show();
        main.findChild<QTimer*>(QStringLiteral("timerMain"))->stop();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // The about box is built for every row but shown only in the about row.
        TfrmSplash about;
        const QString message = messageOf([&] {
            if (way == QLatin1String("F1")) {
                QTest::keyClick(&main, Qt::Key_F1);
            } else if (way == QLatin1String("menu")) {
                main.findChild<QAction*>(QStringLiteral("actHelp"))->trigger();
            } else {
                about.show();
                QTest::mouseClick(about.findChild<QWidget*>(QStringLiteral("lblHome")), Qt::LeftButton);
            }
        });
        QVERIFY2(message.startsWith(QStringLiteral("The page could not be opened.\n")), qPrintable(message));
        QVERIFY2(message.contains(page), qPrintable(message));
        // Help pages must also show the help folder, written with native separators.
        if (page.endsWith(QLatin1String(".html")))
            QVERIFY2(message.contains(QDir::toNativeSeparators(THelpRouter::helpFolder())), qPrintable(message));
    }
};

TESSALY_TEST_MAIN(TestHelpHandOver)
#include "tst_helphandover.moc"
