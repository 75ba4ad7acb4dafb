#pragma once

#include <QString>

// The words a user types into the history's search box, turned into a full-text query.
namespace HistorySearchText {

// An FTS5 query that finds texts holding every typed word, the last one as a prefix (so the
// list filters as one types). Each word is quoted as a phrase, so that nothing the user
// types acts as query syntax. Empty when the text holds no letter or digit.
QString matchExpression(const QString& typed);

} // namespace HistorySearchText
