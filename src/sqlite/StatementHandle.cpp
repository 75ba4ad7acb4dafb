/*
 * Moving a handle takes over its statement pointer and kind and leaves the source empty, so only
 * one handle ever releases a statement. Releasing hands a kept statement back to PreparedInserts
 * and finalises any other.
 */
#include "sqlite/StatementHandle.h"

#include "sqlite/PreparedInserts.h"

#include <sqlite3.h>

#include <utility>

namespace dal {

StatementHandle::StatementHandle(StatementHandle&& other) noexcept
    : m_statement(std::exchange(other.m_statement, nullptr))
    , m_kind(other.m_kind)
{
}

StatementHandle& StatementHandle::operator=(StatementHandle&& other) noexcept
{
    if (this != &other) {
        // The statement this handle held before is released first, so it is not lost when the
        // other's statement takes its place.
        release();
        m_statement = std::exchange(other.m_statement, nullptr);
        m_kind = other.m_kind;
    }
    return *this;
}

void StatementHandle::release() noexcept
{
    if (!m_statement)
        return;
    if (m_kind == Kind::Kept)
        PreparedInserts::release(m_statement);
    else
        sqlite3_finalize(m_statement);
    m_statement = nullptr;
}

} // namespace dal
