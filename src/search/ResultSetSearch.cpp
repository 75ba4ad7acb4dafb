#include "search/ResultSetSearch.h"

#include "resultsets/TResultSetDataLink.h"
#include "core/Translation.h"
#include "resultviews/ResultTextView.h"
#include "resultviews/TfmeQueryDetailsData.h"
#include "resultviews/VirtualGridModel.h"
#include "search/ResultTextSearch.h"
#include "search/TfrmFind.h"

#include <QEventLoop>
#include <QHeaderView>
#include <QProgressDialog>
#include <QTableView>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {

// A selection longer than this is not proposed as a search text.
constexpr qint64 longestProposedSelection = 1000;

// The rows grid neither repaints nor asks the store for texts while a search walks the rows.
class GridSearchGuard
{
public:
    GridSearchGuard(TResultSetDataLink& store, QTableView& grid) : m_store(store), m_grid(grid)
    {
        m_grid.setUpdatesEnabled(false);
        m_store.setBusy(true);
    }
    ~GridSearchGuard()
    {
        m_store.setBusy(false);
        m_grid.setUpdatesEnabled(true);
    }
    GridSearchGuard(const GridSearchGuard&) = delete;
    GridSearchGuard& operator=(const GridSearchGuard&) = delete;

private:
    TResultSetDataLink& m_store;
    QTableView& m_grid;
};

std::vector<int> fieldsInDisplayOrder(const QTableView& grid, const VirtualGridModel& model)
{
    const QHeaderView* header = grid.horizontalHeader();
    std::vector<int> fields;
    for (int visual = 0; visual < model.columnCount(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0)
            fields.push_back(model.columnTag(logical));
    }
    return fields;
}

// Position in grid order, counted from 1, of the focused row; 1 when no row is focused.
int focusedRowPosition(const TfmeQueryDetailsData& frame)
{
    const QModelIndex focused = frame.rowsGrid()->currentIndex();
    return focused.isValid() ? frame.rowsModel()->nodeOfRow(focused.row()) + 1 : 1;
}

} // namespace

void ResultSetSearch::find(TResultSetDataLink& store, TfmeQueryDetailsData& frame)
{
    const bool text = frame.isTextShown();
    std::unique_ptr<TfrmFind> ownDialog;
    TfrmFind* dialog = TfrmFind::shared();
    if (!dialog) {
        ownDialog = std::make_unique<TfrmFind>(m_owner);
        dialog = ownDialog.get();
    }
    dialog->Prepare(store.searchParams(), store.findHistory(), text ? TfrmFind::Mode::Text : TfrmFind::Mode::Grid,
                    proposedText(frame));
    if (dialog->exec() != QDialog::Accepted || dialog->SearchText().isEmpty())
        return;
    store.searchParams() = dialog->params();
    if (!text)
        placeGridSearch(store.searchParams(), frame);
    search(store, frame);
}

void ResultSetSearch::search(TResultSetDataLink& store, TfmeQueryDetailsData& frame)
{
    if (frame.isTextShown())
        textSearch(store, frame);
    else
        gridSearch(store, frame, store.searchParams());
}

QString ResultSetSearch::proposedText(TfmeQueryDetailsData& frame)
{
    if (!frame.isTextShown()) {
        const QModelIndex focused = frame.rowsGrid()->currentIndex();
        return focused.isValid() ? frame.rowsModel()->cellText(focused.row(), focused.column()) : QString();
    }
    const ResultTextView& view = *frame.textView();
    if (!view.hasSelectedText())
        return view.wordAtCaret();
    return view.selectedLength() <= longestProposedSelection ? view.selectedText() : QString();
}

// The search column is the focused column (the first one when none is) and the start row the
// focused row.
void ResultSetSearch::placeGridSearch(TSearchParams& params, TfmeQueryDetailsData& frame)
{
    const VirtualGridModel& model = *frame.rowsModel();
    const QModelIndex focused = frame.rowsGrid()->currentIndex();
    const int column = focused.isValid() ? focused.column() : frame.rowsGrid()->horizontalHeader()->logicalIndex(0);
    if (column >= 0 && column < model.columnCount())
        params.Column = model.columnTag(column);
    params.StartRow = focusedRowPosition(frame);
}

void ResultSetSearch::gridSearch(TResultSetDataLink& store, TfmeQueryDetailsData& frame, const TSearchParams& params)
{
    QTableView& grid = *frame.rowsGrid();
    bool completed = false;
    {
        const GridSearchGuard guard(store, grid);
        const std::vector<int> fields = fieldsInDisplayOrder(grid, *frame.rowsModel());
        const qint64 cells = qint64(store.rowsTable().recordCount()) * qint64(fields.size());
        completed = runEngine(store.gridSearch(), params, fields, cells);
    }
    if (completed)
        showGridOutcome(store, frame, params.MatchingLines);
}

bool ResultSetSearch::runEngine(TVTSearch& engine, const TSearchParams& params, const std::vector<int>& fields,
                                qint64 cells)
{
    if (cells < m_backgroundCells) {
        engine.Search(params, fields);
        return true;
    }
    std::atomic<bool> stop{false};
    engine.setStopRequest(&stop);
    QProgressDialog progress(tr_("Searching..."), tr_("Cancel"), 0, 0, m_owner);
    progress.setObjectName(QStringLiteral("dlgSearching"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    QEventLoop loop;
    const std::unique_ptr<QThread> worker(QThread::create([&engine, &params, &fields] { engine.Search(params, fields); }));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&stop] { stop = true; });
    progress.show();
    // The worker starts once the loop runs, so that its end always reaches the loop.
    QTimer::singleShot(0, &loop, [&worker] { worker->start(); });
    loop.exec();
    worker->wait();
    engine.setStopRequest(nullptr);
    return !stop;
}

void ResultSetSearch::showGridOutcome(TResultSetDataLink& store, TfmeQueryDetailsData& frame, bool marking)
{
    QTableView& grid = *frame.rowsGrid();
    VirtualGridModel& model = *frame.rowsModel();
    const TVTSearch& engine = store.gridSearch();
    if (marking) {
        model.setVisibleRecords([&engine](int record) { return engine.isMarked(record); });
        frame.setGridCounts(store.rowsTable().recordCount(), model.rowCount());
        return;
    }
    if (engine.lastRow() < 0)
        return;
    const int row = model.rowOfNode(engine.lastRow() - 1);
    const int column = model.columnOfTag(engine.lastColumn());
    if (row < 0 || column < 0)
        return;
    const QModelIndex match = model.index(row, column);
    grid.selectionModel()->setCurrentIndex(match, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid.scrollTo(match, QAbstractItemView::PositionAtCenter);
}

void ResultSetSearch::textSearch(TResultSetDataLink& store, TfmeQueryDetailsData& frame)
{
    store.setBusy(true);
    const TSearchParams& params = store.searchParams();
    if (params.MatchingLines)
        highlightMatches(store, frame);
    else
        selectNextOccurrence(frame, params, params.FromTop, false);
    store.setBusy(false);
}

// Records up to highlightPositionCount occurrences, of which the view marks the first
// highlightedRangesShown; a recorded list shorter than the limit ends with a start of -1.
void ResultSetSearch::highlightMatches(TResultSetDataLink& store, TfmeQueryDetailsData& frame)
{
    const TSearchParams& params = store.searchParams();
    ResultTextView& view = *frame.textView();
    const ResultTextLines& lines = view.lines();
    TMemoHighlightedPositions& positions = store.highlightPositions();
    positions.assign(std::size_t(TResultSetDataLink::highlightPositionCount), {-1, -1});
    qint64 from = params.FromTop ? 0 : view.offsetOf(view.caret());
    int found = 0;
    int matchLines = 0;
    qint64 lastLine = -1;
    while (found < TResultSetDataLink::highlightPositionCount) {
        const auto occurrence = ResultTextSearch::next(lines, from, params.Text, params.MatchCase, params.WholeWord);
        if (!occurrence)
            break;
        positions[std::size_t(found++)] = {occurrence->start, occurrence->end};
        const qint64 line = lines.positionOf(occurrence->start).line;
        if (line > lastLine) {
            ++matchLines;
            lastLine = line;
        }
        from = occurrence->end;
    }
    view.setHighlightedRanges(positions);
    if (found > 0)
        view.setCaret(view.positionOf(positions.front().first));
    else if (params.FromTop)
        view.setCaret({0, 0});
    frame.setTextCounts(store.rowsTable().recordCount(), found, matchLines);
}

void ResultSetSearch::selectNextOccurrence(TfmeQueryDetailsData& frame, const TSearchParams& params, bool fromTop,
                                           bool wrap)
{
    ResultTextView& view = *frame.textView();
    const qint64 from = fromTop ? 0 : view.offsetOf(view.caret());
    auto occurrence = ResultTextSearch::next(view.lines(), from, params.Text, params.MatchCase, params.WholeWord);
    if (!occurrence && wrap && from > 0)
        occurrence = ResultTextSearch::next(view.lines(), 0, params.Text, params.MatchCase, params.WholeWord);
    if (occurrence)
        view.selectRange(occurrence->start, occurrence->end);
}

void ResultSetSearch::repeatFind(TResultSetDataLink& store, TfmeQueryDetailsData& frame)
{
    TSearchParams& params = store.searchParams();
    if (params.Text.isEmpty())
        return;
    if (frame.isTextShown()) {
        selectNextOccurrence(frame, params, false, true);
        return;
    }
    params.StartRow = focusedRowPosition(frame);
    TSearchParams once = params;
    once.FromTop = false;
    gridSearch(store, frame, once);
}
