#include "ModalCloser.h"

#include <QApplication>

ModalCloser::ModalCloser(Handler handler, QDialog::DialogCode result)
    : m_handler(std::move(handler)), m_result(result)
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &ModalCloser::poll);
    m_timer.start();
}

void ModalCloser::poll()
{
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible())
        return;
    m_timer.stop();
    m_dialog = dialog;
    m_title = dialog->windowTitle();
    if (m_handler)
        m_handler(dialog);
    if (dialog->isVisible())
        dialog->done(m_result);
}
