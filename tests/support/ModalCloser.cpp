/*
 * Polls every 10 ms for the active modal dialog. The first visible one stops the timer and is
 * recorded, then handed to the handler. It is closed with the result if it is still open.
 */
#include "ModalCloser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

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
    // The timer stops before the handler runs, so a handler that spins the event loop cannot
    // re-enter poll; only one dialog is answered.
    m_timer.stop();
    m_dialog = dialog;
    m_title = dialog->windowTitle();
    if (m_handler)
        m_handler(dialog);
    if (dialog->isVisible())
        dialog->done(m_result);
}

ModalCloser::Handler ModalCloser::clicking(const char* buttonName)
{
    const QString name = QString::fromLatin1(buttonName);
    return [name](QDialog* dialog) {
        auto* button = dialog->findChild<QAbstractButton*>(name);
        // On failure QVERIFY2 returns from this lambda, so poll then closes the dialog with the
        // result.
        QVERIFY2(button && button->isVisible(), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    };
}
