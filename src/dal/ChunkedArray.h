#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace dal {

// A growable array of trivially copyable values in fixed-size chunks: O(1)
// access by index, appends never move existing values, and memory grows by one
// chunk at a time (no doubling slack, no copy when growing).
template<typename T>
class ChunkedArray
{
public:
    static constexpr std::size_t chunkBits = 14;
    static constexpr std::size_t chunkSize = std::size_t(1) << chunkBits;

    std::size_t size() const { return m_size; }

    void push_back(T value)
    {
        if ((m_size & (chunkSize - 1)) == 0 && (m_size >> chunkBits) == m_chunks.size())
            m_chunks.push_back(std::make_unique_for_overwrite<T[]>(chunkSize));
        m_chunks[m_size >> chunkBits][m_size & (chunkSize - 1)] = value;
        ++m_size;
    }

    T operator[](std::size_t index) const { return m_chunks[index >> chunkBits][index & (chunkSize - 1)]; }
    T& operator[](std::size_t index) { return m_chunks[index >> chunkBits][index & (chunkSize - 1)]; }

    void clear()
    {
        m_chunks.clear();
        m_size = 0;
    }

    // Reorders the values: new value i is old value order[i].
    void permute(const std::vector<int>& order)
    {
        ChunkedArray<T> sorted;
        for (int index : order)
            sorted.push_back((*this)[std::size_t(index)]);
        *this = std::move(sorted);
    }

    std::size_t memoryUsage() const { return m_chunks.size() * chunkSize * sizeof(T); }

private:
    std::vector<std::unique_ptr<T[]>> m_chunks;
    std::size_t m_size = 0;
};

} // namespace dal
