#pragma once

class QLineEdit;
class QWidget;

// The password fields of the connect and new database dialogs: one mask for both, each
// typed character shown as "*".
namespace PasswordEdit {

QLineEdit* create(QWidget* parent, const char* name);

} // namespace PasswordEdit
