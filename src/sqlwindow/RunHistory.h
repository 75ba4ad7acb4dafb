#pragma once

#include "history/THistoryEntry.h"
#include "resultsets/TResultSetDataLink.h"
#include "sqlwindow/TExecutionControl.h"

// What the query history keeps of a finished run: its text, database file, start, duration,
// the row count of each result set (never the rows) and the first error line of a failure.
namespace RunHistory {

THistoryEntry entryOf(const TExecutionControl::RunResult& run, const QString& databaseFile,
                      const TResultSetDataLinkArray& stores);

} // namespace RunHistory
