#pragma once

namespace platform {

// Hands the heap's free pages back to the system. After a large temporary allocation
// (an engine's sort of a big result) the allocator keeps the freed memory for the
// process, which then holds it for as long as it runs.
void returnFreeMemory();

} // namespace platform
