/*
 * Stores one column of a table as a null bitmap plus either 64-bit numbers or pointers and lengths
 * of bytes kept in an arena, chosen once by the storage kind. Appends grow the bitmap one 64-bit
 * word per 64 rows, and every row has an entry in the value arrays, null or not. Setters overwrite
 * a row in place, and replaceWithTexts and permute rebuild the bitmap and value arrays together.
 */
#include "table/TableColumn.h"

#include <algorithm>
#include <bit>

namespace dal {

// Every type not listed here, text and binary ones included, falls through to byte storage.
TableColumn::Storage TableColumn::storageFor(DataType type)
{
    switch (type) {
    case DataType::SmallInt:
    case DataType::Integer:
    case DataType::Word:
    case DataType::LargeInt:
    case DataType::AutoInc:
    case DataType::Boolean:
    case DataType::Date:
    case DataType::Time:
    case DataType::DateTime:
    case DataType::TimeStamp:
        return Storage::Integer;
    case DataType::Float:
    case DataType::Currency:
    case DataType::Bcd:
        return Storage::Real;
    default:
        return Storage::Bytes;
    }
}

void TableColumn::appendNull()
{
    // A null row still takes a slot in the value arrays, holding zero or an empty string, so row
    // indexes stay the same across the bitmap and the values.
    pushNullBit(true);
    if (m_storage == Storage::Bytes) {
        m_pointers.push_back("");
        m_lengths.push_back(0);
    } else {
        m_numbers.push_back(0);
    }
}

void TableColumn::appendReal(double value)
{
    pushNullBit(false);
    // Reals share m_numbers with integers as their raw bits; real() casts them back, so 1.5 stored
    // here reads back as exactly 1.5.
    m_numbers.push_back(std::bit_cast<std::int64_t>(value));
}

void TableColumn::setNull(std::size_t row)
{
    setNullBit(row, true);
    if (m_storage == Storage::Bytes) {
        // The old value is wiped as well, so a null row reads as zero or empty, just as one
        // appended by appendNull does.
        m_pointers[row] = "";
        m_lengths[row] = 0;
    } else {
        m_numbers[row] = 0;
    }
}

void TableColumn::setInteger(std::size_t row, std::int64_t value)
{
    setNullBit(row, false);
    m_numbers[row] = value;
}

void TableColumn::setReal(std::size_t row, double value)
{
    setNullBit(row, false);
    m_numbers[row] = std::bit_cast<std::int64_t>(value);
}

void TableColumn::setBytes(std::size_t row, const char* data, std::size_t length)
{
    setNullBit(row, false);
    m_pointers[row] = m_arena.store(data, length);
    m_lengths[row] = std::uint32_t(length);
}

double TableColumn::real(std::size_t row) const
{
    return std::bit_cast<double>(m_numbers[row]);
}

void TableColumn::prefetchCell(std::size_t row) const
{
    // The null bit of a row lives in word row / 64; for example, row 130 is bit 2 of word 2.
    m_nullWords.prefetch(row >> 6);
    if (m_storage == Storage::Bytes) {
        m_pointers.prefetch(row);
        m_lengths.prefetch(row);
    } else {
        m_numbers.prefetch(row);
    }
}

void TableColumn::prefetchBytes(std::size_t row) const
{
    if (m_storage != Storage::Bytes)
        return;
    const char* bytes = m_pointers[row];
    __builtin_prefetch(bytes);
    // Touches the first and the last byte. A length of 0 counts as 1, so an empty value only
    // touches its own pointer; a length of 100 touches bytes + 99.
    __builtin_prefetch(bytes + std::max<std::uint32_t>(m_lengths[row], 1) - 1);
}

void TableColumn::replaceWithTexts(const std::vector<std::string>& texts)
{
    // The null flags are copied first because clear() drops the bitmap. The storage is switched
    // after clear(), so appendNull adds empty byte slots. texts needs at least size() entries, and
    // those of null rows are ignored.
    std::vector<bool> nulls(m_size);
    for (std::size_t row = 0; row < m_size; ++row)
        nulls[row] = isNull(row);
    clear();
    m_storage = Storage::Bytes;
    for (std::size_t row = 0; row < nulls.size(); ++row) {
        if (nulls[row])
            appendNull();
        else
            appendBytes(texts[row].data(), texts[row].size());
    }
}

void TableColumn::permute(const std::vector<int>& order)
{
    // The new bitmap is built apart from the old one, because isNull still reads the old row
    // numbers. With order {2,0,1}, new row 0 takes the null bit of old row 2. The row count stays
    // as it was.
    ChunkedArray<std::uint64_t> words;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if ((i & 63) == 0)
            words.push_back(0);
        if (isNull(std::size_t(order[i])))
            words[i >> 6] |= std::uint64_t(1) << (i & 63);
    }
    m_nullWords = std::move(words);
    if (m_storage == Storage::Bytes) {
        m_pointers.permute(order);
        m_lengths.permute(order);
    } else {
        m_numbers.permute(order);
    }
}

void TableColumn::clear()
{
    m_nullWords.clear();
    m_size = 0;
    m_numbers.clear();
    m_pointers.clear();
    m_lengths.clear();
    // Clearing the arena ends every string_view that bytes() has handed out.
    m_arena.clear();
}

std::size_t TableColumn::memoryUsage() const
{
    return m_nullWords.memoryUsage() + m_numbers.memoryUsage() + m_pointers.memoryUsage() + m_lengths.memoryUsage()
        + m_arena.memoryUsage();
}

} // namespace dal
