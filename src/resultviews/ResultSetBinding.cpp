/*
 * Connects one TResultSetDataLink store to a ResultFrame. attach reads the store under its read
 * lock and fills the column grid, the rows grid's columns and records, and the text view. detach
 * cancels sorts and copies, breaks the connections and drops everything that reads the store. A
 * store attached while its rows still arrive is grown by showArrivedRows and finished by
 * completeArrival, which binds the definitions and fits the widths only then. Header clicks start
 * a NodeSortJob whose result replaces the model's node order, and copies that reach asyncCopyCells
 * are built on a worker.
 */
#include "resultviews/ResultSetBinding.h"

#include "resultsets/NodeSortJob.h"
#include "resultsets/NodeSorter.h"
#include "resultsets/ResultTextLines.h"
#include "resultsets/TResultSetDataLink.h"
#include "resultviews/ColumnWidths.h"
#include "resultviews/GridRoutines.h"
#include "resultviews/GridSelectionText.h"
#include "resultviews/ResultFrame.h"
#include "resultviews/ResultSetFinder.h"
#include "resultviews/ResultTextCopy.h"
#include "resultviews/ResultTextView.h"
#include "resultviews/VirtualGridModel.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>

ResultSetBinding::ResultSetBinding(ResultFrame& frame) : m_frame(frame)
{
    // The definitions link drives the frame's column grid for the binding's whole life; only the
    // table it is bound to changes.
    m_definitionsLink.setGrid(frame.columnGrid());
}

ResultSetBinding::~ResultSetBinding()
{
    detach();
}

void ResultSetBinding::attach(TResultSetDataLink& store)
{
    // Any sort or copy still reading the previous store is cancelled before the new one is taken.
    detach();
    m_store = &store;
    {
        // The lock covers all the reads below, so counts, definitions and rows agree; it ends
        // before showTextRendered, which takes its own lock.
        const auto lock = store.readLock();
        m_showingArrivals = store.isArriving();
        m_frame.setRowsState(m_showingArrivals ? ResultFrame::RowsState::Arriving
                             : store.isIncomplete() ? ResultFrame::RowsState::Incomplete
                                                    : ResultFrame::RowsState::Complete);
        const dal::TVirtualTable& definitions = store.columnDefinitions();
        if (definitions.isOpen())
            m_frame.setColumnCount(definitions.recordCount());
        if (store.rowsTable().isOpen())
            m_frame.setGridCounts(store.rowsTable().recordCount(), -1);
        m_definitionsLink.setDisplayLimits(store.displayLimits());
        // The column grid's columns are set only while its model has none, so later stores keep
        // them.
        if (m_frame.columnModel()->columnCount() == 0)
            m_definitionsLink.setColumns(definitions, true, false);
        // The column grid reads the definitions whenever it paints; they take their
        // final form with the last rows.
        if (!m_showingArrivals) {
            m_definitionsLink.bind(definitions);
            // Each result brings its own names and types: widths fitted to an earlier one
            // would cut them off or waste room.
            ColumnWidths::autoFit(*m_frame.columnGrid());
        }

        // Columns come before rows, because showRows sets widths for the columns that showColumns
        // has just set.
        showColumns();
        showRows();
        showFromStart();
    }
    // Text is rendered here only if the frame already shows it; otherwise showTextRendered does it
    // when the text is first shown.
    if (m_frame.isTextShown())
        showTextRendered();
}

void ResultSetBinding::detach()
{
    stopSorting();
    // A copy of the grid's selection reads the store.
    ResultTextCopy::cancel(m_frame.rowsGrid());
    // Breaking the header and layout connections keeps a later click from sorting a store that is
    // no longer attached.
    for (const QMetaObject::Connection& connection : m_connections)
        QObject::disconnect(connection);
    m_connections.clear();
    m_showingArrivals = false;
    if (m_store) {
        // The text view's lines read the store.
        m_frame.textView()->clear();
        m_textRendered = false;
        m_frame.rowsModel()->clearTextProvider();
        m_definitionsLink.unbind(false);
        // The grid search drops its pointers to the rows table and the node order.
        m_store->gridSearch().setDataSet(nullptr, nullptr);
    }
    m_store = nullptr;
}

void ResultSetBinding::showArrivedRows()
{
    if (!m_store || !m_showingArrivals)
        return;
    const auto lock = m_store->readLock();
    // A closed rows table counts as no rows; while rows arrive, the count comes from arrivedRows.
    const int rows = m_store->rowsTable().isOpen() ? m_store->arrivedRows() : 0;
    m_frame.rowsModel()->growRecordCount(rows);
    m_frame.setGridCounts(rows, -1);
    m_frame.textView()->linesAdded();
}

void ResultSetBinding::completeArrival()
{
    if (!m_store || !m_showingArrivals)
        return;
    // This runs while m_showingArrivals is still set, so it picks up the rows that came after the
    // last update.
    showArrivedRows();
    m_showingArrivals = false;
    const dal::TVirtualTable& rows = m_store->rowsTable();
    // A result that ends without a rows table leaves the frame empty.
    if (!rows.isOpen()) {
        m_frame.clear();
        return;
    }
    m_frame.setColumnCount(m_store->columnDefinitions().recordCount());
    m_frame.setRowsState(m_store->isIncomplete() ? ResultFrame::RowsState::Incomplete
                                                 : ResultFrame::RowsState::Complete);
    showColumnTypes();
    m_definitionsLink.bind(m_store->columnDefinitions());
    // Widths estimated during arrival are refitted to the cells when the result has fewer than
    // 10,000 nodes; larger results keep their estimates.
    if (m_frame.rowsModel()->nodeCount() < ColumnWidths::estimateFromRows)
        ColumnWidths::autoFit(*m_frame.rowsGrid());
    // A text view that was shown during arrival gets its lines rebuilt with the final renderer
    // widths; textLines now adds no read lock, because arrival is over.
    if (m_textRendered) {
        m_store->renderer().prepare(rows);
        m_frame.textView()->replaceLines(textLines());
    }
}

// The column hints show the type names, which are in once the rows are.
void ResultSetBinding::showColumnTypes()
{
    const dal::TVirtualTable& definitions = m_store->columnDefinitions();
    VirtualGridModel& model = *m_frame.rowsModel();
    // The loop stops at whichever is shorter, the model's columns or the definition records;
    // column i takes the type of definition row i.
    for (int column = 0; column < model.columnCount() && column < definitions.recordCount(); ++column)
        model.setColumnHint(column, definitions.asString(column, TResultSetDataLink::fldType));
}

ResultTextLines ResultSetBinding::textLines() const
{
    // The lines follow the rows model's node order, so the text lists rows in the order the grid
    // sorts them.
    ResultTextLines lines(m_store->rowsTable(), m_store->renderer(), &m_frame.rowsModel()->nodeOrder());
    if (m_showingArrivals) {
        const TResultSetDataLink* store = m_store;
        // While rows arrive, the lines take the store's read lock whenever they read; the lambda
        // captures the store pointer, not the binding.
        lines.setReadLock([store] { return store->readLock(); });
    }
    return lines;
}

void ResultSetBinding::showColumns()
{
    const dal::TVirtualTable& definitions = m_store->columnDefinitions();
    std::vector<VirtualGridModel::Column> columns;
    // One grid column per definition record, made from its column name, type and memtable index
    // fields.
    for (int row = 0; row < definitions.recordCount(); ++row) {
        columns.push_back({definitions.asString(row, TResultSetDataLink::fldColumn),
                           definitions.asString(row, TResultSetDataLink::fldType),
                           int(definitions.asInteger(row, TResultSetDataLink::fldMemtableIndex))});
    }
    m_frame.rowsModel()->setColumns(std::move(columns));
    // New columns start unsorted: the glyph is cleared and m_sortedColumn is reset to match.
    m_frame.rowsGrid()->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_sortedColumn = -1;
}

void ResultSetBinding::showRows()
{
    const dal::TVirtualTable& rows = m_store->rowsTable();
    if (!rows.isOpen())
        return;
    QTableView& grid = *m_frame.rowsGrid();
    VirtualGridModel& model = *m_frame.rowsModel();
    // Updates stay off while the record count and search data change, so the grid repaints once.
    grid.setUpdatesEnabled(false);
    model.setRecordCount(rows.recordCount());
    // The grid search reads the same rows table and node order as the grid.
    m_store->gridSearch().setDataSet(&rows, &model.nodeOrder());
    connectRowsGrid();
    grid.setUpdatesEnabled(true);
    // Rows that still arrive get estimated widths: fitting measures every cell, and the
    // count is not known yet.
    if (model.nodeCount() < ColumnWidths::estimateFromRows && !m_showingArrivals)
        ColumnWidths::autoFit(grid);
    else
        ColumnWidths::setEstimated(grid, rows);
}

// A new result opens at its first row and column, wherever the user left the grid in the
// result it showed before: both scroll bars at their start, nothing selected and no cell
// focused, so that the first key or focus starts at the first cell.
void ResultSetBinding::showFromStart()
{
    QTableView& grid = *m_frame.rowsGrid();
    grid.selectionModel()->clear();
    for (QScrollBar* bar : {grid.verticalScrollBar(), grid.horizontalScrollBar()})
        bar->setValue(bar->minimum());
}

void ResultSetBinding::connectRowsGrid()
{
    TResultSetDataLink* store = m_store;
    // Cell texts and null flags are read from the store by record and field; detach clears this
    // provider before the store pointer goes stale.
    m_frame.rowsModel()->setTextProvider([store](int record, int field) { return store->cellText(record, field); },
                                         [store](int record, int field) { return store->isNullCell(record, field); });
    QTableView* grid = m_frame.rowsGrid();
    // Each connection is kept so that detach can break it.
    m_connections.push_back(QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, grid,
                                             [this](int column) { rowsHeaderClicked(column); }));
    // The text view follows the grid's node order as sorting changes it.
    QWidget* textViewport = m_frame.textView()->viewport();
    m_connections.push_back(QObject::connect(m_frame.rowsModel(), &QAbstractItemModel::layoutChanged, textViewport,
                                             [textViewport] { textViewport->update(); }));
}

void ResultSetBinding::rowsHeaderClicked(int column)
{
    const dal::TVirtualTable& rows = m_store->rowsTable();
    QHeaderView* header = m_frame.rowsGrid()->horizontalHeader();
    const int field = m_frame.rowsModel()->columnTag(column);
    // While rows arrive, or for a column whose tag is no field of the rows table, the click does
    // not sort.
    if (m_showingArrivals || field < 0 || field >= rows.fieldCount()) {
        // The header flips its glyph on every click; put back what the grid shows.
        header->setSortIndicator(m_sortedColumn, NodeSorter::sortOrder(m_store->sortDescending()));
        return;
    }
    int sortColumn = m_store->sortColumn();
    bool descending = m_store->sortDescending();
    // The store's sort column and direction are updated from the click and written back to the
    // store before the sort starts.
    NodeSorter::applyHeaderClick(column, sortColumn, descending);
    m_store->setSort(sortColumn, descending);
    header->setSortIndicator(column, NodeSorter::sortOrder(descending));
    sortRows(column);
}

void ResultSetBinding::sortRows(int column)
{
    // A running sort is cancelled first, so only the latest click's order can arrive.
    stopSorting();
    const VirtualGridModel& model = *m_frame.rowsModel();
    QTableView* grid = m_frame.rowsGrid();
    grid->viewport()->setCursor(Qt::BusyCursor);
    m_sortJob = std::make_unique<NodeSortJob>(m_store->rowsTable(), model.columnTag(column), model.nodeOrder(),
                                              m_store->sortDescending(), grid,
                                              [this](std::vector<int> order) { sortFinished(std::move(order)); });
    // Recorded when the sort starts, so a click that is refused later puts the glyph back on this
    // column.
    m_sortedColumn = column;
}

void ResultSetBinding::sortFinished(std::vector<int> order)
{
    // The finished job is released and the busy cursor removed before the model changes.
    stopSorting();
    VirtualGridModel& model = *m_frame.rowsModel();
    // An order whose length differs from the model's node order is dropped, and the grid keeps its
    // old order.
    if (order.size() == model.nodeOrder().size())
        model.setNodeOrder(std::move(order));
}

void ResultSetBinding::stopSorting()
{
    if (!m_sortJob)
        return;
    // Resetting the job is what cancels a running sort; the busy cursor set by sortRows goes with
    // it.
    m_sortJob.reset();
    m_frame.rowsGrid()->viewport()->unsetCursor();
}

// The view renders the lines it paints from the store, in the rows grid's
// order; "rendering" is only preparing the renderer's widths.
void ResultSetBinding::showTextRendered()
{
    if (!m_store)
        return;
    // Rendering happens once per attached store; later calls only switch the frame to the text.
    if (!m_textRendered) {
        ResultTextView* view = m_frame.textView();
        const dal::TVirtualTable& rows = m_store->rowsTable();
        if (rows.isOpen()) {
            const auto lock = m_store->readLock();
            m_store->renderer().prepare(rows);
            view->setLines(textLines());
        } else {
            view->clear();
        }
        // Set even when the rows table is closed, so the empty view is not rebuilt before the next
        // attach.
        m_textRendered = true;
    }
    m_frame.showText();
}

void ResultSetBinding::copy(bool withHeaders)
{
    if (!m_store)
        return;
    // In text mode, the text view's own selection is copied, not the grid's.
    if (m_frame.isTextShown()) {
        m_frame.textView()->copy();
        return;
    }
    QTableView* grid = m_frame.rowsGrid();
    const GridSelectionText selection(*grid, *m_frame.rowsModel(), withHeaders);
    if (selection.isEmpty()) {
        const QModelIndex focused = grid->currentIndex();
        if (focused.isValid())
            QApplication::clipboard()->setText(m_frame.rowsModel()->cellText(focused.row(), focused.column()));
        return;
    }
    // Smaller copies are built at once on this thread; for example, 10,000 rows of 25 columns
    // (250,000 cells) go to a worker.
    if (selection.cellCount() < asyncCopyCells) {
        QString text;
        selection.appendText(*m_store, text);
        QApplication::clipboard()->setText(text);
        return;
    }
    ResultTextCopy::startBuilding(grid, selection.rowCount(),
                                  [store = m_store, selection](QString& text, const std::function<bool(qint64)>& progress) {
                                      return selection.appendText(*store, text, progress);
                                  });
}

void ResultSetBinding::exportColumnDefinitions(bool tabDelimited)
{
    // Nothing is exported while the definitions table is closed.
    if (m_store && m_store->columnDefinitions().isOpen())
        m_definitionsLink.exportToClipboard(tabDelimited);
}

void ResultSetBinding::find()
{
    // Finding waits until the result set is complete.
    if (m_finder && m_store && !m_showingArrivals)
        m_finder->find(*m_store, m_frame);
}

void ResultSetBinding::repeatFind()
{
    if (m_finder && m_store && !m_showingArrivals)
        m_finder->repeatFind(*m_store, m_frame);
}

ExportLayout ResultSetBinding::exportLayout() const
{
    ExportLayout layout;
    const QHeaderView* header = m_frame.rowsGrid()->horizontalHeader();
    const VirtualGridModel& model = *m_frame.rowsModel();
    // Fields are taken in the header's visual order; hidden columns and columns without a field
    // tag are left out.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column) && model.columnTag(column) >= 0)
            layout.fields.push_back(model.columnTag(column));
    }
    // Records are taken in the model's row order, so a sorted grid exports its rows sorted.
    for (int row = 0; row < model.rowCount(); ++row)
        layout.records.push_back(model.recordOfRow(row));
    return layout;
}
