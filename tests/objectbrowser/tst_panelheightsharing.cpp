#include "TestEnvironment.h"

#include "objectbrowser/PanelHeightSharing.h"

using PanelHeightSharing::Panel;

namespace {

// The fit heights of a panel with the default sizes: rows of 18 px, a grid header of 17 px
// and a panel header of 24 px.
Panel shownPanel(int rows)
{
    const auto fit = [](int count) { return 19 * count + 74; };
    return {true, rows, fit(rows), fit(5)};
}

} // namespace

class TestPanelHeightSharing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void smallResultsGetTheirFitHeightAndNothingIsShared()
    {
        const auto heights = PanelHeightSharing::share(600, 5, 73, {shownPanel(3), shownPanel(0), shownPanel(1)});
        QCOMPARE(heights, (std::vector<std::optional<int>>{131, 74, 93}));
    }

    void largeResultsShareWhatIsLeftByRows()
    {
        const auto heights = PanelHeightSharing::share(600, 5, 73, {shownPanel(30), shownPanel(10)});
        // 590 px for 40 rows: 442.5 and 147.5, rounded half to even.
        QCOMPARE(heights, (std::vector<std::optional<int>>{442, 148}));
    }

    void noShareGrowsBeyondTheHeightForAllRows()
    {
        const auto heights = PanelHeightSharing::share(2000, 5, 73, {shownPanel(30), shownPanel(10)});
        QCOMPARE(heights, (std::vector<std::optional<int>>{19 * 30 + 74, 19 * 10 + 74}));
    }

    void aShareBelowTheFirstPanelGetsTheHeightForFiveRows()
    {
        const auto heights = PanelHeightSharing::share(200, 5, 73, {shownPanel(3), shownPanel(1000), shownPanel(10)});
        // 131 px go to the first panel, which then sets the lower bound for the others.
        QCOMPARE(heights[0], std::optional<int>(131));
        QCOMPARE(heights[1], std::optional<int>(19 * 5 + 74));
        QCOMPARE(heights[2], std::optional<int>(19 * 5 + 74));
    }

    void hiddenPanelsKeepTheirHeights()
    {
        Panel hidden = shownPanel(20);
        hidden.shown = false;
        const auto heights = PanelHeightSharing::share(600, 5, 73, {shownPanel(2), hidden});
        QCOMPARE(heights, (std::vector<std::optional<int>>{112, std::nullopt}));
    }
};

TESSALY_TEST_MAIN(TestPanelHeightSharing)
#include "tst_panelheightsharing.moc"
