#pragma once

#include "BenchContext.h"

#include <QStringList>

// The figures of results that stream, one line each, against the bare loop of the
// context (wall-clock ratios: they measure waiting, not work):
//   first-rows  from resuming the script execution thread on the query to the first
//               chunk of rows shown by a result grid
//   sort-ui     the time a header click that sorts the name column blocks the
//               user-interface thread (the sort itself runs on a worker)
//   cli-memory  peak resident growth while tessaly-cli's runner (TCommandLineRunner, in
//               this process) writes the result as text to /dev/null, in MB
//   cli-memory-csv  the same with --format csv, less that of the query returning no
//               rows: the memory the rows add, in MB (at most 10)
// Runs those the context wants. Needs a QApplication.
void runStreamingBenchmarks(const BenchContext& context);
// The names of the figures above.
QStringList streamingFigureNames();
