/*
 * Keeps a tab widget of result frames in step with a SQL window's result stores. m_frames holds
 * one frame pointer per tab, in tab order, and begins with the window's own frame. While a run is
 * still delivering rows, showArrived() makes, captions and attaches pages. When the run finishes,
 * build() reuses those attachments, attaches any other store with rows, then empties and removes
 * surplus pages and greys the buttons of pages left without a result. Every new page goes through
 * addPage(), which hands the frame to the prepare callback before initialising it.
 */
#include "sqlwindow/TResultPages.h"

#include "controls/DisplayAdaptation.h"
#include "core/Translation.h"
#include "resultviews/ResultSetBinding.h"
#include "resultviews/TfmeQueryDetails.h"
#include "resultviews/TfmeQueryDetailsData.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

TResultPages::TResultPages(QTabWidget& pages, TfmeQueryDetails& firstFrame, PrepareFrame prepareFrame)
    : m_pages(pages), m_prepareFrame(std::move(prepareFrame)), m_frames{&firstFrame}
{
}

TfmeQueryDetails* TResultPages::frame(int index) const
{
    // Out-of-range indexes give nullptr. This includes the -1 that currentIndex() reports for a
    // tab widget with no tabs, so activeFrame() can be null.
    if (index < 0 || index >= count())
        return nullptr;
    return m_frames[std::size_t(index)];
}

int TResultPages::activeIndex() const
{
    return m_pages.currentIndex();
}

int TResultPages::columnsWidth(int index) const
{
    const TfmeQueryDetails* shown = frame(index);
    // A missing page counts as a zero width rather than an error.
    return shown ? shown->columnsWidth() : 0;
}

void TResultPages::setColumnsWidth(int index, int width)
{
    if (TfmeQueryDetails* target = frame(index))
        target->setColumnsWidth(width);
}

void TResultPages::clearFrames()
{
    for (TfmeQueryDetails* frame : m_frames)
        frame->clear();
}

int TResultPages::build(const TResultSetDataLinkArray& stores, DisplayLimits limits, int windowId,
                        int columnsWidth)
{
    // The count also serves as the bound on slots, so slots 0 to count-1 are the ones bound to
    // pages.
    const int resultSetCount = countStoresWithRows(stores);
    for (int index = 0; index < resultSetCount; ++index) {
        ResultSetBinding& binding = captionedFrame(index, windowId, columnsWidth).dataFrame()->binding();
        TResultSetDataLink* store = stores[std::size_t(index)].get();
        // A store that showArrived() already attached and is still streaming only finishes its
        // arrival here, instead of being attached afresh.
        if (store && binding.store() == store && binding.isShowingArrivals()) {
            binding.completeArrival();
        } else if (store) {
            // The limits go onto the store before attach(), so the binding starts from them.
            store->setDisplayLimits(limits);
            binding.attach(*store);
        }
    }
    // Pages past the result count are emptied, columns included, before removal, because page 0
    // survives removal and must not keep old data.
    for (int index = resultSetCount; index < count(); ++index)
        m_frames[std::size_t(index)]->clearWithColumns();
    // Removal precedes marking so only surviving tabs get a colour. Example: three pages and one
    // result set remove pages 2 and 1, and page 0 is marked as in use. With no result set, page 0
    // stays and is marked empty.
    removePagesFrom(resultSetCount);
    markEmptyPages(resultSetCount);
    return resultSetCount;
}

void TResultPages::showFirstPage()
{
    m_pages.setCurrentIndex(0);
}

// The window's own first page stays.
void TResultPages::removePagesFrom(int first)
{
    // The floor of 1 keeps the window's own page. Example: first = 0 with three pages removes tabs
    // 2 and 1, then stops.
    while (count() > std::max(1, first)) {
        const int last = count() - 1;
        QWidget* page = m_pages.widget(last);
        // removeTab() does not delete the page widget, so the frame pointer is dropped and the
        // page deleted here, taking its child frame with it.
        m_pages.removeTab(last);
        m_frames.pop_back();
        delete page;
    }
}

// The button of the first page, when the last run left it without a result, looks
// disabled but stays selectable.
void TResultPages::markEmptyPages(int resultSetCount)
{
    QTabBar* buttons = m_pages.tabBar();
    // Empty tabs borrow the palette's disabled button-text colour; the invalid QColor() restores
    // the tab bar's default colour on pages that hold a result.
    const QColor emptyColor = buttons->palette().color(QPalette::Disabled, QPalette::ButtonText);
    for (int index = 0; index < count(); ++index) {
        const bool empty = index >= resultSetCount;
        buttons->setTabTextColor(index, empty ? emptyColor : QColor());
        m_pages.setTabToolTip(index, empty ? tr_("The last run left this page empty.") : QString());
    }
}

void TResultPages::showArrived(const TResultSetDataLinkArray& stores, int arrived, DisplayLimits limits,
                               int windowId, int columnsWidth)
{
    for (int index = 0; index < arrived; ++index) {
        TResultSetDataLink* store = stores[std::size_t(index)].get();
        // A null slot ends the walk, the same way countStoresWithRows() stops.
        if (!store)
            break;
        {
            // The read lock is scoped to the hasRows() check and released before the binding is
            // touched.
            const auto lock = store->readLock();
            if (!store->hasRows())
                continue;
        }
        ResultSetBinding& binding = captionedFrame(index, windowId, columnsWidth).dataFrame()->binding();
        // A page already bound to this store only shows its new rows; any other binding is
        // attached to the store.
        if (binding.store() == store) {
            binding.showArrivedRows();
        } else {
            store->setDisplayLimits(limits);
            binding.attach(*store);
        }
    }
}

TfmeQueryDetails& TResultPages::captionedFrame(int index, int windowId, int columnsWidth)
{
    TfmeQueryDetails& frame = frameForPage(index, windowId, columnsWidth);
    // Pages are numbered from 1, so index 0 is captioned "Result 1". The translated text is the
    // format string for the number.
    m_pages.setTabText(index, QString::asprintf(qUtf8Printable(tr_("Result %d")), index + 1));
    return frame;
}

int TResultPages::countStoresWithRows(const TResultSetDataLinkArray& stores)
{
    int withRows = 0;
    for (const std::unique_ptr<TResultSetDataLink>& store : stores) {
        if (!store)
            break;
        // Stores without rows are skipped but do not end the count; only a null slot does.
        if (store->hasRows())
            ++withRows;
    }
    return withRows;
}

TfmeQueryDetails& TResultPages::frameForPage(int index, int windowId, int columnsWidth)
{
    // Any index at or past count() appends one new page at the end.
    if (index < count())
        return *m_frames[std::size_t(index)];
    return addPage(windowId, columnsWidth);
}

TfmeQueryDetails& TResultPages::addPage(int windowId, int columnsWidth)
{
    auto* page = new QWidget(&m_pages);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new TfmeQueryDetails(page);
    layout->addWidget(frame);
    AdaptFrameFonts(frame);
    // The name uses the count before the push, so the second page's frame is fmeResultSet2.
    frame->setObjectName(QStringLiteral("fmeResultSet%1").arg(count() + 1));
    // The prepare callback sees the frame before initialise(windowId) and before the column width
    // is set.
    m_prepareFrame(*frame);
    frame->initialise(windowId);
    frame->setColumnsWidth(columnsWidth);
    // The caption stays empty here; captionedFrame() sets it.
    m_pages.addTab(page, QString());
    m_frames.push_back(frame);
    return *frame;
}
