#pragma once

#include "resultviews/ResultSetFinder.h"

#include <QPointer>

#include <vector>

class QWidget;
class TVTSearch;
struct TSearchParams;

// Find and repeat find on a result set view: the find dialog, then the grid search over the
// rows table (next match or "Display matching lines only") or the text search over the text
// view (next occurrence or the first matches highlighted). The store keeps the parameters,
// the recent texts, the engine and the highlighted positions across runs.
//
// A grid search over at least `backgroundCells` cells (rows times columns) runs on a worker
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

    void find(TResultSetDataLink& store, TfmeQueryDetailsData& frame) override;
    void repeatFind(TResultSetDataLink& store, TfmeQueryDetailsData& frame) override;

    // Runs the store's search parameters on the frame as the find command does after the dialog.
    void search(TResultSetDataLink& store, TfmeQueryDetailsData& frame);

private:
    static QString proposedText(TfmeQueryDetailsData& frame);
    static void placeGridSearch(TSearchParams& params, TfmeQueryDetailsData& frame);
    void gridSearch(TResultSetDataLink& store, TfmeQueryDetailsData& frame, const TSearchParams& params);
    // Runs the engine, on a worker when the search is large; false when the user cancelled it.
    bool runEngine(TVTSearch& engine, const TSearchParams& params, const std::vector<int>& fields, qint64 cells);
    static void showGridOutcome(TResultSetDataLink& store, TfmeQueryDetailsData& frame, bool marking);
    static void textSearch(TResultSetDataLink& store, TfmeQueryDetailsData& frame);
    static void highlightMatches(TResultSetDataLink& store, TfmeQueryDetailsData& frame);
    static void selectNextOccurrence(TfmeQueryDetailsData& frame, const TSearchParams& params, bool fromTop,
                                     bool wrap);

    QPointer<QWidget> m_owner;
    qint64 m_backgroundCells;
};
