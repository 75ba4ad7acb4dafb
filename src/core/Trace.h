#pragma once

#include <QString>

// Diagnostic tracing to "trace.txt" in the program folder. Off unless switched on
// (the main window does so for the command-line switch "DEBUG"); while it is off no
// trace file is created or written. A trace file it creates is readable by the user alone.

bool TraceEnabled();
void setTraceEnabled(bool enabled);

QString traceFilePath();

// Appends "<short date> <long time>: <text>" and CR LF to the trace file as UTF-16
// little-endian text without a byte-order mark. Callable from any thread: one lock
// serialises the writers, and each call opens and closes the file. Never raises; a line
// that cannot be written is lost.
void WriteTrace(const QString& text) noexcept;
