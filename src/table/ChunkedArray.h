#pragma once

#include "table/MemoryBlock.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dal {

// A growable array of trivially copyable values in chunks that double in
// size (1024, 2048, 4096... values): O(1) access by index, appends never move
// existing values, small arrays stay small and large ones get large blocks.
//
// The chunk directory has a fixed size, so an append writes only memory that
// no earlier value lives in: another thread may read the values below a count
// handed to it (with the ordering of a mutex or an atomic) while appends go on.
template<typename T>
class ChunkedArray
{
public:
    std::size_t size() const { return m_size; }

    void push_back(T value)
    {
        if (m_size == m_capacity) {
            const std::size_t chunkSize = firstChunk << m_chunkCount;
            m_chunks[m_chunkCount++] = MemoryBlock(chunkSize * sizeof(T));
            m_capacity += chunkSize;
        }
        *slot(m_size) = value;
        ++m_size;
    }

    T operator[](std::size_t index) const { return *slot(index); }
    T& operator[](std::size_t index) { return *slot(index); }
    // Asks for the value's cache line ahead of a read; index must be below size().
    void prefetch(std::size_t index) const { __builtin_prefetch(slot(index)); }

    void clear()
    {
        for (std::size_t chunk = 0; chunk < m_chunkCount; ++chunk)
            m_chunks[chunk] = MemoryBlock();
        m_chunkCount = 0;
        m_size = 0;
        m_capacity = 0;
    }

    // Reorders the values: new value i is old value order[i].
    void permute(const std::vector<int>& order)
    {
        ChunkedArray<T> sorted;
        for (int index : order)
            sorted.push_back((*this)[std::size_t(index)]);
        *this = std::move(sorted);
    }

    std::size_t memoryUsage() const { return m_capacity * sizeof(T); }

private:
    static constexpr std::size_t firstChunk = 1024;

    // Chunk k holds the values from firstChunk * (2^k - 1) on.
    T* slot(std::size_t index) const
    {
        const std::size_t scaled = index / firstChunk + 1;
        const int chunk = std::bit_width(scaled) - 1;
        const std::size_t offset = index - firstChunk * ((std::size_t(1) << chunk) - 1);
        return reinterpret_cast<T*>(m_chunks[std::size_t(chunk)].data()) + offset;
    }

    // Chunk k holds firstChunk << k values: 40 chunks are far more than memory holds.
    std::array<MemoryBlock, 40> m_chunks{};
    std::size_t m_chunkCount = 0;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace dal
