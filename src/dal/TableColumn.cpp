/*
 * Holds one column as parallel arrays. m_nulls has one flag per row. Integer and Real storage keep
 * the value in m_numbers, with a double kept as its bit pattern. Bytes storage keeps a pointer
 * from m_arena in m_pointers and a length in m_lengths. The append calls add a row and the set
 * calls overwrite an existing one. Row n sits at index n in each array only while every call
 * matches the column's storage.
 */
#include "dal/TableColumn.h"

#include <bit>

namespace dal {

// Booleans and every date or time type are kept as integers; Float, Currency and Bcd as reals; any
// other type as bytes.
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

// A null row still takes a slot in the storage's arrays (0, or an empty pointer with length 0), so
// later rows keep their indexes.
void TableColumn::appendNull()
{
    m_nulls.push_back(true);
    if (m_storage == Storage::Bytes) {
        m_pointers.push_back("");
        m_lengths.push_back(0);
    } else {
        m_numbers.push_back(0);
    }
}

// Only for Integer or Real storage: the byte arrays get no entry, so a Bytes column would fall out
// of step.
void TableColumn::appendInteger(std::int64_t value)
{
    m_nulls.push_back(false);
    m_numbers.push_back(value);
}

void TableColumn::appendReal(double value)
{
    m_nulls.push_back(false);
    // std::bit_cast keeps the double's exact bits in the int64 slot, and real() casts them back,
    // so 2.5 reads back as exactly 2.5.
    m_numbers.push_back(std::bit_cast<std::int64_t>(value));
}

void TableColumn::appendBytes(const char* data, std::size_t length)
{
    m_nulls.push_back(false);
    m_pointers.push_back(m_arena.store(data, length));
    m_lengths.push_back(std::uint32_t(length));
}

// row must already exist (below the count of appended rows); the vectors are indexed without a
// check.
void TableColumn::setNull(std::size_t row)
{
    m_nulls[row] = true;
    if (m_storage == Storage::Bytes) {
        m_pointers[row] = "";
        m_lengths[row] = 0;
    } else {
        m_numbers[row] = 0;
    }
}

void TableColumn::setInteger(std::size_t row, std::int64_t value)
{
    m_nulls[row] = false;
    m_numbers[row] = value;
}

void TableColumn::setReal(std::size_t row, double value)
{
    m_nulls[row] = false;
    m_numbers[row] = std::bit_cast<std::int64_t>(value);
}

void TableColumn::setBytes(std::size_t row, const char* data, std::size_t length)
{
    m_nulls[row] = false;
    m_pointers[row] = m_arena.store(data, length);
    m_lengths[row] = std::uint32_t(length);
}

double TableColumn::real(std::size_t row) const
{
    return std::bit_cast<double>(m_numbers[row]);
}

// The null flags are copied first because clear() empties them. texts needs an entry for every row
// that is not null, at the same index. Null rows stay null, and afterwards the column has Bytes
// storage.
void TableColumn::replaceWithTexts(const std::vector<std::string>& texts)
{
    const std::vector<bool> nulls = m_nulls;
    clear();
    m_storage = Storage::Bytes;
    for (std::size_t row = 0; row < nulls.size(); ++row) {
        if (nulls[row])
            appendNull();
        else
            appendBytes(texts[row].data(), texts[row].size());
    }
}

// order[i] is the old row that becomes row i. For example, order {2, 0, 1} puts old row 2 first.
// Only the arrays of the column's storage are reordered, and order's size gives the new row count.
void TableColumn::permute(const std::vector<int>& order)
{
    std::vector<bool> nulls(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        nulls[i] = m_nulls[std::size_t(order[i])];
    m_nulls = std::move(nulls);
    if (m_storage == Storage::Bytes) {
        m_pointers.permute(order);
        m_lengths.permute(order);
    } else {
        m_numbers.permute(order);
    }
}

// The storage kind stays as it was; m_nulls is also shrunk so that memoryUsage stops counting its
// old capacity.
void TableColumn::clear()
{
    m_nulls.clear();
    m_nulls.shrink_to_fit();
    m_numbers.clear();
    m_pointers.clear();
    m_lengths.clear();
    m_arena.clear();
}

std::size_t TableColumn::memoryUsage() const
{
    // The null flags are counted at one bit each, since std::vector<bool> packs them.
    return m_nulls.capacity() / 8 + m_numbers.memoryUsage() + m_pointers.memoryUsage() + m_lengths.memoryUsage()
        + m_arena.memoryUsage();
}

} // namespace dal
