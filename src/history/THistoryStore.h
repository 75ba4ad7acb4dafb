#pragma once

#include "history/THistoryEntry.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct sqlite3;

namespace dal {
class EngineError;
}

// The query history database: a SQLite file in WAL mode holding one row per run and a
// full-text index (FTS5) over the run texts. Several connections, also of other running
// copies, share it: writers wait for each other up to the busy timeout.
//
// One store is one connection, used by one thread at a time. Failures raise dal::EngineError.
class THistoryStore
{
public:
    enum class Damage { Raise, SetAside };

    // Opens the file, creating it (readable by the user alone) and its tables when missing. With SetAside, a file that
    // is damaged or no database is renamed (setAsideName) and a new one started, with one
    // line in the trace; with Raise, that raises like any other failure.
    explicit THistoryStore(const QString& fileName, Damage damage = Damage::Raise);
    ~THistoryStore();
    THistoryStore(const THistoryStore&) = delete;
    THistoryStore& operator=(const THistoryStore&) = delete;

    // Whether the failure says the file is damaged or no database: it cannot be used again.
    static bool isDamage(const dal::EngineError& error);
    // "history.db" in the program folder.
    static QString defaultFileName();
    // The name a damaged file is moved to: the name, ".damaged-" and the time.
    static QString setAsideName(const QString& fileName);
    // Moves a damaged file and its journals to setAsideName, with one line in the trace.
    static void setAside(const QString& fileName, const QString& reason);

    const QString& fileName() const { return m_fileName; }

    // Stores the runs in one transaction, in order.
    void add(const std::vector<THistoryEntry>& entries);
    // Removes the oldest runs when the runs take more than maxBytes of the file; leaves
    // the newest run in any case.
    void trimTo(qint64 maxBytes);
    // Bytes of the file in use (the pages less the free ones).
    qint64 usedBytes() const;
    qint64 runCount() const;

    // The newest runs first, at most limit, whose text holds every word of the typed
    // text (the last as a prefix; see HistorySearchText), of one database file or of all.
    std::vector<THistoryEntry> find(const QString& typed, const std::optional<QString>& databaseFile,
                                    int limit) const;
    // Every database file that has runs, sorted.
    QStringList databaseFiles() const;

private:
    void open();
    void close() noexcept;
    void createTables();
    bool removeOldest(qint64 maxBytes);

    QString m_fileName;
    sqlite3* m_db = nullptr;
};
