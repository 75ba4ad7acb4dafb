#include "core/ConnectionSetup.h"

#include "dal/TMSCompactConnection.h"

void configureConnection(dal::TMSCompactConnection& connection, const TSQLConnectionProperties& properties)
{
    connection.setDatabase(properties.DatabaseFile);
    connection.setPassword(properties.Password);
    connection.setMaxDatabaseSize(properties.MaxDatabaseSize);
    connection.setLockEscalation(properties.LockEscalation);
    connection.setCompactVersion(properties.CompactVersion == TCompactVersion::cv30 ? dal::CompactVersion::cv30
                                                                                    : dal::CompactVersion::cv35);
}
