#include "resultsets/ChunkPipeline.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t queuedChunksLimit = 8;

// Chunks handed from the producer to the consumer. Invariant: chunks are
// consumed in the order they were pushed; finished is set once, after the
// producer's last push; cancelled is set once, by the consumer's side. Consumed
// chunk buffers come back as spares, so that a long run reuses a few buffers.
class ChunkQueue
{
public:
    // False when the consumer side gave up; the producer should stop.
    bool push(QByteArrayView chunk)
    {
        std::unique_lock lock(m_mutex);
        m_spaceAvailable.wait(lock, [this] { return m_chunks.size() < queuedChunksLimit || m_cancelled; });
        if (m_cancelled)
            return false;
        std::string buffer;
        if (!m_spares.empty()) {
            buffer = std::move(m_spares.back());
            m_spares.pop_back();
        }
        buffer.assign(chunk.data(), std::size_t(chunk.size()));
        m_chunks.push_back(std::move(buffer));
        m_chunkAvailable.notify_one();
        return true;
    }

    // The next chunk; false once the producer finished and the queue is empty.
    bool pop(std::string& chunk)
    {
        std::unique_lock lock(m_mutex);
        m_chunkAvailable.wait(lock, [this] { return !m_chunks.empty() || m_finished; });
        if (m_chunks.empty())
            return false;
        chunk = std::move(m_chunks.front());
        m_chunks.pop_front();
        m_spaceAvailable.notify_one();
        return true;
    }

    void recycle(std::string&& buffer)
    {
        std::lock_guard lock(m_mutex);
        if (m_spares.size() < queuedChunksLimit)
            m_spares.push_back(std::move(buffer));
    }

    void finish()
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
        m_chunkAvailable.notify_all();
    }

    void cancel()
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        m_chunks.clear();
        m_spaceAvailable.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_chunkAvailable;
    std::condition_variable m_spaceAvailable;
    std::deque<std::string> m_chunks;
    std::vector<std::string> m_spares;
    bool m_finished = false;
    bool m_cancelled = false;
};

// Thrown inside the producer when the consumer gave up.
struct ConsumerGaveUp
{
};

} // namespace

void ChunkPipeline::run(const Producer& produce, const Consumer& consume)
{
    ChunkQueue queue;
    std::exception_ptr producerError;
    std::thread worker([&] {
        try {
            produce([&queue](QByteArrayView chunk) {
                if (!queue.push(chunk))
                    throw ConsumerGaveUp();
            });
        } catch (const ConsumerGaveUp&) {
        } catch (...) {
            producerError = std::current_exception();
        }
        queue.finish();
    });

    std::exception_ptr consumerError;
    try {
        std::string chunk;
        while (queue.pop(chunk)) {
            consume(QByteArrayView(chunk.data(), qsizetype(chunk.size())));
            queue.recycle(std::move(chunk));
            chunk = std::string();
        }
    } catch (...) {
        consumerError = std::current_exception();
        queue.cancel();
    }
    worker.join();
    if (consumerError)
        std::rethrow_exception(consumerError);
    if (producerError)
        std::rethrow_exception(producerError);
}
