#include "sqlwindow/ScriptEncoding.h"

#include <libintl.h>

QString scriptEncodingName(ScriptEncoding encoding)
{
    return QString::fromUtf8(encoding == ScriptEncoding::Unicode ? gettext("Unicode") : gettext("Ascii"));
}
