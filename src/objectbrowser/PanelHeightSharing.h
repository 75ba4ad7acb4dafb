#pragma once

#include <optional>
#include <vector>

// How the stacked result panels of the object browser share the frame's height, without
// widgets: small results get the height that shows all their rows, the rest share what is
// left in proportion to their rows.
namespace PanelHeightSharing {

struct Panel
{
    bool shown = false;
    int rows = 0;
    int fitAllRows = 0;  // the panel's fit height for all its rows
    int fitFiveRows = 0; // the panel's fit height for 5 rows
};

// The new height of each panel, in order; none for a panel that keeps its height. Panels
// with fewer than 6 rows get their fit height; the others share the frame's height left
// after them and after one splitter per shown panel, by rows, at single precision, rounded
// half to even; a share below the first panel's height (as it stands before the shares are
// given out) gives the fit height for 5 rows, and no share exceeds the fit height for all
// rows.
std::vector<std::optional<int>> share(int frameHeight, int splitterHeight, int firstPanelHeight,
                                      const std::vector<Panel>& panels);

} // namespace PanelHeightSharing
