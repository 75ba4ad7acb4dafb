#pragma once

#include <cstdint>

struct sqlite3_context;

namespace dal {

class ConnectionState;

// Lets a SQL function of the layer that can run long stop when the command
// calling it is cancelled or runs out of time: SQLite's progress handler, which
// stops statements, gets no control while a function computes. Such functions
// are registered with the connection's ConnectionState as their user data.
class FunctionInterruption
{
public:
    explicit FunctionInterruption(sqlite3_context* context);

    // Counts work done (any unit of about a nanosecond); every million units it
    // asks the executing command's stop signal whether to stop. True when the function must
    // stop: the call's result is then the interrupt error, which the query
    // reports as its cancel or time-out.
    bool stopAfter(std::int64_t work);

private:
    bool stopRequested() const;

    sqlite3_context* m_context;
    const ConnectionState* m_state;
    std::int64_t m_workSinceCheck = 0;
};

} // namespace dal
