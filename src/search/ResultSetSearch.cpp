/*
 * Runs the Find and Find Next commands of a result frame over either its rows grid or its text
 * view. find shows the find dialog, stores the accepted parameters in the store and, for the grid,
 * takes the search column and start row from the focus before search dispatches to gridSearch or
 * textSearch. Both paths hold a SearchGuard during the walk and go through run, which does small
 * jobs inline and large ones on a worker thread behind a cancellable progress dialog; a cancelled
 * search shows no outcome. Grid outcomes filter the grid to the marked records or focus the last
 * match, and text outcomes highlight occurrences or select the next one.
 */
#include "search/ResultSetSearch.h"

#include "core/Translation.h"
#include "resultsets/TResultSetDataLink.h"
#include "resultviews/ResultFrame.h"
#include "resultviews/ResultTextView.h"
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

// The searched view does not repaint, and the rows grid asks the store for no texts, while a
// search walks the rows.
class SearchGuard
{
public:
    // The destructor undoes the two settings in reverse order, so every scope holding a guard
    // restores both even when it returns early.
    SearchGuard(TResultSetDataLink& store, QWidget& view) : m_store(store), m_view(view)
    {
        m_view.setUpdatesEnabled(false);
        m_store.setBusy(true);
    }
    ~SearchGuard()
    {
        m_store.setBusy(false);
        m_view.setUpdatesEnabled(true);
    }
    SearchGuard(const SearchGuard&) = delete;
    SearchGuard& operator=(const SearchGuard&) = delete;

private:
    TResultSetDataLink& m_store;
    QWidget& m_view;
};

// Walks the header's visual order so the search visits columns as the user sees them after moving
// them; each field is the model's tag for the logical column, not the column's index.
std::vector<int> fieldsInDisplayOrder(const QTableView& grid, const VirtualGridModel& model)
{
    const QHeaderView* header = grid.horizontalHeader();
    std::vector<int> fields;
    for (int visual = 0; visual < model.columnCount(); ++visual) {
        const int logical = header->logicalIndex(visual);
        // logicalIndex gives -1 for a visual position without a section; such positions are
        // skipped.
        if (logical >= 0)
            fields.push_back(model.columnTag(logical));
    }
    return fields;
}

// Position in grid order, counted from 1, of the focused row; 1 when no row is focused.
int focusedRowPosition(const ResultFrame& frame)
{
    const QModelIndex focused = frame.rowsGrid()->currentIndex();
    // nodeOfRow's result is counted from 0, and the + 1 makes it the 1-based position the search
    // takes.
    return focused.isValid() ? frame.rowsModel()->nodeOfRow(focused.row()) + 1 : 1;
}

} // namespace

void ResultSetSearch::find(TResultSetDataLink& store, ResultFrame& frame)
{
    const bool text = frame.isTextShown();
    std::unique_ptr<TfrmFind> ownDialog;
    // A shared dialog is reused when one exists; otherwise this call makes its own, which is
    // destroyed when the call returns.
    TfrmFind* dialog = TfrmFind::shared();
    if (!dialog) {
        ownDialog = std::make_unique<TfrmFind>(m_owner);
        dialog = ownDialog.get();
    }
    dialog->Prepare(store.searchParams(), store.findHistory(), text ? TfrmFind::Mode::Text : TfrmFind::Mode::Grid,
                    proposedText(frame));
    // A cancelled dialog or an empty search text leaves the stored parameters untouched and
    // searches nothing.
    if (dialog->exec() != QDialog::Accepted || dialog->SearchText().isEmpty())
        return;
    store.searchParams() = dialog->params();
    // Only the grid needs a column and a start row; the text search starts from the caret or the
    // top.
    if (!text)
        placeGridSearch(store.searchParams(), frame);
    search(store, frame);
}

void ResultSetSearch::search(TResultSetDataLink& store, ResultFrame& frame)
{
    if (frame.isTextShown())
        textSearch(store, frame);
    else
        gridSearch(store, frame, store.searchParams());
}

QString ResultSetSearch::proposedText(ResultFrame& frame)
{
    if (!frame.isTextShown()) {
        // In the grid the focused cell's text is proposed, or nothing when no cell is focused.
        const QModelIndex focused = frame.rowsGrid()->currentIndex();
        return focused.isValid() ? frame.rowsModel()->cellText(focused.row(), focused.column()) : QString();
    }
    const ResultTextView& view = *frame.textView();
    if (!view.hasSelectedText())
        return view.wordAtCaret();
    // A selection longer than longestProposedSelection proposes nothing rather than a cut-off
    // text.
    return view.selectedLength() <= longestProposedSelection ? view.selectedText() : QString();
}

// The search column is the focused column (the first one when none is) and the start row the
// focused row.
void ResultSetSearch::placeGridSearch(TSearchParams& params, ResultFrame& frame)
{
    const VirtualGridModel& model = *frame.rowsModel();
    const QModelIndex focused = frame.rowsGrid()->currentIndex();
    // Without a focused cell the column at visual position 0 is taken; an index outside the model
    // leaves params.Column as it was.
    const int column = focused.isValid() ? focused.column() : frame.rowsGrid()->horizontalHeader()->logicalIndex(0);
    if (column >= 0 && column < model.columnCount())
        params.Column = model.columnTag(column);
    params.StartRow = focusedRowPosition(frame);
}

void ResultSetSearch::gridSearch(TResultSetDataLink& store, ResultFrame& frame, const TSearchParams& params)
{
    QTableView& grid = *frame.rowsGrid();
    // Stays false unless run reports that the walk finished without a cancel.
    bool completed = false;
    {
        // The guard ends with the inner block, before the outcome is shown, so the grid repaints
        // and the store answers text requests again while the outcome is applied.
        const SearchGuard guard(store, grid);
        const std::vector<int> fields = fieldsInDisplayOrder(grid, *frame.rowsModel());
        TVTSearch& engine = store.gridSearch();
        // The work estimate is records times searched columns; e.g. 10,000 records over 8 columns
        // gives 80,000 cells, which run compares with m_backgroundCells.
        completed = run(qint64(store.rowsTable().recordCount()) * qint64(fields.size()),
                        [&engine, &params, &fields](const std::atomic<bool>& stop) {
                            // The engine gets the stop flag for this call only; the pointer is
                            // cleared again because the flag lives only as long as run.
                            engine.setStopRequest(&stop);
                            engine.Search(params, fields);
                            engine.setStopRequest(nullptr);
                        });
    }
    if (completed)
        showGridOutcome(store, frame, params.MatchingLines);
}

bool ResultSetSearch::run(qint64 cells, const std::function<void(const std::atomic<bool>& stop)>& work)
{
    std::atomic<bool> stop{false};
    // Below the threshold the work runs on the calling thread with no cancel offered, so it always
    // counts as completed.
    if (cells < m_backgroundCells) {
        work(stop);
        return true;
    }
    // A range of 0 to 0 makes the progress dialog a busy indicator without steps.
    QProgressDialog progress(tr_("Searching..."), tr_("Cancel"), 0, 0, m_owner);
    progress.setObjectName(QStringLiteral("dlgSearching"));
    progress.setWindowModality(Qt::ApplicationModal);
    // A minimum duration of 0 shows the dialog at once rather than after a delay.
    progress.setMinimumDuration(0);
    QEventLoop loop;
    const std::unique_ptr<QThread> worker(QThread::create([&work, &stop] { work(stop); }));
    // The loop ends only when the worker finishes; a cancel just raises stop, and the loop keeps
    // waiting until the work returns.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&stop] { stop = true; });
    progress.show();
    // The worker starts once the loop runs, so that its end always reaches the loop.
    QTimer::singleShot(0, &loop, [&worker] { worker->start(); });
    loop.exec();
    // wait ensures the thread has fully stopped before the unique_ptr destroys it and before
    // `work` and `stop`, which the thread refers to, go out of scope.
    worker->wait();
    // A raised stop means a cancel, so the search counts as not completed even if the work had
    // already ended.
    return !stop;
}

void ResultSetSearch::showGridOutcome(TResultSetDataLink& store, ResultFrame& frame, bool marking)
{
    QTableView& grid = *frame.rowsGrid();
    VirtualGridModel& model = *frame.rowsModel();
    const TVTSearch& engine = store.gridSearch();
    if (marking) {
        // In marking mode the grid shows only the records the engine marked, and the counts set
        // the total records against the rows left visible.
        model.setVisibleRecords([&engine](int record) { return engine.isMarked(record); });
        frame.setGridCounts(store.rowsTable().recordCount(), model.rowCount());
        return;
    }
    // A negative lastRow means no match was found, and the focus stays where it was.
    if (engine.lastRow() < 0)
        return;
    // lastRow is taken as 1-based, hence the - 1 before rowOfNode; a row or column the grid does
    // not show leaves the focus unmoved.
    const int row = model.rowOfNode(engine.lastRow() - 1);
    const int column = model.columnOfTag(engine.lastColumn());
    if (row < 0 || column < 0)
        return;
    const QModelIndex match = model.index(row, column);
    // The match becomes the current cell with its whole row selected, then is scrolled to the
    // middle of the view.
    grid.selectionModel()->setCurrentIndex(match, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid.scrollTo(match, QAbstractItemView::PositionAtCenter);
}

void ResultSetSearch::textSearch(TResultSetDataLink& store, ResultFrame& frame)
{
    const TSearchParams& params = store.searchParams();
    // In matching-lines mode many occurrences are highlighted; otherwise one occurrence from the
    // caret, or from the top, is selected without wrapping.
    if (params.MatchingLines)
        highlightMatches(store, frame);
    else
        selectNextOccurrence(store, frame, params.FromTop, false);
    // Repaints the text view's viewport so new highlights or the new selection show.
    frame.textView()->viewport()->update();
}

std::optional<std::vector<TextOccurrence>> ResultSetSearch::findInText(TResultSetDataLink& store,
                                                                       ResultFrame& frame, qint64 from,
                                                                       int limit, bool wrap)
{
    const TSearchParams& params = store.searchParams();
    const ResultTextLines& lines = frame.textView()->lines();
    // The guard lives until findInText returns, so the view repaints and the store is no longer
    // busy before the callers place highlights or the caret.
    const SearchGuard guard(store, *frame.textView());
    std::vector<TextOccurrence> found;
    // The estimate of lines times fields only chooses between the inline and the background run.
    const bool completed = run(lines.lineCount() * qint64(store.rowsTable().fieldCount()),
                               [&](const std::atomic<bool>& stop) {
                                   found = ResultTextSearch::occurrences(lines, from, params.Text, params.MatchCase,
                                                                         params.WholeWord, limit, wrap, &stop);
                               });
    // nullopt marks a cancelled search, which the callers treat as no outcome, unlike an empty
    // list, which means nothing was found.
    return completed ? std::optional(std::move(found)) : std::nullopt;
}

// Records up to highlightPositionCount occurrences, of which the view marks the first
// highlightedRangesShown; a recorded list shorter than the limit ends with a start of -1.
void ResultSetSearch::highlightMatches(TResultSetDataLink& store, ResultFrame& frame)
{
    ResultTextView& view = *frame.textView();
    const bool fromTop = store.searchParams().FromTop;
    // From the top the search starts at offset 0, otherwise at the caret's offset; it never wraps,
    // so matches before that start are not recorded.
    const auto found = findInText(store, frame, fromTop ? 0 : view.offsetOf(view.caret()),
                                  TResultSetDataLink::highlightPositionCount, false);
    if (!found)
        return;
    TMemoHighlightedPositions& positions = store.highlightPositions();
    // Every slot is reset to {-1, -1} first, so the slots after the last occurrence mark the
    // list's end.
    positions.assign(std::size_t(TResultSetDataLink::highlightPositionCount), {-1, -1});
    int matchLines = 0;
    qint64 lastLine = -1;
    for (std::size_t index = 0; index < found->size(); ++index) {
        const TextOccurrence& occurrence = (*found)[index];
        positions[index] = {occurrence.start, occurrence.end};
        const qint64 line = view.positionOf(occurrence.start).line;
        if (line > lastLine) {
            ++matchLines;
            lastLine = line;
        }
    }
    // The view gets the whole padded list; then the caret goes to the first occurrence, or with
    // none found to the start in from-top mode, and otherwise stays.
    view.setHighlightedRanges(positions);
    if (!found->empty())
        view.setCaret(view.positionOf(found->front().start));
    else if (fromTop)
        view.setCaret({0, 0});
    frame.setTextCounts(store.rowsTable().recordCount(), int(found->size()), matchLines);
}

void ResultSetSearch::selectNextOccurrence(TResultSetDataLink& store, ResultFrame& frame, bool fromTop,
                                           bool wrap)
{
    ResultTextView& view = *frame.textView();
    // A limit of 1 asks only for the first occurrence from the start offset.
    const auto found = findInText(store, frame, fromTop ? 0 : view.offsetOf(view.caret()), 1, wrap);
    if (found && !found->empty())
        view.selectRange(found->front().start, found->front().end);
}

void ResultSetSearch::repeatFind(TResultSetDataLink& store, ResultFrame& frame)
{
    TSearchParams& params = store.searchParams();
    if (params.Text.isEmpty())
        return;
    if (frame.isTextShown()) {
        // In the text the repeat continues from the caret and wraps round the end.
        selectNextOccurrence(store, frame, false, true);
        return;
    }
    // The repeat starts at the focused row and never from the top; `once` is a copy, so the stored
    // FromTop and MatchingLines keep their values.
    params.StartRow = focusedRowPosition(frame);
    TSearchParams once = params;
    once.FromTop = false;
    if (params.MatchingLines) {
        // The grid shows the matching rows only: the repeat moves to the next row it shows
        // (after the last, the first), each of them a match, and leaves the rows as they are.
        const VirtualGridModel& model = *frame.rowsModel();
        if (model.rowCount() == 0)
            return;
        const QModelIndex focused = frame.rowsGrid()->currentIndex();
        // With 5 rows shown and row 4 focused, next is (4 + 1) % 5 = 0, the first row;
        // MatchingLines is off for this run, so the engine seeks one match from that row's
        // position instead of filtering the rows again.
        const int next = focused.isValid() ? (focused.row() + 1) % model.rowCount() : 0;
        once.MatchingLines = false;
        once.StartRow = model.nodeOfRow(next) + 1;
    }
    gridSearch(store, frame, once);
}
