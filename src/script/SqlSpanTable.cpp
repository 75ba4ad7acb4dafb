/*
 * Fills the span table in the order the scanner tries its entries, and finds a multi-line span's
 * entry by its style.
 */
#include "script/SqlSpanTable.h"

namespace {

constexpr SqlColour red = 0xFF0000;
constexpr SqlColour green = 0x008000;

} // namespace

// The first entry whose start key matches at a position wins, so the order of the entries is part
// of the highlighting.
SqlSpanTable::SqlSpanTable()
    : m_entries{
          {"\"", "\"", SqlSpanExtent::WithinLine, red, 3, SqlStyle::String},
          {"'", "'", SqlSpanExtent::WithinLine, red, 3, SqlStyle::String},
          {"/*", "*/", SqlSpanExtent::AcrossLines, green, 2, SqlStyle::BlockComment},
          {"--", {}, SqlSpanExtent::ToLineEnd, green, 2, SqlStyle::Comment},
          {"\x01", {}, SqlSpanExtent::ToLineEnd, green, 2, SqlStyle::Comment},
          {"sys.", {}, SqlSpanExtent::StartKeyWord, green, 10, SqlStyle::SystemObject},
      }
{
}

// Only AcrossLines entries qualify because only their spans can still be open at a line's end; in
// this table that is the block comment alone.
const SqlSpanEntry* SqlSpanTable::multiLineSpanStyled(SqlStyle style) const
{
    for (const SqlSpanEntry& entry : m_entries) {
        if (entry.extent == SqlSpanExtent::AcrossLines && entry.style == style)
            return &entry;
    }
    return nullptr;
}
