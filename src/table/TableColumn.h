#pragma once

#include "engine/DataType.h"
#include "table/ByteArena.h"
#include "table/ChunkedArray.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace dal {

// The stored values of one field of a TVirtualTable: a null bitmap and either
// 64-bit numbers (integers, booleans, date-time milliseconds, or the bits of a
// double) or byte strings (text in UTF-8, binary values) in an arena.
// Appends never move stored values (see ChunkedArray, ByteArena).
class TableColumn
{
public:
    enum class Storage { Integer, Real, Bytes };

    explicit TableColumn(Storage storage) : m_storage(storage) {}
    static Storage storageFor(DataType type);

    Storage storage() const { return m_storage; }
    std::size_t size() const { return m_size; }

    void appendNull();
    void appendInteger(std::int64_t value)
    {
        pushNullBit(false);
        m_numbers.push_back(value);
    }
    void appendReal(double value);
    void appendBytes(const char* data, std::size_t length)
    {
        pushNullBit(false);
        m_pointers.push_back(m_arena.store(data, length));
        m_lengths.push_back(std::uint32_t(length));
    }

    void setNull(std::size_t row);
    void setInteger(std::size_t row, std::int64_t value);
    void setReal(std::size_t row, double value);
    void setBytes(std::size_t row, const char* data, std::size_t length);

    bool isNull(std::size_t row) const { return (m_nullWords[row >> 6] >> (row & 63)) & 1; }
    // Rows per word of the null bitmap: rows published to another thread in
    // multiples of it share no word with the rows appended after them.
    static constexpr std::size_t rowsPerNullWord = 64;
    std::int64_t integer(std::size_t row) const { return m_numbers[row]; }
    double real(std::size_t row) const;
    std::string_view bytes(std::size_t row) const { return {m_pointers[row], m_lengths[row]}; }
    // Cache hints ahead of reading a row out of order: its null bit and stored number or
    // place of bytes, then (once those are in) its bytes, which may span two cache lines.
    void prefetchCell(std::size_t row) const;
    void prefetchBytes(std::size_t row) const;

    // Turns the column into a byte-string column holding texts[row] for every
    // non-null row (texts in UTF-8, one per row).
    void replaceWithTexts(const std::vector<std::string>& texts);
    // Reorders the rows: new row i is old row order[i].
    void permute(const std::vector<int>& order);
    void clear();
    std::size_t memoryUsage() const;

private:
    void pushNullBit(bool null)
    {
        if ((m_size & 63) == 0)
            m_nullWords.push_back(0);
        if (null)
            m_nullWords[m_nullWords.size() - 1] |= std::uint64_t(1) << (m_size & 63);
        ++m_size;
    }
    void setNullBit(std::size_t row, bool null)
    {
        const std::uint64_t bit = std::uint64_t(1) << (row & 63);
        m_nullWords[row >> 6] = null ? (m_nullWords[row >> 6] | bit) : (m_nullWords[row >> 6] & ~bit);
    }

    Storage m_storage;
    std::size_t m_size = 0;
    ChunkedArray<std::uint64_t> m_nullWords; // bit set: the row's value is null
    ChunkedArray<std::int64_t> m_numbers;
    ChunkedArray<const char*> m_pointers;
    ChunkedArray<std::uint32_t> m_lengths;
    ByteArena m_arena;
};

} // namespace dal
