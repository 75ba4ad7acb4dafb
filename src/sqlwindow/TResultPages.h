#pragma once

#include "resultsets/TResultSetDataLink.h"

#include <functional>
#include <vector>

class QTabWidget;
class QWidget;
class TfmeQueryDetails;

// The result pages of a SQL window: page i presents the store in slot i of the window's
// stores. Page 0 is the window's own page with its own frame; further pages are made the
// first time a run needs them and go when a finished run has no result for them.
class TResultPages
{
public:
    // Gives a new frame the window's menus and focus hooks.
    using PrepareFrame = std::function<void(TfmeQueryDetails&)>;

    TResultPages(QTabWidget& pages, TfmeQueryDetails& firstFrame, PrepareFrame prepareFrame);

    int count() const { return int(m_frames.size()); }
    TfmeQueryDetails* frame(int index) const;
    int activeIndex() const;
    TfmeQueryDetails* activeFrame() const { return frame(activeIndex()); }

    // The width kept for the column-definitions panel of the frame on page `index`.
    int columnsWidth(int index) const;
    void setColumnsWidth(int index, int width);

    // Empties the frame of every page.
    void clearFrames();
    // Shows a successful run: one page per store that has rows, walking the slots up to
    // the first empty one, captioned "Result %d" from 1; the pages past them go (the first
    // page stays, emptied, columns included, its button looking disabled). Returns the
    // number of result pages in use.
    int build(const TResultSetDataLinkArray& stores, DisplayLimits limits, int windowId,
              int columnsWidth);

    // Makes the first page the active one.
    void showFirstPage();

    // Shows the rows arrived so far of the stores in the slots below `arrived`, making
    // and captioning their pages as build() does (see TExecuteSQL.h for what may be read).
    void showArrived(const TResultSetDataLinkArray& stores, int arrived, DisplayLimits limits, int windowId,
                     int columnsWidth);

    // The stores holding a result set of the last run, counted up to the first empty slot.
    static int countStoresWithRows(const TResultSetDataLinkArray& stores);

private:
    TfmeQueryDetails& frameForPage(int index, int windowId, int columnsWidth);
    TfmeQueryDetails& captionedFrame(int index, int windowId, int columnsWidth);
    TfmeQueryDetails& addPage(int windowId, int columnsWidth);
    void removePagesFrom(int first);
    void markEmptyPages(int resultSetCount);

    QTabWidget& m_pages;
    PrepareFrame m_prepareFrame;
    std::vector<TfmeQueryDetails*> m_frames;
};
