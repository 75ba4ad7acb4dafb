/*
 * Runs an export on a std::thread. start() resets the shared counters and starts the progress
 * timer. The worker's run() streams ResultSetWriter output into a CommittedFile, commits only
 * after the last byte, and posts ended() back to the job's thread, which joins the worker and
 * emits finished(). The cancel flag and written count are atomics shared with the worker; the
 * timer reads the count on the job's thread to emit progressed(). stop() cancels and joins, so the
 * ended() it leaves queued finds nothing joinable and returns.
 */
#include "resultviews/TResultExportJob.h"

#include "core/EngineErrorText.h"
#include "core/Translation.h"
#include "platform/CommittedFile.h"

#include <QMetaObject>
#include <QTimer>

namespace {

constexpr int progressInterval = 200;

} // namespace

TResultExportJob::TResultExportJob(QObject* parent) : QObject(parent), m_progressTimer(new QTimer(this))
{
    m_progressTimer->setInterval(progressInterval);
    // The timer samples the atomic count every 200 ms on the job's thread, so the worker never
    // emits a signal itself.
    connect(m_progressTimer, &QTimer::timeout, this, [this] { Q_EMIT progressed(m_written.load(), m_total); });
}

TResultExportJob::~TResultExportJob()
{
    // The worker uses this object, so the destructor waits for it to end.
    stop();
}

void TResultExportJob::stop()
{
    cancel();
    if (m_thread.joinable())
        m_thread.join();
    m_progressTimer->stop();
}

bool TResultExportJob::start(const TResultSetDataLink& store, ExportLayout layout, ExportFormat format,
                             const QString& fileName)
{
    if (isRunning())
        return false;
    m_cancelled = false;
    m_written = 0;
    m_total = qsizetype(layout.records.size());
    m_progressTimer->start();
    // The store is captured by reference and must outlive the worker; the layout is moved in, so
    // the worker owns it.
    m_thread = std::thread([this, &store, layout = std::move(layout), format, fileName]() mutable {
        run(store, std::move(layout), format, fileName);
    });
    return true;
}

// Worker thread: reports only through ended(), queued to the job's thread.
void TResultExportJob::run(const TResultSetDataLink& store, ExportLayout layout, ExportFormat format,
                           const QString& fileName)
{
    bool written = false;
    bool cancelled = false;
    QString message;
    try {
        // Anything thrown before commit() leaves the file uncommitted, so no new file takes the
        // name.
        platform::CommittedFile file(fileName);
        ResultSetWriter writer(store, std::move(layout));
        writer.setCancelFlag(&m_cancelled);
        writer.setProgress([this](qsizetype records) { m_written = records; });
        writer.write(format, [&file](QByteArrayView bytes) { file.write(bytes); });
        file.commit();
        written = true;
    } catch (const ExportCancelled&) {
        // A cancellation is reported as cancelled, with no message.
        cancelled = true;
    } catch (const std::exception& error) {
        message = tr_("%1 could not be written: %2").arg(fileName, EngineErrorText::messageOf(error));
    }
    // The results are copied into the call because run's locals end with it; the queued connection
    // makes ended() run on the job's thread.
    QMetaObject::invokeMethod(this, [this, written, cancelled, message] { ended(written, cancelled, message); },
                              Qt::QueuedConnection);
}

void TResultExportJob::ended(bool written, bool cancelled, const QString& message)
{
    // After stop() has joined the thread, this returns without finished(), as stop() promises.
    if (!m_thread.joinable())
        return;
    m_thread.join();
    m_progressTimer->stop();
    Q_EMIT finished(written, cancelled, message);
}
