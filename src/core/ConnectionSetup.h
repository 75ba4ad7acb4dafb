#pragma once

#include "core/TSQLConnectionProperties.h"

namespace dal {
class TMSCompactConnection;
}

// Gives a closed connection the record's database file, password, maximum database size,
// lock escalation and engine version; the command time-out belongs to the queries.
void configureConnection(dal::TMSCompactConnection& connection, const TSQLConnectionProperties& properties);
