#pragma once

#include <QString>

namespace platform {

// The user's account as "host\user": the machine's host name, a backslash and the login name.
QString accountText();

} // namespace platform
