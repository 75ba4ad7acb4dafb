#pragma once

#include <cstddef>
#include <cstring>

#include "table/MemoryBlock.h"
#include <vector>

namespace dal {

// Storage for many byte strings that live as long as the arena: each copy
// gets a stable pointer. Blocks grow from 4 KiB to 4 MiB, so that small tables
// stay small; a value larger than a quarter block gets a block of its own.
class ByteArena
{
public:
    // Copies length bytes and returns where they now live.
    const char* store(const char* data, std::size_t length)
    {
        if (length == 0 || length > m_left)
            return storeInNewBlock(data, length);
        char* target = m_free;
        std::memcpy(target, data, length);
        m_free += length;
        m_left -= length;
        return target;
    }
    void clear();
    std::size_t memoryUsage() const { return m_allocated; }

private:
    const char* storeInNewBlock(const char* data, std::size_t length);

    std::vector<MemoryBlock> m_blocks;
    char* m_free = nullptr;
    std::size_t m_left = 0;
    std::size_t m_nextBlockSize = 4096;
    std::size_t m_allocated = 0;
};

} // namespace dal
