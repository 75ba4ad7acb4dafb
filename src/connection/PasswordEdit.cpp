/*
 * Creates a named line edit in password echo mode, with a style sheet that fixes its mask
 * character.
 */
#include "connection/PasswordEdit.h"

#include "controls/NamedControl.h"

#include <QLineEdit>

QLineEdit* PasswordEdit::create(QWidget* parent, const char* name)
{
    auto* edit = named(new QLineEdit(parent), name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // "*"
    return edit;
}
