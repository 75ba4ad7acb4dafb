/*
 * Maps the two stored function calls to the SQLite expressions the schema keeps for them, both
 * ways: stored looks up an expression by the bare function name, and written turns stored text
 * back into calls by plain text replacement, which matches only where the expression appears byte
 * for byte.
 */
#include "dialect/StoredFunctions.h"

#include <array>
#include <utility>

namespace dal {

namespace {

const std::array<std::pair<const char*, const char*>, 2>& storedCalls()
{
    static const std::array<std::pair<const char*, const char*>, 2> calls = {{
        {"GETDATE()", "strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')"},
        {"NEWID()", "upper(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' || substr(hex(randomblob(2)), 2)"
                    " || '-' || substr('89AB', 1 + abs(random() % 4), 1) || substr(hex(randomblob(2)), 2) || '-'"
                    " || hex(randomblob(6)))"},
    }};
    return calls;
}

} // namespace

QByteArray StoredFunctions::stored(const QByteArray& word)
{
    for (const auto& [call, expression] : storedCalls()) {
        // chopped(2) drops the "()", so "GETDATE()" is compared as "GETDATE" with word, in any
        // letter case.
        if (QByteArray(call).chopped(2).compare(word, Qt::CaseInsensitive) == 0)
            return expression;
    }
    return {};
}

QString StoredFunctions::written(const QString& storedText)
{
    QString text = storedText;
    for (const auto& [call, expression] : storedCalls())
        text.replace(QString::fromLatin1(expression), QString::fromLatin1(call));
    return text;
}

} // namespace dal
