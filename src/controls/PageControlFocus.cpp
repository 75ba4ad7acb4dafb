/*
 * Drops the page control's focus proxy and focus, so Tab skips it.
 */
#include "controls/PageControlFocus.h"

#include <QTabWidget>

namespace PageControlFocus {

void takeNoFocus(QTabWidget& pages)
{
    pages.setFocusProxy(nullptr);
    pages.setFocusPolicy(Qt::NoFocus);
}

} // namespace PageControlFocus
