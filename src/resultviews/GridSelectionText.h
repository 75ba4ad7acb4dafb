#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QTableView;
class TResultSetDataLink;
class VirtualGridModel;

// The selected cells of a rows grid as text for the clipboard: one line per grid row
// that holds a selected cell, in grid order, and in it the texts (as the grid shows
// them) of the cells of every column that holds one, in the order the user arranged the
// columns, separated by tabs; a cell of those rows and columns that is not selected
// gives an empty text. With headers, a line of those columns' captions comes first.
// Lines are separated by line feeds, so that one cell gives its text alone.
//
// Everything it needs of the grid (the rows' records, the selection's ranges) is taken
// at construction, so that the text can be built on a worker while the grid goes on
// sorting or scrolling; the store must stay filled until the text is built.
class GridSelectionText
{
public:
    GridSelectionText(const QTableView& grid, const VirtualGridModel& model, bool withHeaders);

    bool isEmpty() const { return m_records.empty() || m_fields.empty(); }
    qint64 rowCount() const { return qint64(m_records.size()); }
    qint64 cellCount() const { return rowCount() * qint64(m_fields.size()); }

    // Appends the text to target a row at a time; asks proceed(rows done) every few
    // thousand rows and stops, returning false, when it answers false.
    bool appendText(const TResultSetDataLink& store, QString& target,
                    const std::function<bool(qint64 rowsDone)>& proceed = {}) const;

private:
    // A rectangle of selected cells: grid rows and logical columns, both ends included.
    struct Range
    {
        int top;
        int bottom;
        int left;
        int right;
    };

    bool isSelected(int row, int column) const;

    std::vector<Range> m_ranges;
    std::vector<int> m_rows;    // grid rows holding a selected cell, ascending
    std::vector<int> m_records; // the record of each of them
    std::vector<int> m_columns; // logical columns holding a selected cell, in display order
    std::vector<int> m_fields;  // the field of each of them
    QStringList m_captions;     // their captions, when the text has headers
};
