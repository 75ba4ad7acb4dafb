/*
 * Checks that PageControlFocus::takeNoFocus keeps Tab moving through a QTabWidget whose tab bar is
 * hidden. The bar is hidden either directly or by auto-hide with a single page. Tab must go from
 * the line edit before into the page's editor and on to the one after, and Backtab must return to
 * the page's editor.
 */
#include "TestEnvironment.h"

#include "controls/PageControlFocus.h"

#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

// Tab must lead past a page control whose tab bar is hidden, into its page and out again.
class TestPageControlFocus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tabLeadsThroughAPageControlWithAHiddenBar_data()
    {
        QTest::addColumn<bool>("autoHide");
        QTest::newRow("bar hidden") << false;
        QTest::newRow("bar hidden with a single page") << true;
    }

    void tabLeadsThroughAPageControlWithAHiddenBar()
    {
        QFETCH(bool, autoHide);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QLineEdit(&window);
        auto* pages = new QTabWidget(&window);
        auto* inside = new QLineEdit;
        pages->addTab(inside, QStringLiteral("Data"));
        if (autoHide)
            pages->setTabBarAutoHide(true);
        else
            pages->tabBar()->hide();
        // Applied before the window is shown, while the bar is already hidden by either route.
        PageControlFocus::takeNoFocus(*pages);
        auto* after = new QLineEdit(&window);
        layout->addWidget(before);
        layout->addWidget(pages);
        layout->addWidget(after);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // The reason given is tab focus, so the start matches what Tab navigation would produce.
        before->setFocus(Qt::TabFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), inside);
        QTest::keyClick(inside, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        QTest::keyClick(after, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), inside);
    }
};

TESSALY_TEST_MAIN(TestPageControlFocus)
#include "tst_pagecontrolfocus.moc"
