#pragma once

#include <QString>

// The form in which a script file is written: UTF-16 little-endian with the mark FF FE, or
// the locale's character set without a mark.
enum class ScriptEncoding { Unicode, Ascii };

// "Unicode" or "Ascii", as the status bar shows the encoding.
QString scriptEncodingName(ScriptEncoding encoding);
