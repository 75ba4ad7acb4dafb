#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QTimer;
class TfrmConnectCompact;

// Takes database files from outside the program (the command line, a later start, a drop)
// to the connect dialog: into the open one, else into the next one, which it opens by the
// "Connect..." action as soon as no other dialog is open, so that the connect dialog never
// opens beneath another. While the first connect dialog is still to come (its timer
// runs), a file waits for that one.
class TDatabaseFileOffer : public QObject
{
    Q_OBJECT
public:
    TDatabaseFileOffer(QAction* actConnect, const QTimer* firstConnect, QObject* parent);

    // A file for the next connect dialog, opening none (the command-line file).
    void setPending(const QString& fileName) { m_pending = fileName; }
    bool hasPending() const { return !m_pending.isEmpty(); }
    void offer(const QString& fileName);

    // Called by a connect dialog about to show: offers go to it while it lives. Answers
    // the file it offers first, or an empty text.
    QString attach(TfrmConnectCompact* dialog);

private:
    void connectWhenNoDialogIsOpen();

    QAction* m_actConnect;
    const QTimer* m_firstConnect;
    QString m_pending;
    QPointer<TfrmConnectCompact> m_dialog;
};
