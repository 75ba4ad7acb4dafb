/*
 * Moves a window's result-set tab widget between the layout of its Results page and the editor's
 * splitter. Going below the editor takes the Results page out of the page control and keeps its
 * tab text. Going back re-inserts the page at its designed place under that text. All moves go
 * through placeBelowEditor(), which ignores calls that ask for the current placement.
 */
#include "sqlwindow/TResultsPlacement.h"

#include "controls/TqorSplitterEx.h"

#include <QLayout>
#include <QString>
#include <QTabWidget>

#include <algorithm>

namespace {

// The designed place of the results page: after the editor's.
constexpr int ResultsPageIndex = 1;

} // namespace

TResultsPlacement::TResultsPlacement(QTabWidget& pages, QWidget& resultsPage, QTabWidget& resultSets,
                                     TqorSplitterEx& editorSplit)
    : m_pages(pages), m_resultsPage(resultsPage), m_resultSets(resultSets), m_editorSplit(editorSplit)
{
}

void TResultsPlacement::placeBelowEditor(bool below)
{
    // Guard against repeats: a second move below would look up a page that has already left the
    // page control.
    if (below == m_belowEditor)
        return;
    m_belowEditor = below;
    if (below)
        moveBelowEditor();
    else
        moveToResultsPage();
}

bool TResultsPlacement::focusResults()
{
    QWidget* page = m_resultSets.currentWidget();
    if (!page)
        return false;
    const QList<QWidget*> controls = page->findChildren<QWidget*>();
    // The first match in findChildren() order wins; hidden and disabled controls are passed over.
    const auto control = std::find_if(controls.begin(), controls.end(), [page](QWidget* widget) {
        return (widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(page) && widget->isEnabled();
    });
    if (control == controls.end())
        return false;
    (*control)->setFocus(Qt::TabFocusReason);
    return true;
}

void TResultsPlacement::moveBelowEditor()
{
    // Read before removeTab(), while the Results page can still be the current one.
    const bool resultsShown = m_pages.currentWidget() == &m_resultsPage;
    const int index = m_pages.indexOf(&m_resultsPage);
    m_resultsTitle = m_pages.tabText(index);
    m_pages.removeTab(index);
    // Adding to the splitter reparents the tab widget out of the Results page's layout. Qt hides a
    // reparented widget, hence the show() after it.
    m_editorSplit.addWidget(&m_resultSets);
    m_resultSets.show();
    if (resultsShown)
        m_pages.setCurrentIndex(0);
}

void TResultsPlacement::moveToResultsPage()
{
    m_resultsPage.layout()->addWidget(&m_resultSets);
    m_resultSets.show();
    m_pages.insertTab(ResultsPageIndex, &m_resultsPage, m_resultsTitle);
}
