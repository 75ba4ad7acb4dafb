/*
 * Queues runs from any thread and writes them on one worker thread that alone owns the
 * THistoryStore. work() takes the whole queue under m_mutex, writes it with the lock released and
 * counts the batch in m_writing, so flush() can wait for an empty queue with nothing in flight.
 */
#include "history/THistoryWriter.h"

#include "core/EngineErrorText.h"
#include "core/Trace.h"
#include "engine/EngineError.h"
#include "history/THistoryStore.h"

// m_thread is the last member, so the worker starts only after the mutex, queue and flags it reads
// are constructed.
THistoryWriter::THistoryWriter(QString fileName, qint64 maxBytes)
    : m_fileName(std::move(fileName)), m_maxBytes(maxBytes), m_thread([this] { work(); })
{
}

THistoryWriter::~THistoryWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    // The worker returns only once the queue is empty, so runs queued before this are still
    // written.
    m_changed.notify_all();
    m_thread.join();
}

void THistoryWriter::record(THistoryEntry entry)
{
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(entry));
    }
    m_changed.notify_all();
}

void THistoryWriter::setMaxBytes(qint64 maxBytes)
{
    const std::lock_guard lock(m_mutex);
    m_maxBytes = maxBytes;
}

void THistoryWriter::flush()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_queue.empty() && m_writing == 0; });
}

// Takes everything queued at once: runs that arrive together go in one transaction.
void THistoryWriter::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_ending || !m_queue.empty(); });
        if (m_queue.empty())
            return;
        std::vector<THistoryEntry> entries;
        entries.swap(m_queue);
        // Copied under the lock, so a setMaxBytes call during the write neither races with it nor
        // changes this batch.
        const qint64 maxBytes = m_maxBytes;
        ++m_writing;
        lock.unlock();
        write(entries, maxBytes);
        lock.lock();
        --m_writing;
        // Wakes flush(), whose condition may now hold.
        m_changed.notify_all();
    }
}

// A damaged file is set aside and the runs go into a new one; any other failure drops them.
void THistoryWriter::write(const std::vector<THistoryEntry>& entries, qint64 maxBytes)
{
    try {
        storeEntries(entries, maxBytes);
        return;
    } catch (const dal::EngineError& error) {
        m_store.reset();
        if (!THistoryStore::isDamage(error)) {
            drop(entries.size(), error);
            return;
        }
        // The file has been renamed and m_store reset, so the second storeEntries opens a new
        // history file.
        THistoryStore::setAside(m_fileName, error.message());
    } catch (const std::exception& error) {
        m_store.reset();
        drop(entries.size(), error);
        return;
    }
    try {
        storeEntries(entries, maxBytes);
    } catch (const std::exception& error) {
        m_store.reset();
        drop(entries.size(), error);
    }
}

void THistoryWriter::drop(std::size_t count, const std::exception& error) const
{
    if (TraceEnabled())
        WriteTrace(QStringLiteral("THistoryWriter: %1 runs not written to %2: %3")
                       .arg(count)
                       .arg(m_fileName, EngineErrorText::messageOf(error)));
}

void THistoryWriter::storeEntries(const std::vector<THistoryEntry>& entries, qint64 maxBytes)
{
    // Opened on the first batch, and again after any failure has reset it.
    if (!m_store)
        m_store = std::make_unique<THistoryStore>(m_fileName, THistoryStore::Damage::SetAside);
    m_store->add(entries);
    m_store->trimTo(maxBytes);
}
