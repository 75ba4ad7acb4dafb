#include "TestFixtures.h"

#include <QFile>

namespace fixtures {

TSQLConnectionProperties connection(const QString& file, int timeout, int size, int escalation, TCompactVersion version)
{
    TSQLConnectionProperties properties;
    properties.DatabaseFile = file;
    properties.CommandTimeout = timeout;
    properties.MaxDatabaseSize = size;
    properties.LockEscalation = escalation;
    properties.CompactVersion = version;
    return properties;
}

dal::FieldDef field(const QString& name, dal::DataType type, int size, int precision)
{
    dal::FieldDef definition;
    definition.name = name;
    definition.dataType = type;
    definition.size = size;
    definition.precision = precision;
    return definition;
}

QByteArray fileBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool SettingsFolder::writeSettingsFile(const QByteArray& bytes) const
{
    QFile file(settingsFile());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace fixtures
