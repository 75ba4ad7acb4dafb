#pragma once

#include <QString>

namespace desktop {

// Puts the text on the clipboard as Unicode text and, as a second format, in the
// locale's character set ("text/plain;charset=<set>"), for programs that ask for the
// "ANSI" form. An empty text empties the clipboard's text.
void copyTextWithAnsi(const QString& text);

} // namespace desktop
