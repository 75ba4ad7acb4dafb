#pragma once

#include "resultsets/DisplayLimits.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <string>
#include <vector>

namespace dal {
class TVirtualTable;
struct FieldDef;
} // namespace dal

class TextLineWriter;

// Writes a result set as fixed-width text: a header line with the column names,
// a line of dashes, then one line per row. Column widths come from the field
// definitions (data type and declared size), never from the values: longer
// values are cut, shorter ones padded with blanks, lengths counted in display
// cells (DisplayWidth: a wide character takes two, a combining mark none), so
// that the columns line up on a screen of fixed-pitch cells; a text column is
// at most as wide as the text display limit. A column whose data type has no
// width (0) is left out. Every line ends with a blank followed by "\r\n".
//
// The engine has no widgets: the text goes to a sink in chunks, each ending at
// a line end, so that a string or standard output can take it; or, after
// prepare(), one line at a time for a view that shows only some lines
// (ResultTextLines). The text is built in UTF-8; renderUtf8() hands it out as
// it is, render() converts each chunk to UTF-16.
class TResultSetToTextRenderEngine
{
public:
    using Sink = std::function<void(QStringView chunk)>;
    using Utf8Sink = std::function<void(QByteArrayView chunk)>;

    explicit TResultSetToTextRenderEngine(DisplayLimits limits = {});

    void setDisplayLimits(DisplayLimits limits) { m_limits = limits; }
    DisplayLimits displayLimits() const { return m_limits; }

    // Renders the header and every row of table into sink. The widths of the
    // last rendering stay readable through widths().
    void render(const dal::TVirtualTable& table, const Sink& sink);
    void renderUtf8(const dal::TVirtualTable& table, const Utf8Sink& sink);
    // Writes the rows of table (after the header and dashes when asked) with the
    // widths of the last prepare(): for a result set written in parts as it is read.
    void writeUtf8(const dal::TVirtualTable& table, const Utf8Sink& sink, bool withHeader) const;
    QString renderToString(const dal::TVirtualTable& table);

    // --- single lines, for views that render only the lines they show ---
    // Takes the widths and the locale's separators for table, as render() does
    // before its first line; afterwards the line functions below read the table
    // without changing the engine (so several threads may call them at once).
    void prepare(const dal::TVirtualTable& table);
    // Display cells of every line of the prepared table without its "\r\n":
    // the text is fixed-width, so every line is equally wide, also one whose
    // values hold line breaks (a control character takes one cell).
    int lineWidth() const;
    // Lines as render() writes them, "\r\n" included, appended as UTF-8.
    static constexpr int headerLine = -2;
    static constexpr int dashesLine = -1;
    // record is a 0-based record of the table, or headerLine, or dashesLine.
    void appendLineUtf8(const dal::TVirtualTable& table, int record, std::string& target) const;

    // One width per field of the last rendered table; 0 for a column left out.
    const std::vector<int>& widths() const { return m_widths; }

    // The width of a column of that definition, raised to the name's width in
    // cells and to at least 4; 0 when the data type is not rendered.
    static int columnWidth(const dal::FieldDef& field, DisplayLimits limits);

private:
    void computeWidths(const dal::TVirtualTable& table);
    void writeHeader(const dal::TVirtualTable& table, TextLineWriter& writer) const;
    void writeDashes(const dal::TVirtualTable& table, TextLineWriter& writer) const;
    void writeRow(const dal::TVirtualTable& table, int row, TextLineWriter& writer) const;
    void writeValue(const dal::TVirtualTable& table, int row, int field, TextLineWriter& writer) const;
    void writeBinary(const dal::TVirtualTable& table, int row, int field, TextLineWriter& writer) const;
    void writeDateTime(const dal::TVirtualTable& table, int row, int field, TextLineWriter& writer) const;
    void writeMemo(const dal::TVirtualTable& table, int row, int field, TextLineWriter& writer) const;

    DisplayLimits m_limits;
    std::vector<int> m_widths;
    // Per field: date-times read as milliseconds (see readsDateTimesAsMilliseconds).
    std::vector<bool> m_millisecondDateTimes;
    QChar m_decimalPoint = QLatin1Char('.');
    QChar m_timeSeparator = QLatin1Char(':');
};
