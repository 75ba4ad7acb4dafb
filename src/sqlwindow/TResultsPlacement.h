#pragma once

#include <QString>

class QTabWidget;
class QWidget;
class TqorSplitterEx;

// Where a SQL window shows its result pages: on the "Results" page of the window's page
// control (the designed arrangement), or below the editor on the editor page, in the
// lower pane of a splitter. Below the editor, the "Results" page leaves the page control.
class TResultsPlacement
{
public:
    TResultsPlacement(QTabWidget& pages, QWidget& resultsPage, QTabWidget& resultSets, TqorSplitterEx& editorSplit);

    bool isBelowEditor() const { return m_belowEditor; }
    // Moves the result pages; the window's current page stays unless it was the one that left.
    void placeBelowEditor(bool below);
    // Gives the focus to the first control of the current result page that takes it by Tab;
    // false when there is none.
    bool focusResults();

private:
    void moveBelowEditor();
    void moveToResultsPage();

    QTabWidget& m_pages;
    QWidget& m_resultsPage;
    QTabWidget& m_resultSets;
    TqorSplitterEx& m_editorSplit;
    bool m_belowEditor = false;
    QString m_resultsTitle; // the results page's tab text while it is out of the page control
};
