#pragma once

class QTabWidget;

namespace PageControlFocus {

// A page control hands the keyboard focus to its tab bar (its focus proxy). While that bar
// is hidden, Tab stops on the page control for good: the focus cannot enter a hidden bar
// and stays where it was. A page control whose bar may be hidden therefore takes no focus
// itself; its bar, while shown, is a stop of the tab chain on its own.
void takeNoFocus(QTabWidget& pages);

} // namespace PageControlFocus
