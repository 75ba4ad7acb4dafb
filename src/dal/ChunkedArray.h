#pragma once

#include "dal/MemoryBlock.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dal {

// A growable array of trivially copyable values in chunks that double in
// size (1024, 2048, 4096... values): O(1) access by index, appends never move
// existing values, small arrays stay small and large ones get large blocks.
template<typename T>
class ChunkedArray
{
public:
    std::size_t size() const { return m_size; }

    void push_back(T value)
    {
        if (m_size == m_capacity) {
            const std::size_t chunkSize = firstChunk << m_chunks.size();
            m_chunks.emplace_back(chunkSize * sizeof(T));
            m_capacity += chunkSize;
        }
        *slot(m_size) = value;
        ++m_size;
    }

    T operator[](std::size_t index) const { return *slot(index); }
    T& operator[](std::size_t index) { return *slot(index); }

    void clear()
    {
        m_chunks.clear();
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

    std::vector<MemoryBlock> m_chunks;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace dal
