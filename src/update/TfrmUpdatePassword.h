#pragma once

#include <QDialog>

class QLineEdit;

// The update component's own request for a user name and password, when the web site asks
// for them. What the user types is handed to the request only; nothing keeps it.
class TfrmUpdatePassword : public QDialog
{
    Q_OBJECT
public:
    TfrmUpdatePassword(const QString& host, const QString& realm, QWidget* parent = nullptr);

    QString userName() const;
    QString password() const;

    // Asks on a modal dialog; false when the user cancels.
    static bool ask(const QString& host, const QString& realm, QString& user, QString& password);

private:
    QLineEdit* m_edtUser;
    QLineEdit* m_edtPassword;
};
