#pragma once

#include <QDialog>
#include <QTimer>
#include <functional>

// Answers the next modal dialog that opens: polls for it on the event loop, lets the
// caller act on it, and otherwise closes it with the given result. A test arms it
// before the action that opens the dialog.
class ModalCloser : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(QDialog*)>;

    explicit ModalCloser(Handler handler = {}, QDialog::DialogCode result = QDialog::Rejected);
    // A handler that clicks the dialog's button of that objectName ("btnNo" of a question).
    static Handler clicking(const char* buttonName);
    bool sawDialog() const { return m_dialog != nullptr; }
    QString seenTitle() const { return m_title; }

private:
    void poll();

    Handler m_handler;
    QDialog::DialogCode m_result;
    QTimer m_timer;
    QDialog* m_dialog = nullptr;
    QString m_title;
};
