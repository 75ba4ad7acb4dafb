#pragma once

#include <QByteArray>
#include <QString>

namespace dal {

// GETDATE() and NEWID() in a table definition. The schema stores SQLite's own
// expression for each call (local time with milliseconds; a random upper-case
// version 4 GUID), so that every SQLite tool computes the same default; the
// catalogue and the scripts made from it show the call as the dialect writes it.
class StoredFunctions
{
public:
    // SQLite's expression for the call of the function named word ("getdate" or
    // "newid", in any letter case); empty for any other word.
    static QByteArray stored(const QByteArray& word);
    // The stored text with each of those expressions written back as its call.
    static QString written(const QString& storedText);
};

} // namespace dal
