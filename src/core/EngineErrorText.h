#pragma once

#include <QStringList>

#include <exception>
#include <optional>

namespace dal {
class EngineError;
}

// The texts an engine error, or any other failure, is shown with, wherever the program
// shows one.
class EngineErrorText
{
public:
    // "Level %d, State %d, Line %d" with the severity class, state and line.
    static QString heading(const dal::EngineError& error);
    // One errorLine per individual error, in the engine's order.
    static QStringList errorLines(const dal::EngineError& error);
    // "SQL error %d: %s" with an error's number and message.
    static QString errorLine(int number, const QString& message);
    // The heading followed by the error lines: how a failed run reports the error.
    static QStringList lines(const dal::EngineError& error);
    // The message of any failure: a DalError's own message, else the text of what() (UTF-8).
    static QString messageOf(const std::exception& error);
    // The lines any failure is reported with: an engine error's lines(), else its message.
    static QStringList messageLines(const std::exception& error);
    // The line number a heading names; none for any other text.
    static std::optional<int> lineOfHeading(const QString& text);
};
