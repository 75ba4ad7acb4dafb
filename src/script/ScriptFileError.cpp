/*
 * Stores both strings and also uses the text as what().
 */
#include "script/ScriptFileError.h"

ScriptFileError::ScriptFileError(const QString& heading, const QString& text)
    : std::runtime_error(text.toStdString()), m_heading(heading), m_text(text)
{
}
