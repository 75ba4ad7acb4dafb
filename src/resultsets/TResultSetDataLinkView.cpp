// The store's operations on its result view: attaching to a frame, the rows
// grid (columns, rows, sorting), the text view, copy, export and find.
#include "resultsets/TResultSetDataLink.h"

#include "platform/QsciHeaders.h"
#include "resultsets/ChunkPipeline.h"
#include "resultsets/ColumnWidths.h"
#include "resultsets/GridRoutines.h"
#include "resultsets/NodeSorter.h"
#include "resultsets/ResultSetFinder.h"
#include "resultsets/TVirtualTreeDataLink.h"
#include "resultsets/TextViewSink.h"
#include "resultsets/TfmeQueryDetailsData.h"
#include "resultsets/VirtualGridModel.h"
#include "resultsets/WaitCursor.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTableView>

using resultsets::GridKind;
using resultsets::VirtualGridModel;

namespace {

// Null when there is no grid or when its model is not a VirtualGridModel.
VirtualGridModel* gridModel(QTableView* grid)
{
    return grid ? qobject_cast<VirtualGridModel*>(grid->model()) : nullptr;
}

} // namespace

TfmeQueryDetailsData* TResultSetDataLink::frame() const { return m_frame; }
QTableView* TResultSetDataLink::rowsGrid() const { return m_rowsGrid; }

// Detaches first, so nothing wired to a previous frame stays live. Then it passes the counts to
// the frame, binds the definitions to the column grid and rebuilds the rows grid. It renders the
// text only when the frame is already showing it.
void TResultSetDataLink::attach(TfmeQueryDetailsData& frame)
{
    detach();
    m_frame = &frame;
    m_rowsGrid = frame.rowsGrid();

    if (m_definitions.isOpen())
        frame.setColumnCount(m_definitions.recordCount());
    if (m_rows.isOpen())
        frame.setGridCounts(m_rows.recordCount(), -1);
    m_definitionsLink->setGrid(frame.columnGrid());
    // Columns are set only on an empty column model, which keeps the columns a frame already has.
    if (frame.columnModel()->columnCount() == 0)
        m_definitionsLink->setColumns(m_definitions, true, false);
    m_definitionsLink->bind(m_definitions);

    showColumns();
    showRows();
    if (frame.isTextShown())
        showTextRendered();
}

// Undoes what connectRowsGrid wired: the header connection, the text provider and the text request
// handler, all of whose lambdas capture this. It must run before the frame shows another store or
// this store is cleared.
void TResultSetDataLink::detach()
{
    for (const QMetaObject::Connection& connection : m_connections)
        QObject::disconnect(connection);
    m_connections.clear();
    if (VirtualGridModel* model = gridModel(m_rowsGrid))
        model->clearTextProvider();
    if (m_frame)
        m_frame->setTextRequestHandler(nullptr);
}

// Makes one grid column per definition row, tagged with its rows-table field index, so a grid
// column and a field index need not match. The sort indicator and m_sortedColumn are reset, but
// m_sortColumn and m_sortDescending are kept.
void TResultSetDataLink::showColumns()
{
    VirtualGridModel* model = gridModel(m_rowsGrid);
    std::vector<VirtualGridModel::Column> columns;
    for (int row = 0; row < m_definitions.recordCount(); ++row) {
        columns.push_back({m_definitions.asString(row, fldColumn), m_definitions.asString(row, fldType),
                           int(m_definitions.asInteger(row, fldMemtableIndex))});
    }
    model->setColumns(std::move(columns));
    m_rowsGrid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_sortedColumn = -1;
}

// Updates stay off while the record count and wiring change, which avoids repaints in between.
void TResultSetDataLink::showRows()
{
    if (!m_rows.isOpen())
        return;
    VirtualGridModel* model = gridModel(m_rowsGrid);
    m_rowsGrid->setUpdatesEnabled(false);
    model->setRecordCount(m_rows.recordCount());
    connectRowsGrid();
    m_rowsGrid->setUpdatesEnabled(true);
    // Below ColumnWidths::estimateFromRows nodes the cells are measured; at or above it, the
    // widths are estimated from the rows table.
    if (model->nodeCount() < resultsets::ColumnWidths::estimateFromRows)
        resultsets::ColumnWidths::autoFit(*m_rowsGrid);
    else
        resultsets::ColumnWidths::setEstimated(*m_rowsGrid, m_rows);
}

void TResultSetDataLink::connectRowsGrid()
{
    gridModel(m_rowsGrid)->setTextProvider([this](int record, int field) { return cellText(record, field); });
    // The grid is the context object, so the connection ends with the grid; it is also recorded
    // for detach().
    m_connections.push_back(QObject::connect(m_rowsGrid->horizontalHeader(), &QHeaderView::sectionClicked,
                                             m_rowsGrid.data(), [this](int column) { rowsHeaderClicked(column); }));
    m_frame->setTextRequestHandler([this] { showTextRendered(); });
}

void TResultSetDataLink::rowsHeaderClicked(int column)
{
    VirtualGridModel* model = gridModel(m_rowsGrid);
    QHeaderView* header = m_rowsGrid->horizontalHeader();
    // The tag is the field index; an out-of-range or unsortable field leaves the sort as it is.
    const int field = model->columnTag(column);
    if (field < 0 || field >= m_rows.fieldCount()
        || !resultsets::NodeSorter::isSortable(m_rows.fieldDef(field), GridKind::ResultRows)) {
        // The header flips its glyph on every click; put back what the grid shows.
        header->setSortIndicator(m_sortedColumn, resultsets::NodeSorter::sortOrder(m_sortDescending));
        return;
    }
    // Updates m_sortColumn and m_sortDescending from the click; the indicator is then set to
    // match.
    resultsets::NodeSorter::applyHeaderClick(column, m_sortColumn, m_sortDescending);
    header->setSortIndicator(column, resultsets::NodeSorter::sortOrder(m_sortDescending));
    sortRows(column);
}

void TResultSetDataLink::sortRows(int column)
{
    VirtualGridModel* model = gridModel(m_rowsGrid);
    const resultsets::WaitCursor waitCursor;
    // Sorting builds a new node order for the model, starting from the current one; the rows table
    // itself is never reordered.
    model->setNodeOrder(
        resultsets::NodeSorter::sorted(m_rows, model->columnTag(column), model->nodeOrder(), m_sortDescending));
    // A grid column, not a field, so the indicator can be restored after a refused click.
    m_sortedColumn = column;
}

void TResultSetDataLink::showTextRendered()
{
    if (!m_frame)
        return;
    // Renders once per frame until isTextRendered() is reset; later calls only switch to the text.
    if (!m_frame->isTextRendered()) {
        QsciScintilla* view = m_frame->textView();
        {
            const resultsets::WaitCursor waitCursor;
            // The block ends the wait cursor and the sink before the view's scroll bars and margin
            // are set.
            resultsets::TextViewSink sink(*view, m_renderer.renderedLength(m_rows));
            // The rows table is read by the rendering thread alone until the
            // pipeline returns; this thread only fills the text view.
            if (m_rows.isOpen())
                resultsets::ChunkPipeline::run(
                    [this](const resultsets::ChunkPipeline::Sink& chunks) { m_renderer.renderUtf8(m_rows, chunks); },
                    [&sink](QByteArrayView chunk) { sink.append(chunk); });
        }
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        fitLineNumberMargin(view);
        // Marked as rendered even when the rows table is closed, so an empty view is not rendered
        // again.
        m_frame->setTextRendered(true);
        view->setCursorPosition(0, 0);
    }
    m_frame->showText();
}

void TResultSetDataLink::copy()
{
    if (!m_frame)
        return;
    // The shown text view copies its selection; the grid copies the focused cell's text, and
    // nothing when no cell is focused.
    if (m_frame->isTextShown()) {
        QApplication::clipboard()->setText(m_frame->textView()->selectedText());
        return;
    }
    const QModelIndex focused = m_rowsGrid->currentIndex();
    if (!focused.isValid())
        return;
    QApplication::clipboard()->setText(gridModel(m_rowsGrid)->cellText(focused.row(), focused.column()));
}

void TResultSetDataLink::exportColumnDefinitions(bool tabDelimited)
{
    // Without a frame or open definitions, nothing is exported.
    if (m_frame && m_definitions.isOpen())
        m_definitionsLink->exportToClipboard(tabDelimited);
}

void TResultSetDataLink::find()
{
    // Needs both a finder and an attached frame; otherwise the call does nothing, as in
    // repeatFind().
    if (m_finder && m_frame)
        m_finder->find(*this);
}

void TResultSetDataLink::repeatFind()
{
    if (m_finder && m_frame)
        m_finder->repeatFind(*this);
}
