/*
 * Tests ChunkPipeline::run, which takes a producer that pushes byte chunks into a Sink and a
 * consumer that receives them. The tests require the producer to run on a thread other than the
 * caller, and the consumer to run on the caller's thread and see chunks in order. An exception
 * thrown on either side must end run by reaching the caller, and the other side must stop.
 */
#include "TestEnvironment.h"

#include "resultsets/ChunkPipeline.h"

#include <stdexcept>
#include <thread>

class TestChunkPipeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void consumesEveryChunkInOrderOnTheCallingThread()
    {
        const auto caller = std::this_thread::get_id();
        std::thread::id producerThread;
        QByteArray consumed;
        ChunkPipeline::run(
            [&](const ChunkPipeline::Sink& sink) {
                producerThread = std::this_thread::get_id();
                // 1000 chunks of varying length; comparing the exact concatenation below checks
                // both order and that none were lost or merged wrongly.
                for (int i = 0; i < 1000; ++i)
                    sink(QByteArray::number(i) + ' ');
            },
            [&](QByteArrayView chunk) {
                // A failed QCOMPARE here returns only from the lambda, but the failure is still
                // recorded for the test.
                QCOMPARE(std::this_thread::get_id(), caller);
                consumed.append(chunk);
            });
        QVERIFY(producerThread != caller);
        QByteArray expected;
        for (int i = 0; i < 1000; ++i)
            expected += QByteArray::number(i) + ' ';
        QCOMPARE(consumed, expected);
    }

    void producerFailureReachesTheCaller()
    {
        QByteArray consumed;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ChunkPipeline::run(
                                                         [](const ChunkPipeline::Sink& sink) {
                                                             sink("first");
                                                             throw std::runtime_error("broken");
                                                         },
                                                         [&](QByteArrayView chunk) { consumed.append(chunk); }));
        // The chunk sunk before the throw still reaches the consumer before the exception
        // surfaces.
        QCOMPARE(consumed, QByteArray("first"));
    }

    void consumerFailureStopsTheProducer()
    {
        int produced = 0;
        QVERIFY_THROWS_EXCEPTION(std::logic_error, ChunkPipeline::run(
                                                       [&](const ChunkPipeline::Sink& sink) {
                                                           for (int i = 0; i < 100000; ++i, ++produced)
                                                               sink("chunk");
                                                       },
                                                       [](QByteArrayView) { throw std::logic_error("full"); }));
        // produced stays below the loop bound only if the sink stopped the producer after the
        // consumer threw.
        QVERIFY(produced < 100000);
    }
};

TESSALY_TEST_MAIN(TestChunkPipeline)
#include "tst_chunkpipeline.moc"
