#pragma once

#include <cstddef>

namespace dal {

// One owned block of raw memory for the in-memory table's storage. Blocks of
// 2 MiB and more are mapped directly and marked for transparent huge pages,
// which spares the kernel most page faults when millions of values are copied.
class MemoryBlock
{
public:
    // An empty block, holding no memory.
    MemoryBlock() = default;
    explicit MemoryBlock(std::size_t size);
    ~MemoryBlock();
    MemoryBlock(MemoryBlock&& other) noexcept;
    MemoryBlock& operator=(MemoryBlock&& other) noexcept;
    MemoryBlock(const MemoryBlock&) = delete;
    MemoryBlock& operator=(const MemoryBlock&) = delete;

    char* data() const { return m_data; }
    std::size_t size() const { return m_size; }

    static constexpr std::size_t hugePageSize = 2 * 1024 * 1024;

private:
    void release();

    char* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_mapped = false;
};

} // namespace dal
