/*
 * Any value but Unicode is named Ascii; both names pass through translation.
 */
#include "sqlwindow/ScriptEncoding.h"

#include "core/Translation.h"

QString scriptEncodingName(ScriptEncoding encoding)
{
    return encoding == ScriptEncoding::Unicode ? tr_("Unicode") : tr_("Ascii");
}
