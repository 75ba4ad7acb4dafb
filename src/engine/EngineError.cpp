#include "engine/EngineError.h"

namespace dal {

namespace {

QList<EngineErrorItem> withFirstError(int number, const QString& message, QList<EngineErrorItem> errors)
{
    if (errors.isEmpty())
        errors.append({number, message});
    return errors;
}

} // namespace

EngineError::EngineError(int number, QString message, std::uint8_t severity, std::uint8_t state, std::uint16_t line,
                         QList<EngineErrorItem> errors)
    : OleDbError(0x80004005u, message, withFirstError(number, message, std::move(errors)))
    , m_number(number)
    , m_severity(severity)
    , m_state(state)
    , m_line(line)
{
}

} // namespace dal
