#pragma once

#include <QByteArrayView>

#include <functional>

// Runs a producer of text chunks on a worker thread while the calling thread
// consumes the chunks in order, so that producing (rendering) and consuming
// (filling a text view, which must happen on the user-interface thread) overlap.
//
// The producer gets a sink; every chunk it passes is copied and queued (at most
// a few chunks wait at a time). run() returns when the producer has finished
// and every chunk was consumed; an exception of the producer is raised again on
// the calling thread, an exception of the consumer stops the producer at its
// next chunk and is raised once the worker has ended. While run() works, the
// producer alone may touch what it reads.
class ChunkPipeline
{
public:
    using Sink = std::function<void(QByteArrayView chunk)>;
    using Producer = std::function<void(const Sink& sink)>;
    using Consumer = std::function<void(QByteArrayView chunk)>;

    static void run(const Producer& produce, const Consumer& consume);
};
