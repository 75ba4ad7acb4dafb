#pragma once

#include "history/THistoryEntry.h"

#include <QString>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class THistoryStore;

// Writes runs into the query history on a thread of its own, so that the user interface
// never waits for the disk or for another running copy holding the file.
//
// record() and setMaxBytes() may be called from any thread; they only queue. The thread
// owns its THistoryStore. The history never stops the program: a damaged file is set aside
// and a new one started (THistoryStore), and a run that cannot be written (the file is
// locked longer than the busy timeout, or the disk fails) is dropped with one trace line;
// the next run tries again.
class THistoryWriter
{
public:
    explicit THistoryWriter(QString fileName, qint64 maxBytes);
    // Writes what is queued, then ends the thread.
    ~THistoryWriter();
    THistoryWriter(const THistoryWriter&) = delete;
    THistoryWriter& operator=(const THistoryWriter&) = delete;

    const QString& fileName() const { return m_fileName; }
    void record(THistoryEntry entry);
    void setMaxBytes(qint64 maxBytes);
    // Waits until every run recorded so far has been written or dropped.
    void flush();

private:
    void work();
    void write(const std::vector<THistoryEntry>& entries, qint64 maxBytes);
    void drop(std::size_t count, const std::exception& error) const;
    void storeEntries(const std::vector<THistoryEntry>& entries, qint64 maxBytes);

    const QString m_fileName;
    std::unique_ptr<THistoryStore> m_store; // the thread's only
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<THistoryEntry> m_queue;
    qint64 m_maxBytes;
    int m_writing = 0;
    bool m_ending = false;
    std::thread m_thread;
};
