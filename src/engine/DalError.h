#pragma once

#include <QString>

#include <exception>
#include <string>

namespace dal {

// Every failure the data access layer raises derives from this class; the
// user interface catches it (or std::exception) where the user acted. A plain
// DalError is a failure of the layer itself, for example
// "Query must return exactly one result set - use Execute".
class DalError : public std::exception
{
public:
    explicit DalError(QString message);

    // The Unicode message, shown to the user as it stands.
    const QString& message() const { return m_message; }
    // The message in UTF-8.
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

} // namespace dal
