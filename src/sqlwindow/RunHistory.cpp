#include "sqlwindow/RunHistory.h"

namespace RunHistory {

THistoryEntry entryOf(const TExecutionControl::RunResult& run, const QString& databaseFile,
                      const TResultSetDataLinkArray& stores)
{
    THistoryEntry entry;
    entry.text = run.text;
    entry.databaseFile = databaseFile;
    entry.startedAt = run.startedAt;
    entry.durationMs = run.durationMs;
    entry.failed = run.outcome == TExecutionControl::Outcome::Failed;
    if (entry.failed && !run.messages.isEmpty())
        entry.errorLine = run.messages.first();
    for (const std::unique_ptr<TResultSetDataLink>& store : stores) {
        if (!store || !store->hasRows())
            break;
        entry.resultRows << store->rowsTable().recordCount();
    }
    return entry;
}

} // namespace RunHistory
