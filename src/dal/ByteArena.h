#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace dal {

// Storage for many byte strings that live as long as the arena: each copy
// gets a stable pointer. Blocks grow from 4 KiB to 1 MiB; a value larger than
// a block gets a block of its own.
class ByteArena
{
public:
    // Copies length bytes and returns where they now live.
    const char* store(const char* data, std::size_t length);
    void clear();
    std::size_t memoryUsage() const { return m_allocated; }

private:
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_free = nullptr;
    std::size_t m_left = 0;
    std::size_t m_nextBlockSize = 4096;
    std::size_t m_allocated = 0;
};

} // namespace dal
