/*
 * Builds the grid's text export for the clipboard. text() stops the grid repainting, lets the
 * inherited MeasureFields() size the fields, widens each width to its caption, and rewrites the
 * field order to the header's visual order. It then writes the header lines and one formatted line
 * per grid row, each ending in CR LF. Fields are addressed by the tag the model gives each column.
 * widths() and fieldOrder() are inherited state that these steps share, so the widths must be
 * final before headerLines() pads the captions to them.
 */
#include "resultviews/TExportTreeViewDataSet.h"

#include "core/DisplayWidth.h"
#include "core/SharedRoutines.h"
#include "desktop/ClipboardText.h"
#include "resultviews/VirtualGridModel.h"

#include <QHeaderView>
#include <QTableView>

namespace {

const QLatin1String lineBreak("\r\n");

// The grid does not repaint while the export walks its rows.
class UpdatesSuspended
{
public:
    // The earlier state is kept so the destructor restores it instead of forcing updates on; an
    // outer suspension stays in force.
    explicit UpdatesSuspended(QWidget& widget) : m_widget(widget), m_enabled(widget.updatesEnabled())
    {
        m_widget.setUpdatesEnabled(false);
    }
    ~UpdatesSuspended() { m_widget.setUpdatesEnabled(m_enabled); }
    UpdatesSuspended(const UpdatesSuspended&) = delete;
    UpdatesSuspended& operator=(const UpdatesSuspended&) = delete;

private:
    QWidget& m_widget;
    bool m_enabled;
};

} // namespace

TExportTreeViewDataSet::TExportTreeViewDataSet(QTableView& grid, const dal::TVirtualTable& dataSet)
    : TExportDataSet(dataSet), m_grid(grid)
{
}

const VirtualGridModel& TExportTreeViewDataSet::model() const
{
    // Relies on the grid's model being a VirtualGridModel, as the class requires; the cast checks
    // nothing further.
    return *qobject_cast<const VirtualGridModel*>(m_grid.model());
}

QString TExportTreeViewDataSet::caption(int field) const
{
    const int column = model().columnOfTag(field);
    // A field that no column shows gets an empty caption.
    return column < 0 ? QString() : model().headerData(column, Qt::Horizontal).toString();
}

void TExportTreeViewDataSet::widenToCaptions()
{
    for (int field : fieldOrder()) {
        std::int32_t& width = widths()[std::size_t(field)];
        // Captions are measured in display cells, so a wide character counts two; a field measured
        // at 3 whose caption is 6 cells becomes 6.
        width = std::max(width, std::int32_t(DisplayWidth::ofText(caption(field))));
    }
}

void TExportTreeViewDataSet::followColumnOrder()
{
    const QHeaderView& header = *m_grid.horizontalHeader();
    std::vector<std::int32_t>& order = fieldOrder();
    // Each column's tag goes to the slot of its visual position: if the user dragged column 2 to
    // the front, order[0] becomes column 2's tag. Positions outside the order are skipped.
    for (int column = 0; column < model().columnCount(); ++column) {
        const int position = header.visualIndex(column);
        if (position >= 0 && position < int(order.size()))
            order[std::size_t(position)] = model().columnTag(column);
    }
}

QString TExportTreeViewDataSet::headerLines(bool tabDelimited) const
{
    QString captions;
    QString dashes;
    for (int field : fieldOrder()) {
        if (tabDelimited) {
            // Tab-delimited output has captions only, each followed by a tab (the last one too),
            // and no line of dashes.
            captions += caption(field) + QLatin1Char('\t');
            continue;
        }
        const int width = widths()[std::size_t(field)];
        // Each caption is padded or cut to its width plus a blank, with a run of dashes of that
        // width below it: width 4 gives "Name " over "---- ".
        captions += PadOrTruncate(caption(field), width) + QLatin1Char(' ');
        dashes += QString(width, QLatin1Char('-')) + QLatin1Char(' ');
    }
    return tabDelimited ? captions + lineBreak : captions + lineBreak + dashes + lineBreak;
}

QString TExportTreeViewDataSet::text(bool tabDelimited)
{
    // The guard lasts to the end of text(), so repaints resume however text() returns.
    const UpdatesSuspended suspended(m_grid);
    MeasureFields();
    widenToCaptions();
    followColumnOrder();
    QString text = headerLines(tabDelimited);
    // recordOfRow maps a display row to its record, so a sorted grid exports in its sorted order.
    for (int row = 0; row < model().rowCount(); ++row) {
        FormatRecord(model().recordOfRow(row), tabDelimited);
        // FormatRecord leaves the formatted record in line(), so line() is read only after it.
        text += line();
        text += lineBreak;
    }
    return text;
}

void TExportTreeViewDataSet::ExportToClipboard(bool tabDelimited)
{
    desktop::copyTextWithAnsi(text(tabDelimited));
}
