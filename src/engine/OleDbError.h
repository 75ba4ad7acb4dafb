#pragma once

#include "engine/DalError.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace dal {

// One individual error of an engine failure, in the engine's order.
struct EngineErrorItem
{
    int number = 0;  // native error number (SQLite's extended result code)
    QString message; // Unicode message text
};

// A failure reported by the database engine with a 32-bit result code, its
// message and the engine's collection of individual errors. Every EngineError
// is also an OleDbError: handlers test for EngineError first.
class OleDbError : public DalError
{
public:
    OleDbError(std::uint32_t resultCode, QString message, QList<EngineErrorItem> errors = {});

    // Result code in the HRESULT style; 0x80004005 (unspecified failure) for
    // every EngineError.
    std::uint32_t resultCode() const { return m_resultCode; }
    // The individual errors, in the engine's order; at least one for an EngineError.
    const QList<EngineErrorItem>& errors() const { return m_errors; }

private:
    std::uint32_t m_resultCode;
    QList<EngineErrorItem> m_errors;
};

} // namespace dal
