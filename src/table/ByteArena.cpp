/*
 * Holds the slow path of ByteArena::store, taking a new block when the current one cannot hold the
 * value, and clear, which returns the arena to its starting state.
 */
#include "table/ByteArena.h"

#include <algorithm>
#include <cstring>

namespace dal {

namespace {

// Blocks stop doubling at 4 MiB, twice the size from which MemoryBlock maps memory directly.
constexpr std::size_t largestBlock = 2 * MemoryBlock::hugePageSize;

} // namespace

const char* ByteArena::storeInNewBlock(const char* data, std::size_t length)
{
    // Zero bytes need no storage; a literal gives a pointer valid for the program's life.
    if (length == 0)
        return "";
    {
        // Example: with m_nextBlockSize 8192, a 3000-byte value exceeds 2048 and gets an exactly
        // sized block, while a 2000-byte value opens an 8192-byte block, after which the next size
        // becomes 16384.
        if (length > m_nextBlockSize / 4) {
            // A large value gets its own block; the current block keeps its free space.
            m_blocks.emplace_back(length);
            m_allocated += length;
            std::memcpy(m_blocks.back().data(), data, length);
            return m_blocks.back().data();
        }
        m_blocks.emplace_back(m_nextBlockSize);
        m_allocated += m_nextBlockSize;
        m_free = m_blocks.back().data();
        m_left = m_nextBlockSize;
        m_nextBlockSize = std::min(largestBlock, m_nextBlockSize * 2);
    }
    char* target = m_free;
    std::memcpy(target, data, length);
    m_free += length;
    m_left -= length;
    return target;
}

void ByteArena::clear()
{
    // Freeing the blocks invalidates every pointer store has returned.
    m_blocks.clear();
    m_free = nullptr;
    m_left = 0;
    m_nextBlockSize = 4096;
    m_allocated = 0;
}

} // namespace dal
