#pragma once

#include "BenchContext.h"

// The figure expr of tessaly-bench: SELECT name + name, CAST(ratio AS money)
// over every row of the fixture table through TMSQuery (a concatenation of two
// nvarchar columns and a float cast to money, as the dialect means them), as a
// ratio of CPU seconds over a bare sqlite3_step loop reading the same columns
// (SELECT name, name, ratio), best of five each, taking turns. Both loops read
// every value in the form the engine hands it out.
void runExpressionBenchmark(const BenchContext& context);
