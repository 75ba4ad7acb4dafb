#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// One run of a script as the query history keeps it: what ran, where, when, for how long
// and with what outcome. Never a password, never result data: only the row count of each
// result set.
struct THistoryEntry
{
    qint64 id = 0; // given by the history database; 0 before it is stored
    QString text;
    QString databaseFile;
    QDateTime startedAt;
    qint64 durationMs = 0;
    QList<qint64> resultRows; // rows of each result set, in order
    bool failed = false;
    QString errorLine; // the first error line of a failed run
};
