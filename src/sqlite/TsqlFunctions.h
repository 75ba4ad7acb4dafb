#pragma once

struct sqlite3;

namespace dal {

class ConnectionState;

// The T-SQL string, math and conversion functions that SQLite lacks or means
// differently, as SQL functions with their T-SQL meaning:
// LEN (without trailing blanks), CHARINDEX(find, text[, start]) and
// PATINDEX('%pattern%', text) (1-based, 0 when absent, ignoring case as the
// dialect's default collation does; the first position from which the pattern
// covers the rest of the text, LikePattern), SUBSTRING(value, start, length) (counting
// UTF-16 code units of a text as LEN does, bytes of a binary value; positions before 1
// count towards the length), REPLICATE, STUFF, STR(number[, length[,
// decimals]]), DATALENGTH (bytes: text counts two per UTF-16 code unit as
// nvarchar does), SPACE, NEWID, LOG (natural, or LOG(x, base)), ATN2, COT,
// SQRT and POWER (an invalid operation or an overflow is an error, never NaN or infinity),
// RAND([seed]), ROUND(x, n[, truncate]) with negative n (whole numbers in whole
// numbers, failing past the bigint range), and
// CONVERT('type', value[, style]) (CommandText quotes the type).
// Text results longer than SQLite's limit fail with the engine's "too big"
// error. The date functions are in TsqlDateFunctions.
class TsqlFunctions
{
public:
    // state: the connection's, which the functions that can run long ask
    // whether to stop (FunctionInterruption).
    static void install(sqlite3* db, ConnectionState* state);
};

} // namespace dal
