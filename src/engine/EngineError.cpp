/*
 * Builds an engine error on OleDbError with a fixed result code, passing it an error collection
 * that is never empty.
 */
#include "engine/EngineError.h"

namespace dal {

namespace {

QList<EngineErrorItem> withFirstError(int number, const QString& message, QList<EngineErrorItem> errors)
{
    // Given no individual errors, the error itself becomes the only item, so the first item's
    // number and message match this error's.
    if (errors.isEmpty())
        errors.append({number, message});
    return errors;
}

} // namespace

EngineError EngineError::inStatement(const QString& message, int line)
{
    return EngineError(statementErrorNumber, message, 16, 1, line);
}

EngineError::EngineError(int number, QString message, std::uint8_t severity, std::uint8_t state, int line,
                         QList<EngineErrorItem> errors)
    : OleDbError(0x80004005u, message, withFirstError(number, message, std::move(errors)))
    , m_number(number)
    , m_severity(severity)
    , m_state(state)
    , m_line(line)
{
}

} // namespace dal
