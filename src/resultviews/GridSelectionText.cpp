/*
 * Takes everything it needs from the grid at construction: the selection's rectangles, the rows
 * with their records, and the visible selected columns with their fields and captions. appendText
 * then reads only these vectors and asks the store for the cell texts.
 */
#include "resultviews/GridSelectionText.h"

#include "resultsets/TResultSetDataLink.h"
#include "resultviews/VirtualGridModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

namespace {

// Rows between two questions whether to go on.
constexpr qint64 rowsPerStep = 4096;

} // namespace

GridSelectionText::GridSelectionText(const QTableView& grid, const VirtualGridModel& model, bool withHeaders)
{
    const QItemSelection selection = grid.selectionModel() ? grid.selectionModel()->selection() : QItemSelection();
    std::vector<std::pair<int, int>> rowSpans;
    std::vector<bool> selectedColumns(std::size_t(model.columnCount()), false);
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid())
            continue;
        m_ranges.push_back({range.top(), range.bottom(), range.left(), range.right()});
        rowSpans.emplace_back(range.top(), range.bottom());
        for (int column = range.left(); column <= range.right() && column < model.columnCount(); ++column)
            selectedColumns[std::size_t(column)] = true;
    }
    // Sorting the spans and tracking next, the first row not yet listed, lists each row once even
    // when ranges overlap: spans (2,5) and (4,8) give rows 2 to 8 with no repeats.
    std::sort(rowSpans.begin(), rowSpans.end());
    int next = 0;
    for (const auto& [top, bottom] : rowSpans) {
        for (int row = std::max(top, next); row <= bottom && row < model.rowCount(); ++row) {
            m_rows.push_back(row);
            m_records.push_back(model.recordOfRow(row));
        }
        next = std::max(next, bottom + 1);
    }
    const QHeaderView* header = grid.horizontalHeader();
    // Visual positions are mapped to logical columns, so m_columns follows the order the user
    // dragged the columns into; hidden columns are skipped even when selected.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (column < 0 || column >= model.columnCount() || !selectedColumns[std::size_t(column)]
            || header->isSectionHidden(column))
            continue;
        m_columns.push_back(column);
        m_fields.push_back(model.columnTag(column));
        if (withHeaders)
            m_captions << model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }
}

bool GridSelectionText::isSelected(int row, int column) const
{
    // With one range, every captured row and column lies inside it, so the per-range test is
    // skipped.
    if (m_ranges.size() == 1)
        return true;
    return std::any_of(m_ranges.begin(), m_ranges.end(), [row, column](const Range& range) {
        return row >= range.top && row <= range.bottom && column >= range.left && column <= range.right;
    });
}

bool GridSelectionText::appendText(const TResultSetDataLink& store, QString& target,
                                   const std::function<bool(qint64 rowsDone)>& proceed) const
{
    if (!m_captions.isEmpty())
        target += m_captions.join(QLatin1Char('\t'));
    for (std::size_t index = 0; index < m_rows.size(); ++index) {
        // proceed is asked before rows 0, 4096, 8192 and so on; when it answers false, target
        // keeps the text built so far.
        if (proceed && index % rowsPerStep == 0 && !proceed(qint64(index)))
            return false;
        // Each line but the first is preceded by a line feed, so the text has no trailing break.
        if (index > 0 || !m_captions.isEmpty())
            target += QLatin1Char('\n');
        for (std::size_t column = 0; column < m_columns.size(); ++column) {
            if (column > 0)
                target += QLatin1Char('\t');
            if (isSelected(m_rows[index], m_columns[column]))
                target += store.cellText(m_records[index], m_fields[column]);
        }
    }
    // A last call reports all rows done; with no callback the build always succeeds.
    return !proceed || proceed(rowCount());
}
