#pragma once

#include "script/SqlStyle.h"

#include <QByteArray>

#include <vector>

enum class SqlSpanExtent {
    WithinLine,  // ends after the stop key, or at the end of the line when the line has none
    AcrossLines, // ends after the stop key, wherever it is; unclosed, it runs to the end of the text
    ToLineEnd,   // no stop key: ends at the end of the line
    StartKeyWord, // no stop key: the start key and the name that directly follows it
};

struct SqlSpanEntry
{
    QByteArray startKey; // ASCII, matched ignoring letter case
    QByteArray stopKey;  // empty for the extents without a stop key
    SqlSpanExtent extent;
    SqlColour foreground;
    int contextNumber;
    SqlStyle style;
};

// The highlighter's start/stop spans, in the order in which they are tried at a position.
class SqlSpanTable
{
public:
    SqlSpanTable();

    const std::vector<SqlSpanEntry>& entries() const { return m_entries; }
    // The entry whose spans are styled `style` and may continue on the next line, or nullptr.
    const SqlSpanEntry* multiLineSpanStyled(SqlStyle style) const;

private:
    std::vector<SqlSpanEntry> m_entries;
};
