#include "TestEnvironment.h"

#include "sqlwindow/TSQLStatusBar.h"

#include <QLabel>
#include <QSignalSpy>

class TestSQLStatusBar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fittedPanelsTakeTheirTextAndTheFileNamePanelTheRest()
    {
        const TSQLStatusBar::Widths texts{999, 999, 100, 80, 40, 50, 60, 70};
        const TSQLStatusBar::Widths widths = TSQLStatusBar::fittedWidths(texts, 20, 1000, 150);
        const TSQLStatusBar::Widths expected{150, 1000 - (120 + 100 + 60 + 70 + 80 + 98) - 150 - 32, 120, 100, 60, 70, 80, 98};
        QCOMPARE(widths, expected);
    }

    void panelUnderTheMouse_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("panel");
        QTest::newRow("first pixel") << 0 << 0;
        QTest::newRow("last pixel of panel 0") << 149 << 0;
        QTest::newRow("first pixel of panel 1") << 150 << 1;
        QTest::newRow("inside the encoding panel") << 150 + 300 + 100 + 100 + 10 << 4;
        QTest::newRow("past every panel: the last") << 5000 << 7;
    }

    void panelUnderTheMouse()
    {
        QFETCH(int, x);
        QFETCH(int, panel);
        const TSQLStatusBar::Widths widths{150, 300, 100, 100, 60, 60, 60, 60};
        QCOMPARE(TSQLStatusBar::panelAt(widths, x), panel);
    }

    void fileNamePanelShowsUnnamedOrTheShortenedPath()
    {
        TSQLStatusBar bar;
        bar.resize(600, 22);
        bar.show();
        QCOMPARE(bar.panelText(StatusPanel::FileName), QStringLiteral("(unnamed)"));
        bar.setFileName(QStringLiteral("/home/someone/a/very/long/folder/name/that/goes/on/script.sql"));
        bar.updateWidths();
        QVERIFY(bar.panelText(StatusPanel::FileName).endsWith(QStringLiteral("script.sql")));
        QVERIFY(bar.fontMetrics().horizontalAdvance(bar.panelText(StatusPanel::FileName))
                <= bar.panelWidth(StatusPanel::FileName) - 16);
    }

    void encodingPanelOpensByClickAndByKey()
    {
        TSQLStatusBar bar;
        bar.resize(800, 22);
        bar.setPanelText(StatusPanel::Encoding, QStringLiteral("Unicode"));
        bar.show();
        bar.updateWidths();
        QSignalSpy clicked(&bar, &TSQLStatusBar::encodingPanelClicked);
        auto* encoding = bar.findChild<QLabel*>(QStringLiteral("sbMainPanel4"));
        QCoreApplication::processEvents();
        // Panel by panel, each with the border beside it, as the bar lays them out.
        int left = TSQLStatusBar::PanelBorder / 2;
        for (int panel = 0; panel < int(StatusPanel::Encoding); ++panel)
            left += bar.panelWidth(StatusPanel(panel)) + TSQLStatusBar::PanelBorder;
        QCOMPARE(encoding->x(), left);
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(left + 2, 5));
        QCOMPARE(clicked.count(), 1);
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(left + encoding->width() - 2, 5));
        QCOMPARE(clicked.count(), 2);
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(left - TSQLStatusBar::PanelBorder - 2, 5));
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(clicked.count(), 2);
        QTest::keyClick(encoding, Qt::Key_Space);
        QCOMPARE(clicked.count(), 3);
    }
};

TESSALY_TEST_MAIN(TestSQLStatusBar)
#include "tst_sqlstatusbar.moc"
