/*
 * Tests TSQLStatusBar in two ways. The static fittedWidths and panelAt are checked with
 * hand-computed pixel values. A shown bar is checked for how its file-name panel shortens a long
 * path, and for how its encoding panel answers clicks and the Space key. fittedWidths gets a text
 * width for each of the eight panels, a margin, the bar width and the state panel width, and
 * returns one width per panel. The widths returned in this file sum to the bar width minus 32 for
 * the borders.
 */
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
        // The 999 entries for panels 0 and 1 play no part: panel 0 gets the fixed state width and
        // panel 1 the remainder.
        const TSQLStatusBar::Widths texts{999, 999, 100, 80, 40, 50, 60, 70};
        const TSQLStatusBar::Widths widths = TSQLStatusBar::fittedWidths(texts, 20, 1000, 150);
        // Panels 2 to 7 get text plus the margin of 20, and the last one 8 more: 70 + 20 + 8 = 98.
        // The file name gets 1000 - 528 - 150 - 32 = 290.
        const TSQLStatusBar::Widths expected{150, 1000 - (120 + 100 + 60 + 70 + 80 + 98) - 150 - 32, 120, 100, 60, 70, 80, 98};
        QCOMPARE(widths, expected);
    }

    // Texts of 100 pixels each with a margin of 20: every fitted panel takes 120, the last 128;
    // the state panel 150 and the eight borders 32.
    void narrowBarsDropPanelsClockRowsAndCaretLast_data()
    {
        QTest::addColumn<int>("barWidth");
        QTest::addColumn<QList<int>>("dropped");
        QTest::addColumn<int>("fileNameWidth");
        // With 1000 pixels: 1000 - 150 - 32 - 600 - 128 = 90 are left for the file name.
        QTest::newRow("room for all") << 1000 << QList<int>{} << 1000 - 150 - 32 - 5 * 120 - 128;
        // At 910 the same sum gives exactly 0, so every panel still fits.
        QTest::newRow("file name shrinks to nothing first") << 910 << QList<int>{} << 0;
        // One pixel less and panel 2 is dropped. Its 120 pixels go to the file name, minus the
        // missing pixel: 119. The borders still count 32.
        QTest::newRow("then the engine goes") << 909 << QList<int>{2} << 120 - 1;
        // Panels 3 and 4 follow: 640 - 150 - 32 - 240 - 128 = 90.
        QTest::newRow("then the account and the encoding") << 640 << QList<int>{2, 3, 4} << 640 - 150 - 32 - 2 * 120 - 128;
        // At 400 the state panel goes and its 150 return to the file name: 400 - 32 - 240 - 128 =
        // 0.
        QTest::newRow("then the state") << 400 << QList<int>{0, 2, 3, 4} << 400 - 32 - 2 * 120 - 128;
        // At 160 only panel 5 is left beside the file name: 160 - 32 - 120 = 8.
        QTest::newRow("the clock goes last") << 160 << QList<int>{0, 2, 3, 4, 6, 7} << 160 - 32 - 120;
    }

    void narrowBarsDropPanelsClockRowsAndCaretLast()
    {
        QFETCH(int, barWidth);
        QFETCH(QList<int>, dropped);
        QFETCH(int, fileNameWidth);
        const TSQLStatusBar::Widths texts{999, 999, 100, 100, 100, 100, 100, 100};
        const TSQLStatusBar::Widths widths = TSQLStatusBar::fittedWidths(texts, 20, barWidth, 150);
        QCOMPARE(widths[1], fileNameWidth);
        for (int panel = 0; panel < TSQLStatusBar::PanelCount; ++panel) {
            // The file name's width was checked against the row above. Every other panel must be
            // zero exactly when the row lists it as dropped.
            if (panel != 1)
                QCOMPARE(widths[std::size_t(panel)] == 0, dropped.contains(panel));
        }
    }

    void panelUnderTheMouse_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("panel");
        // panelAt counts only the panel widths, with no borders. Panel 0 covers 0 to 149 and panel
        // 1 starts at 150.
        QTest::newRow("first pixel") << 0 << 0;
        QTest::newRow("last pixel of panel 0") << 149 << 0;
        QTest::newRow("first pixel of panel 1") << 150 << 1;
        // Panels 0 to 3 end at 150 + 300 + 100 + 100 = 650, so 660 falls in panel 4.
        QTest::newRow("inside the encoding panel") << 150 + 300 + 100 + 100 + 10 << 4;
        // An x beyond the sum of all widths maps to the last panel, not to none.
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
        // A bar with no file name shows "(unnamed)".
        QCOMPARE(bar.panelText(StatusPanel::FileName), QStringLiteral("(unnamed)"));
        bar.setFileName(QStringLiteral("/home/someone/a/very/long/folder/name/that/goes/on/script.sql"));
        // The path is shortened when widths are recomputed, so this call comes before the text is
        // read.
        bar.updateWidths();
        QVERIFY(bar.panelText(StatusPanel::FileName).endsWith(QStringLiteral("script.sql")));
        // The shortened path must still end with the file name and fit in its panel with 16 pixels
        // to spare.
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
        // sbMainPanel4 is the label of panel 4, the encoding panel.
        auto* encoding = bar.findChild<QLabel*>(QStringLiteral("sbMainPanel4"));
        // Lets the layout place the labels before their positions are read.
        QCoreApplication::processEvents();
        // Panel by panel, each with the border beside it, as the bar lays them out.
        int left = TSQLStatusBar::PanelBorder / 2;
        // Every panel before the encoding panel adds its width plus one border.
        for (int panel = 0; panel < int(StatusPanel::Encoding); ++panel)
            left += bar.panelWidth(StatusPanel(panel)) + TSQLStatusBar::PanelBorder;
        QCOMPARE(encoding->x(), left);
        // Clicks 2 pixels inside the panel's left and right edges each emit the signal once.
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(left + 2, 5));
        QCOMPARE(clicked.count(), 1);
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(left + encoding->width() - 2, 5));
        QCOMPARE(clicked.count(), 2);
        // A click just before the border in front of the panel, and a click on panel 0, must not
        // emit.
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(left - TSQLStatusBar::PanelBorder - 2, 5));
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(clicked.count(), 2);
        // Space on the label emits just as a click does.
        QTest::keyClick(encoding, Qt::Key_Space);
        QCOMPARE(clicked.count(), 3);
    }
};

TESSALY_TEST_MAIN(TestSQLStatusBar)
#include "tst_sqlstatusbar.moc"
