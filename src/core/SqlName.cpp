/*
 * Quotes a SQL name in brackets, or in double quotes when the name holds a "]".
 */
#include "core/SqlName.h"

QString quotedSqlName(const QString& name)
{
    if (!name.contains(QLatin1Char(']')))
        return QLatin1Char('[') + name + QLatin1Char(']');
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
