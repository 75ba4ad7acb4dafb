#pragma once

#include "resultviews/ResultSetFinder.h"
#include "search/ResultTextSearch.h"

#include <QPointer>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class QWidget;
struct TSearchParams;

// Find and repeat find on a result set view: the find dialog, then the grid search over the
// rows table (next match or "Display matching lines only") or the text search over the text
// view (next occurrence or the first matches highlighted). The store keeps the parameters,
// the recent texts, the engine and the highlighted positions across runs.
//
// A search over at least `backgroundCells` cells (rows or text lines times columns) runs on a worker
// thread behind an application-modal "Searching..." progress with Cancel (Esc): the window keeps
// painting, and nothing can change the rows or the grid's order meanwhile. A cancelled search
// leaves the grid as it was.
//
// User-interface thread only.
class ResultSetSearch : public ResultSetFinder
{
public:
    static constexpr qint64 defaultBackgroundCells = 1'000'000;

    // Finds use the program's shared find dialog; without one, each find makes its own over `owner`.
    explicit ResultSetSearch(QWidget* owner, qint64 backgroundCells = defaultBackgroundCells)
        : m_owner(owner), m_backgroundCells(backgroundCells)
    {
    }

    void find(TResultSetDataLink& store, ResultFrame& frame) override;
    void repeatFind(TResultSetDataLink& store, ResultFrame& frame) override;

    // Runs the store's search parameters on the frame as the find command does after the dialog.
    void search(TResultSetDataLink& store, ResultFrame& frame);

private:
    static QString proposedText(ResultFrame& frame);
    static void placeGridSearch(TSearchParams& params, ResultFrame& frame);
    void gridSearch(TResultSetDataLink& store, ResultFrame& frame, const TSearchParams& params);
    // Runs the work, on a worker behind the progress when it covers many cells; false when the
    // user cancelled it. The work stops early once `stop` is set.
    bool run(qint64 cells, const std::function<void(const std::atomic<bool>& stop)>& work);
    static void showGridOutcome(TResultSetDataLink& store, ResultFrame& frame, bool marking);
    void textSearch(TResultSetDataLink& store, ResultFrame& frame);
    // Occurrences of the store's search text in the text view (see ResultTextSearch::occurrences);
    // none when the user cancelled the search.
    std::optional<std::vector<TextOccurrence>> findInText(TResultSetDataLink& store, ResultFrame& frame,
                                                          qint64 from, int limit, bool wrap);
    void highlightMatches(TResultSetDataLink& store, ResultFrame& frame);
    void selectNextOccurrence(TResultSetDataLink& store, ResultFrame& frame, bool fromTop, bool wrap);

    QPointer<QWidget> m_owner;
    qint64 m_backgroundCells;
};
