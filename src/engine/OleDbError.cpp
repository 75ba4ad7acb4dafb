/*
 * Builds an OleDbError that hands its message to DalError and stores the result code and error
 * list.
 */
#include "engine/OleDbError.h"

namespace dal {

OleDbError::OleDbError(std::uint32_t resultCode, QString message, QList<EngineErrorItem> errors)
    : DalError(std::move(message))
    , m_resultCode(resultCode)
    , m_errors(std::move(errors))
{
}

} // namespace dal
