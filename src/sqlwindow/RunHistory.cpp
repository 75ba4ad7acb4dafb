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
    // An engine error's lines open with its "Level, State, Line" heading
    // (EngineErrorText::lines); the error itself is the line after it.
    if (entry.failed)
        entry.errorLine = run.messages.value(run.messages.size() > 1 ? 1 : 0);
    for (const std::unique_ptr<TResultSetDataLink>& store : stores) {
        if (!store || !store->hasRows())
            break;
        entry.resultRows << store->rowsTable().recordCount();
    }
    return entry;
}

} // namespace RunHistory
