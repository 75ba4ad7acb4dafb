/*
 * Wraps UTF-8 bytes in a quote character and doubles every quote inside, so identifiers and string
 * literals share one routine.
 */
#include "dialect/SqlQuoting.h"

namespace dal::SqlQuoting {

namespace {

QByteArray enclosed(const QByteArray& utf8, char quote)
{
    QByteArray quoted;
    quoted.reserve(utf8.size() + 2);
    quoted += quote;
    for (const char c : utf8) {
        quoted += c;
        // Example: a"b as a name gives "a""b"; every other byte is copied unchanged.
        if (c == quote)
            quoted += quote;
    }
    quoted += quote;
    return quoted;
}

} // namespace

QByteArray name(const QByteArray& utf8)
{
    return enclosed(utf8, '"');
}

QByteArray name(const QString& name)
{
    return enclosed(name.toUtf8(), '"');
}

QByteArray literal(const QByteArray& utf8)
{
    return enclosed(utf8, '\'');
}

QByteArray literal(const QString& text)
{
    return enclosed(text.toUtf8(), '\'');
}

} // namespace dal::SqlQuoting
