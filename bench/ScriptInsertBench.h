#pragma once

#include "BenchContext.h"

// The figure script-insert of tessaly-bench: a generated script of 100,000
// single-row INSERT statements (about 10 MB, GO every 1,000 lines) run through
// TMSQuery on a fresh database, as a ratio of CPU seconds over preparing and
// stepping the same statements directly through SQLite inside one transaction
// (best of five each, taking turns: the machine may be shared). Wall-clock
// times go on a note.
void runScriptInsertBenchmark(const BenchContext& context);
