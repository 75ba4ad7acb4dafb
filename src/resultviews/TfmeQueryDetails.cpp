/*
 * Wraps the inner data frame in a single-page tab widget and forwards the SQL window's calls to
 * it. The constructor builds the page, hides its tab bar so only the frame shows, and then sets
 * this view's starting column width. Every other method delegates to the frame, which keeps all
 * state apart from the window id stored here.
 */
#include "resultviews/TfmeQueryDetails.h"

#include "controls/PageControlFocus.h"
#include "resultviews/ResultTextView.h"
#include "resultviews/TfmeQueryDetailsData.h"
#include "resultviews/VirtualGridModel.h"

#include <QTabBar>
#include <QTableView>
#include <QTabWidget>
#include <QVBoxLayout>

TfmeQueryDetails::TfmeQueryDetails(QWidget* parent)
    : QWidget(parent),
      m_pgcAnalysis(new QTabWidget(this)),
      m_tsData(new QWidget),
      m_frameQueryDetailsData(new TfmeQueryDetailsData(m_tsData))
{
    m_pgcAnalysis->setObjectName(QStringLiteral("pgcAnalysis"));
    m_tsData->setObjectName(QStringLiteral("tsData"));
    m_pgcAnalysis->addTab(m_tsData, QStringLiteral("Data"));
    m_pgcAnalysis->tabBar()->hide();
    PageControlFocus::takeNoFocus(*m_pgcAnalysis);
    m_pgcAnalysis->setDocumentMode(true);

    auto* pageLayout = new QVBoxLayout(m_tsData);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(m_frameQueryDetailsData);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pgcAnalysis);

    // The frame's own constructor has already applied its narrower default of 200; this call
    // replaces it with 409.
    m_frameQueryDetailsData->setColumnsWidth(startColumnsWidth);
}

void TfmeQueryDetails::initialise(int windowId)
{
    // The id is kept here as well as in the frame, so windowId() answers without going to the
    // frame.
    m_windowId = windowId;
    m_frameQueryDetailsData->initialise(windowId);
}

void TfmeQueryDetails::clear() { m_frameQueryDetailsData->clear(); }
void TfmeQueryDetails::clearWithColumns() { m_frameQueryDetailsData->clearWithColumns(); }

QTableView* TfmeQueryDetails::rowsGrid() const { return m_frameQueryDetailsData->rowsGrid(); }
ResultTextView* TfmeQueryDetails::textView() const { return m_frameQueryDetailsData->textView(); }
QTableView* TfmeQueryDetails::columnGrid() const { return m_frameQueryDetailsData->columnGrid(); }
// Counts the model's nodes rather than the frame's stored row count.
int TfmeQueryDetails::rowCount() const { return m_frameQueryDetailsData->rowsModel()->nodeCount(); }
void TfmeQueryDetails::selectAll()
{
    // isTextShown reads the text view's hidden flag, so this follows whichever view is actually on
    // screen.
    if (m_frameQueryDetailsData->isTextShown())
        m_frameQueryDetailsData->textView()->selectAll();
    else
        m_frameQueryDetailsData->rowsGrid()->selectAll();
}
int TfmeQueryDetails::columnsWidth() const { return m_frameQueryDetailsData->columnsWidth(); }
void TfmeQueryDetails::setColumnsWidth(int width) { m_frameQueryDetailsData->setColumnsWidth(width); }
