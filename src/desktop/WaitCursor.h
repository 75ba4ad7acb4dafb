#pragma once

namespace desktop {

// Shows the hourglass cursor over the whole application for its lifetime, so that the
// cursor comes back on every way out of a long operation, exceptions included.
// Main thread only; nests.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace desktop
