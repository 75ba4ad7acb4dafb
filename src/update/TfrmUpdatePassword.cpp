/*
 * Asks for a user name and password when a host asks for them. The static ask runs the dialog
 * modally over the active window and copies the two fields into the caller's strings only when the
 * user presses OK.
 */
#include "update/TfrmUpdatePassword.h"

#include "core/Translation.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

TfrmUpdatePassword::TfrmUpdatePassword(const QString& host, const QString& realm, QWidget* parent)
    : QDialog(parent), m_edtUser(new QLineEdit(this)), m_edtPassword(new QLineEdit(this))
{
    setObjectName(QStringLiteral("frmUpdatePassword"));
    setWindowTitle(tr_("Password required"));
    m_edtUser->setObjectName(QStringLiteral("edtUser"));
    m_edtPassword->setObjectName(QStringLiteral("edtPassword"));
    m_edtPassword->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QFormLayout(this);
    auto* message = new QLabel(tr_("%1 asks for a user name and password (%2).").arg(host, realm), this);
    // Host and realm come from the web site, so they are shown as plain text and never read as
    // rich text.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    layout->addRow(message);
    layout->addRow(tr_("&User name:"), m_edtUser);
    layout->addRow(tr_("&Password:"), m_edtPassword);
    layout->addRow(buttons);
}

QString TfrmUpdatePassword::userName() const
{
    return m_edtUser->text();
}

QString TfrmUpdatePassword::password() const
{
    return m_edtPassword->text();
}

bool TfrmUpdatePassword::ask(const QString& host, const QString& realm, QString& user, QString& password)
{
    TfrmUpdatePassword dialog(host, realm, QApplication::activeWindow());
    // On Cancel, or when the window is closed, the caller's strings are left untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    user = dialog.userName();
    password = dialog.password();
    return true;
}
