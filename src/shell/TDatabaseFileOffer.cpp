/*
 * Routes an offered file. It goes straight to an attached connect dialog; otherwise it is held in
 * m_pending. Unless the first-connect timer is running, the Connect action is then triggered once
 * no modal dialog is open, and the dialog that opens collects the file through attach.
 */
#include "shell/TDatabaseFileOffer.h"

#include "connection/TfrmConnectCompact.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <utility>

namespace {

// How often a waiting file looks whether the other dialog has closed.
constexpr int retryMs = 250;

} // namespace

TDatabaseFileOffer::TDatabaseFileOffer(QAction* actConnect, const QTimer* firstConnect, QObject* parent)
    : QObject(parent), m_actConnect(actConnect), m_firstConnect(firstConnect)
{
}

void TDatabaseFileOffer::offer(const QString& fileName)
{
    if (m_dialog) {
        m_dialog->OfferFile(fileName);
        return;
    }
    // A newer offer replaces an older pending file.
    m_pending = fileName;
    if (!m_firstConnect->isActive())
        connectWhenNoDialogIsOpen();
}

QString TDatabaseFileOffer::attach(TfrmConnectCompact* dialog)
{
    m_dialog = dialog;
    return std::exchange(m_pending, QString());
}

void TDatabaseFileOffer::connectWhenNoDialogIsOpen()
{
    // With nothing modal open there is no delay, and the action runs once control returns to the
    // event loop.
    const int delayMs = QApplication::activeModalWidget() ? retryMs : 0;
    QTimer::singleShot(delayMs, this, [this] {
        // If a dialog attached or the file was collected in the meantime, the retry chain ends
        // here.
        if (m_pending.isEmpty() || m_dialog)
            return;
        if (QApplication::activeModalWidget())
            connectWhenNoDialogIsOpen();
        else
            m_actConnect->trigger();
    });
}
