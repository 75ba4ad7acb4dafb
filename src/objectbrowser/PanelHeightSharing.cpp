/*
 * Computes new panel heights in two passes: the first gives each shown panel with fewer than
 * fewRows rows its all-rows fit height and marks the other shown panels as sharing, the second
 * divides what remains of the frame among the sharing panels by their row counts. Hidden panels
 * take part in neither pass and get no new height.
 */
#include "objectbrowser/PanelHeightSharing.h"

#include <cmath>

namespace PanelHeightSharing {

namespace {

constexpr int fewRows = 6;

} // namespace

std::vector<std::optional<int>> share(int frameHeight, int splitterHeight, int firstPanelHeight,
                                      const std::vector<Panel>& panels)
{
    std::vector<std::optional<int>> heights(panels.size());
    std::vector<bool> sharing(panels.size(), false);
    int left = frameHeight;
    int shownCount = 0;
    for (std::size_t index = 0; index < panels.size(); ++index) {
        if (!panels[index].shown)
            continue;
        ++shownCount;
        if (panels[index].rows < fewRows) {
            heights[index] = panels[index].fitAllRows;
            left -= panels[index].fitAllRows;
        } else {
            sharing[index] = true;
        }
    }
    // One splitter counts for every shown panel, small or sharing; left can fall below zero here,
    // and the clamp to 1 below keeps the per-row share positive.
    left -= splitterHeight * shownCount;

    int sharedRows = 0;
    for (std::size_t index = 0; index < panels.size(); ++index) {
        if (sharing[index])
            sharedRows += panels[index].rows;
    }
    if (sharedRows == 0)
        return heights;

    // Example: frame 300, splitter 5, one small panel fitting in 40 and two sharing panels of 10
    // and 15 rows give left = 300 - 40 - 15 = 245 and perRow 9.8, so the shares are 98 and 147.
    const float perRow = float(std::max(left, 1)) / float(sharedRows);
    // The first panel's height as it stands before the shares are given out.
    const int firstHeight = heights.empty() || !heights[0] ? firstPanelHeight : *heights[0];
    for (std::size_t index = 0; index < panels.size(); ++index) {
        if (!sharing[index])
            continue;
        const Panel& panel = panels[index];
        // The default rounding mode rounds halves to even.
        const int proposed = int(std::lrintf(float(panel.rows) * perRow));
        // The five-row fit height given here is not capped by fitAllRows.
        if (proposed < firstHeight)
            heights[index] = panel.fitFiveRows;
        else
            heights[index] = std::min(proposed, panel.fitAllRows);
    }
    return heights;
}

} // namespace PanelHeightSharing
