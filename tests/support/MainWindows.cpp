/*
 * Opens a shown main window with its timer stopped. At the end it closes the tabs, then the
 * window, then resets the saved layout, so the next test starts clean.
 */
#include "MainWindows.h"

#include "core/TdmCommon.h"
#include "shell/TfrmMain.h"
#include "sqlwindow/TfrmSQL.h"

#include <QAction>
#include <QTabWidget>
#include <QTimer>

namespace MainWindows {

std::unique_ptr<TfrmMain> open()
{
    auto main = std::make_unique<TfrmMain>();
    main->resize(900, 600);
    main->show();
    main->findChild<QTimer*>(QStringLiteral("timerMain"))->stop();
    return main;
}

void closeAllTabs(TfrmMain& main)
{
    auto* tabs = main.findChild<QTabWidget*>(QStringLiteral("pgcMain"));
    // Walks from the last tab down, so closing one leaves the indices still to visit unchanged.
    for (int index = tabs->count() - 1; index >= 0; --index) {
        if (TfrmSQL* window = main.SQLWindowOfTab(index))
            window->findChild<QAction*>(QStringLiteral("actSaveFile"))->setEnabled(false);
        main.CloseTab(index);
    }
}

void close(std::unique_ptr<TfrmMain>& main, TdmCommon& common)
{
    closeAllTabs(*main);
    main.reset();
    common.layoutManager().setLayout(TFormLayout());
}

} // namespace MainWindows
