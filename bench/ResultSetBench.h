#pragma once

#include "BenchContext.h"

// The result set figures of tessaly-bench, one line each; the time figures are
// ratios of CPU seconds over the bare sqlite3_step loop of the context (the
// wall-clock ratios go on notes):
//   store          storing the result set (definitions, rows, finishing)
//   bind           attaching it to a result view and painting one screen of cells
//   sort-nvarchar  a header click sorting the rows grid by the nvarchar(40) column, up to
//                  the sorted grid painted (the sort runs on a worker)
//   sort-float     the same by the float column
//   text-view      switching to the text view, up to its first painted screen
//   export-csv     writing the result set to a CSV file
//   export-json    writing it to a JSON file
//   export-sorted  writing it to a CSV file in the order of a sort by the nvarchar(40)
//                  column, over writing it in the stored order (a ratio of the two
//                  exports' CPU times, not over the bare loop; at most 1.5)
//   filter         "Display matching lines only" over all columns for a text in
//                  about 1% of the rows, up to the painted grid
//   find-last      Find next from the first row to the one match, in the last row
//   text-view-memory  resident memory added by showing the text view and
//                  scrolling it to the end, in MB (not a ratio)
//   grid-memory    resident memory added by the stored and shown result set,
//                  over the raw value bytes (not a time ratio)
//   grid-memory-sorted  the same for the rows read with ORDER BY name
// Only the figures the context wants are measured. Needs a QApplication.
void runResultSetBenchmarks(const BenchContext& context);
// The names of the figures above, in their order.
QStringList resultSetFigureNames();
