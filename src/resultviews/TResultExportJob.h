#pragma once

#include "resultsets/ResultSetWriter.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <thread>

class QTimer;
class TResultSetDataLink;

// Writes a result set to a file on a worker thread. The file takes its name only when the
// whole result set is written: a cancelled or failed export leaves no file behind and an
// earlier file of that name as it was. While a job runs, the store must not change.
class TResultExportJob : public QObject
{
    Q_OBJECT
public:
    explicit TResultExportJob(QObject* parent = nullptr);
    ~TResultExportJob() override;

    bool isRunning() const { return m_thread.joinable(); }
    // Starts writing; false when an export is already running.
    bool start(const TResultSetDataLink& store, ExportLayout layout, ExportFormat format, const QString& fileName);
    void cancel() { m_cancelled = true; }
    // Cancels a running export and waits for its thread; no finished() follows.
    void stop();

Q_SIGNALS:
    // Records written so far, out of total, a few times a second.
    void progressed(qsizetype written, qsizetype total);
    // The export ended: written (the file is in place), cancelled, or failed with the message.
    void finished(bool written, bool cancelled, const QString& message);

private:
    void run(const TResultSetDataLink& store, ExportLayout layout, ExportFormat format, const QString& fileName);
    void ended(bool written, bool cancelled, const QString& message);

    std::thread m_thread;
    std::atomic_bool m_cancelled = false;
    std::atomic<qsizetype> m_written = 0;
    qsizetype m_total = 0;
    QTimer* m_progressTimer;
};
