#include "TestEnvironment.h"

#include "shell/TWelcomeLink.h"

#include <QEnterEvent>

// The mouse and the keyboard each show their own welcome link: the hovered one and the
// focused one must not look alike, or two links look hovered at once.
class TestWelcomeLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void focusedAndHoveredLinksLookDifferent()
    {
        QWidget window;
        auto* link = new TWelcomeLink(QStringLiteral("Connect to SQL Server Compact database..."), &window);
        auto* other = new TWelcomeLink(QStringLiteral("Options..."), &window);
        other->move(0, 40);
        window.resize(600, 100);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The window may open under the pointer.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(link, &leave);
        QVERIFY(!link->isHovered());
        other->setFocus();
        const QImage plain = link->grab().toImage();

        link->setFocus();
        QTRY_VERIFY(link->hasFocus());
        const QImage focused = link->grab().toImage();

        other->setFocus();
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), link->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(link, &enter);
        QVERIFY(link->isHovered());
        const QImage hovered = link->grab().toImage();

        QVERIFY(focused != plain);
        QVERIFY(hovered != plain);
        QVERIFY(focused != hovered);
    }
};

TESSALY_TEST_MAIN(TestWelcomeLink)
#include "tst_welcomelink.moc"
