/*
 * Appends timestamped lines to trace.txt when tracing is on. An atomic flag serves the on/off
 * check, and a mutex keeps one writer at a time.
 */
#include "core/Trace.h"

#include "platform/ProgramFolder.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QStringEncoder>

#include <atomic>
#include <mutex>

namespace {

std::atomic<bool> traceEnabled{false};
std::mutex traceLock;

QString timestamp()
{
    const QLocale locale = QLocale::system();
    const QString format = locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') +
                           locale.timeFormat(QLocale::LongFormat);
    return locale.toString(QDateTime::currentDateTime(), format);
}

void appendLine(const QString& text)
{
    const QString line = timestamp() + QStringLiteral(": ") + text + QStringLiteral("\r\n");
    // The UTF-16LE encoder adds no byte-order mark, so lines appended over time stay one
    // continuous text.
    QStringEncoder toUtf16(QStringEncoder::Utf16LE);
    const QByteArray bytes = toUtf16.encode(line);
    QFile file(traceFilePath());
    // The owner-only permissions apply only when open creates the file; a failed open drops the
    // line.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append, QFile::ReadOwner | QFile::WriteOwner))
        file.write(bytes);
}

} // namespace

bool TraceEnabled()
{
    return traceEnabled.load();
}

void setTraceEnabled(bool enabled)
{
    traceEnabled.store(enabled);
}

QString traceFilePath()
{
    return platform::programFolder() + QStringLiteral("trace.txt");
}

void WriteTrace(const QString& text) noexcept
{
    // Checked before the lock is taken, so a disabled trace costs one atomic load.
    if (!TraceEnabled())
        return;
    try {
        const std::lock_guard<std::mutex> guard(traceLock);
        appendLine(text);
    } catch (...) {
        // A trace line must never disturb the caller.
    }
}
