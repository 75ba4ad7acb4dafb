/*
 * Adds the title-bar help button to a dialog and, while the dialog is shown, watches all
 * application events for the What's This mode event, showing the dialog's help topic instead.
 */
#include "controls/TTitleBarHelp.h"

#include "controls/THelpRouter.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

TTitleBarHelp::TTitleBarHelp(QDialog& dialog, int helpContext)
    : QObject(&dialog), m_dialog(dialog), m_helpContext(helpContext)
{
    m_dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    m_dialog.installEventFilter(this);
}

bool TTitleBarHelp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_dialog) {
        // The application filter lives only while the dialog is shown, so a hidden dialog never
        // catches the event.
        if (event->type() == QEvent::Show)
            qApp->installEventFilter(this);
        else if (event->type() == QEvent::Hide)
            qApp->removeEventFilter(this);
        return false;
    }
    if (event->type() == QEvent::EnterWhatsThisMode && m_dialog.isActiveWindow()) {
        THelpRouter::showTopic(m_helpContext);
        // Returning true stops the event here.
        return true;
    }
    return false;
}
