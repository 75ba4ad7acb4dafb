#pragma once

#include <QString>

#include <cstdint>

// The parameters of one search, copied by value between their owner, the find dialog and the
// search that runs. Every field starts as zero, false or empty.
struct TSearchParams
{
    QString Text;
    bool MatchCase = false;          // otherwise both sides are upper-cased before comparing
    std::int32_t Column = 0;         // field index searched when SelectedColumnOnly is set
    std::int32_t StartRow = 0;       // 1-based grid row where a search not from the top starts
    bool WholeWord = false;          // grid: the whole cell equals Text; text views: whole words
    bool SelectedColumnOnly = false;
    bool FromTop = false;            // start at the first row or the start of the text
    bool MatchingLines = false;      // grid: mark every matching row; text: highlight the matches

    bool operator==(const TSearchParams&) const = default;
};
