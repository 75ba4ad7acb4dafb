/*
 * Copies a connection record onto a dal connection before it opens; the command time-out is not
 * set here.
 */
#include "core/ConnectionSetup.h"

#include "sqlite/TMSCompactConnection.h"

void configureConnection(dal::TMSCompactConnection& connection, const TSQLConnectionProperties& properties)
{
    connection.setDatabase(properties.DatabaseFile);
    connection.setPassword(properties.Password);
    connection.setMaxDatabaseSize(properties.MaxDatabaseSize);
    connection.setLockEscalation(properties.LockEscalation);
    // Every version other than cv30, an unknown one included, is passed on as cv35, the same rule
    // formatEntry uses for the stored code.
    connection.setCompactVersion(properties.CompactVersion == TCompactVersion::cv30 ? dal::CompactVersion::cv30
                                                                                    : dal::CompactVersion::cv35);
}
