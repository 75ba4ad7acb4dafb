#pragma once

#include <QString>

#include <stdexcept>

// A failed script file command, carrying the heading and the text of its error message.
class ScriptFileError : public std::runtime_error
{
public:
    ScriptFileError(const QString& heading, const QString& text);

    const QString& heading() const { return m_heading; }
    const QString& text() const { return m_text; }

private:
    QString m_heading;
    QString m_text;
};
