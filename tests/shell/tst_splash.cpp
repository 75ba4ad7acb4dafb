/*
 * Tests TfrmSplash in two roles. Opened as a dialog, it is an about box that closes accepted on
 * any key or a click on its picture, texts or Close button, keeps fixed sizes and a valid version
 * label, and opens its home link while staying open. Shown after HideCloseButton, it is a splash
 * that ignores keys and clicks. catcher.opened lists the https URLs the link hands out.
 */
#include "TestEnvironment.h"
#include "UrlCatcher.h"

#include "shell/TfrmSplash.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

class TestSplash : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Keys with no text and Shift alone are included, so closing cannot depend on a character
    // being typed.
    void aboutBoxClosesOnAnyKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("letter") << int(Qt::Key_A);
        QTest::newRow("space") << int(Qt::Key_Space);
        QTest::newRow("escape") << int(Qt::Key_Escape);
        QTest::newRow("tab") << int(Qt::Key_Tab);
        QTest::newRow("arrow") << int(Qt::Key_Left);
        QTest::newRow("shift") << int(Qt::Key_Shift);
    }

    void aboutBoxClosesOnAnyKey()
    {
        QFETCH(int, key);
        TfrmSplash about;
        about.open();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // Sends to the focused widget when there is one, so a focused child sees the key first.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &about;
        QTest::keyClick(target, Qt::Key(key));
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }

    void aboutBoxClosesOnClick_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("picture") << "imgSplash";
        QTest::newRow("version") << "lblVersion";
        QTest::newRow("text") << "TntLabel1";
        QTest::newRow("Close") << "btnClose";
    }

    void aboutBoxClosesOnClick()
    {
        QFETCH(QString, control);
        TfrmSplash about;
        about.open();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QTest::mouseClick(about.findChild<QWidget*>(control), Qt::LeftButton);
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }

    void aboutBoxShowsVersionAndSeparator()
    {
        TfrmSplash about;
        about.open();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        const QString version = about.findChild<QLabel*>("lblVersion")->text();
        QCOMPARE(version, QString("Version " TESSALY_VERSION));
        // Four dot-separated numbers.
        QVERIFY(QRegularExpression(R"(^Version \d+\.\d+\.\d+\.\d+$)").match(version).hasMatch());
        QVERIFY(about.findChild<QFrame*>("bvlMain")->isVisible());
        // Fixed sizes: a 558 by 213 picture at (1, 1) inside a 561 by 346 dialog.
        QCOMPARE(about.findChild<QLabel*>("imgSplash")->geometry(), QRect(1, 1, 558, 213));
        QCOMPARE(about.size(), QSize(561, 346));
    }

    void splashIgnoresKeysAndClicksAndHidesSeparator()
    {
        TfrmSplash splash;
        splash.HideCloseButton();
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        QTest::keyClick(&splash, Qt::Key_Escape);
        QTest::mouseClick(splash.findChild<QWidget*>("imgSplash"), Qt::LeftButton);
        QVERIFY(splash.isVisible());
        QVERIFY(splash.findChild<QPushButton*>("btnClose")->isHidden());
        QVERIFY(splash.findChild<QFrame*>("bvlMain")->isHidden());
        // With the separator and Close button hidden the picture is 273 pixels high.
        QCOMPARE(splash.findChild<QLabel*>("imgSplash")->height(), 276 - 3);
    }

    void unreadableVersionKeepsTheLabel()
    {
        TfrmSplash about;
        auto* label = about.findChild<QLabel*>("lblVersion");
        // A valid four-part version is set first; the empty, non-numeric and three-part texts
        // after it each leave the label unchanged.
        about.setVersionText("1.0.0.0");
        about.setVersionText(QString());
        about.setVersionText("not a version");
        about.setVersionText("1.2.3");
        QCOMPARE(label->text(), QString("Version 1.0.0.0"));
    }

    void linkOpensHomePageWithoutClosing()
    {
        UrlCatcher catcher(QStringLiteral("https"));
        TfrmSplash about;
        about.open();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QTest::mouseClick(about.findChild<QWidget*>("lblHome"), Qt::LeftButton);
        QCOMPARE(catcher.opened.size(), 1);
        QCOMPARE(catcher.opened.first().scheme(), QString("https"));
        // Opening the link must not close the about box.
        QVERIFY(about.isVisible());
    }
};

TESSALY_TEST_MAIN(TestSplash)
#include "tst_splash.moc"
