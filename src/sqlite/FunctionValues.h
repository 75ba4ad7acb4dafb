#pragma once

#include <QString>

struct sqlite3_context;
struct sqlite3_value;

namespace dal {

// Argument and result values of the layer's SQL functions.
class FunctionValues
{
public:
    // The argument as Unicode text (numbers in SQLite's text form).
    static QString text(sqlite3_value* value);
    // Sets the function's result to the text, as UTF-8.
    static void setText(sqlite3_context* context, const QString& text);
    // Fails the function call with the message.
    static void fail(sqlite3_context* context, const QString& message);
};

} // namespace dal
