#pragma once

#include <QString>

enum class TCompactVersion
{
    cv30 = 1,
    cv35 = 2,
};

// What a SQL window needs to open its connections; made by the connect dialog and
// copied by every SQL window.
struct TSQLConnectionProperties
{
    QString DatabaseFile;      // as the user typed or chose it
    QString Password;          // empty for none
    QString ServerVersion;     // filled by the connect test
    int CommandTimeout = 100;  // seconds, 0 for none
    int MaxDatabaseSize = 128; // MB
    int LockEscalation = 100;  // locks
    TCompactVersion CompactVersion = TCompactVersion::cv30;
};
