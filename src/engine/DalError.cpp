/*
 * Stores the message with a UTF-8 copy made once for what().
 */
#include "engine/DalError.h"

namespace dal {

DalError::DalError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toStdString())
{
}

} // namespace dal
