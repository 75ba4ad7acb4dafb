/*
 * Owns one block of raw memory: sizes from hugePageSize up are mapped anonymously and advised for
 * huge pages, smaller ones come from new[], and release undoes whichever path was taken, going by
 * m_mapped.
 */
#include "table/MemoryBlock.h"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace dal {

MemoryBlock::MemoryBlock(std::size_t size)
    : m_size(size)
{
    if (size >= hugePageSize) {
        void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // A failed mapping surfaces as std::bad_alloc, the same as a failing new[].
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        // Huge pages are a hint; the block is usable whether or not the kernel grants them.
        madvise(mapped, size, MADV_HUGEPAGE);
        m_data = static_cast<char*>(mapped);
        m_mapped = true;
    } else {
        m_data = new char[size];
    }
}

MemoryBlock::~MemoryBlock()
{
    release();
}

// The moved-from block is left holding nothing, so its destructor frees nothing twice.
MemoryBlock::MemoryBlock(MemoryBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_mapped(std::exchange(other.m_mapped, false))
{
}

MemoryBlock& MemoryBlock::operator=(MemoryBlock&& other) noexcept
{
    // A self-move would otherwise free the memory it then takes over.
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, false);
    }
    return *this;
}

void MemoryBlock::release()
{
    if (m_mapped)
        munmap(m_data, m_size);
    else
        delete[] m_data;
    m_data = nullptr;
}

} // namespace dal
