/*
 * Builds one result frame: a splitter with a caption panel for the column definitions grid and
 * another for the rows, which holds both a grid and a text view with only one visible at a time.
 * The binding created in the constructor feeds results in through the ResultFrame overrides, and
 * every count or state change ends in updateRowsCaption. That method combines the stored counts
 * with the visible view to compose the rows caption and to place the display-all button. The
 * header buttons float over the rows panel at fixed distances from its right edge and are moved
 * again after every splitter move, width change or panel resize.
 */
#include "resultviews/TfmeQueryDetailsData.h"

#include "controls/CaptionPanel.h"
#include "controls/ResultButtonIcons.h"
#include "controls/TqorSplitterEx.h"
#include "core/Translation.h"
#include "resultviews/GridRoutines.h"
#include "resultviews/ResultSetBinding.h"
#include "resultviews/ResultTextView.h"
#include "resultviews/VirtualGridModel.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QTableView>
#include <QToolButton>

namespace {

constexpr int splitterWidth = 5;
constexpr int startColumnsWidth = 200;
// Pixels between the end of the rows caption text and the display-all button.
constexpr int displayAllGap = 16;
// Distances of the left edges of the grid and text buttons from the rows panel's right edge: with
// 23-pixel buttons, the grid button ends 31 pixels and the text button 7 pixels from that edge.
constexpr int gridButtonFromRight = 54;
constexpr int textButtonFromRight = 30;
// A text match count equal to the limit (101) is shown as "first 100 matches highlighted" instead
// of as an exact count.
constexpr int highlightedMatchesShown = 100;
constexpr int highlightedMatchesLimit = 101;

} // namespace

TfmeQueryDetailsData::TfmeQueryDetailsData(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frameQueryDetailsData"));
    setProperty("helpContext", helpContext);
    // Order matters: the grids go into the panels' bodies, the buttons need the rows panel, and
    // setColumnsWidth moves the buttons, so each step needs the ones before it.
    createPanels();
    createColumnGrid();
    createRowViews();
    createButtons();
    setColumnsWidth(startColumnsWidth);
    // The binding must exist before clear(), which detaches it.
    m_binding = std::make_unique<ResultSetBinding>(*this);
    // reset reads the grid button, which createButtons has already checked, so the grid is shown
    // at start.
    reset();
    clear();
    // These replace the zero-count captions that clear() just set.
    m_pnlColumns->setCaption(QStringLiteral("Columns: "));
    m_pnlRows->setCaption(QStringLiteral("Rows:"));
}

TfmeQueryDetailsData::~TfmeQueryDetailsData() = default;

void TfmeQueryDetailsData::createPanels()
{
    m_splitColumns = new TqorSplitterEx(Qt::Horizontal, this);
    m_splitColumns->setObjectName(QStringLiteral("splitColumns"));
    m_splitColumns->setHandleWidth(splitterWidth);
    m_splitColumns->setChildrenCollapsible(false);

    m_pnlColumns = new CaptionPanel(m_splitColumns);
    m_pnlColumns->setObjectName(QStringLiteral("pnlColumns"));
    m_pnlRows = new CaptionPanel(m_splitColumns);
    m_pnlRows->setObjectName(QStringLiteral("pnlRows"));
    // The frame watches the rows panel's resizes so the header buttons stay at its right edge; see
    // eventFilter.
    m_pnlRows->installEventFilter(this);

    m_splitColumns->addWidget(m_pnlColumns);
    m_splitColumns->addWidget(m_pnlRows);
    // Only the rows panel stretches when the frame grows; the columns panel keeps its width.
    m_splitColumns->setStretchFactor(0, 0);
    m_splitColumns->setStretchFactor(1, 1);
    m_splitColumns->setSizes({startColumnsWidth, startColumnsWidth});
    // Moving the splitter changes the rows panel's width, so the buttons must be placed again.
    connect(m_splitColumns, &QSplitter::splitterMoved, this, &TfmeQueryDetailsData::splitColumnsMoved);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitColumns);
}

void TfmeQueryDetailsData::createColumnGrid()
{
    m_grdColumnDefs = new QTableView(m_pnlColumns->body());
    m_grdColumnDefs->setObjectName(QStringLiteral("grdColumnDefs"));
    SetupGrid(m_grdColumnDefs);
    auto* layout = new QHBoxLayout(m_pnlColumns->body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grdColumnDefs);
    // A double click on a definition moves to that column in the rows grid; see
    // grdColumnDefsDblClick.
    connect(m_grdColumnDefs, &QAbstractItemView::doubleClicked, this, &TfmeQueryDetailsData::grdColumnDefsDblClick);
}

void TfmeQueryDetailsData::createRowViews()
{
    m_vstQueryResults = new QTableView(m_pnlRows->body());
    m_vstQueryResults->setObjectName(QStringLiteral("vstQueryResults"));
    m_mmResults = new ResultTextView(m_pnlRows->body());
    m_mmResults->setObjectName(QStringLiteral("mmResults"));
    m_mmResults->setAccessibleName(QStringLiteral("Results in text"));
    auto* layout = new QHBoxLayout(m_pnlRows->body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_vstQueryResults);
    layout->addWidget(m_mmResults);
}

QToolButton* TfmeQueryDetailsData::createHeaderButton(const QString& name, const QString& hint, const QIcon& icon)
{
    // The buttons are children of the rows panel itself, not of its body, so at y 0 they sit on
    // its caption row.
    auto* button = new QToolButton(m_pnlRows);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setIcon(icon);
    button->setAutoRaise(true);
    // Tab reaches the buttons, but a mouse click does not take focus from the grid or text.
    button->setFocusPolicy(Qt::TabFocus);
    button->setFixedSize(buttonWidth, buttonHeight);
    return button;
}

void TfmeQueryDetailsData::createButtons()
{
    m_btnResultsToGrid = createHeaderButton(QStringLiteral("btnResultsToGrid"), QStringLiteral("Results in grid"),
                                            ResultButtonIcons::grid());
    m_btnResultsToText = createHeaderButton(QStringLiteral("btnResultsToText"), QStringLiteral("Results in text"),
                                            ResultButtonIcons::text());
    m_btnDisplayAll = createHeaderButton(QStringLiteral("btnDisplayAll"), QStringLiteral("Display all rows"),
                                         ResultButtonIcons::displayAll());
    m_btnResultsToGrid->setCheckable(true);
    m_btnResultsToText->setCheckable(true);
    // The exclusive group keeps one of the grid and text buttons checked at a time.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(m_btnResultsToGrid, 1);
    group->addButton(m_btnResultsToText, 2);
    m_btnResultsToGrid->setChecked(true);
    // Display-all appears only while the caption reports grid search matches.
    m_btnDisplayAll->hide();

    connect(m_btnResultsToGrid, &QToolButton::clicked, this, &TfmeQueryDetailsData::showGrid);
    // The text button goes through btnResultsToTextClick so an attached store can render the text
    // first.
    connect(m_btnResultsToText, &QToolButton::clicked, this, &TfmeQueryDetailsData::btnResultsToTextClick);
    connect(m_btnDisplayAll, &QToolButton::clicked, this, &TfmeQueryDetailsData::displayAllRows);
    // Places the buttons for the panel's current width; later moves come from resizes and splitter
    // moves.
    repositionButtons();
}

void TfmeQueryDetailsData::initialise(int windowId)
{
    m_windowId = windowId;
    reset();
}

void TfmeQueryDetailsData::reset()
{
    // reset runs again from initialise, so the grid and text view setup is applied again there.
    SetupGrid(m_vstQueryResults);
    // The rows grid selects cells, rows (by their numbers) and columns (by their headers),
    // several at once, for copying.
    m_vstQueryResults->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_vstQueryResults->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_vstQueryResults->verticalHeader()->setVisible(true);
    SetupTextView(m_mmResults);
    // The checked button decides which view is shown, so the user's grid or text choice survives a
    // reset.
    const bool text = !m_btnResultsToGrid->isChecked();
    m_vstQueryResults->setVisible(!text);
    m_mmResults->setVisible(text);
    // -1 means that no search result is present; updateRowsCaption tests these counts for >= 0 and
    // < 0.
    m_rowCount = 0;
    m_gridMatchCount = -1;
    m_textMatchCount = -1;
    m_textMatchLines = -1;
}

void TfmeQueryDetailsData::clear()
{
    // The binding is detached before the views are emptied; the grids' columns stay, and
    // clearWithColumns removes them.
    m_binding->detach();
    rowsModel()->clearNodes();
    m_mmResults->clear();
    m_gridMatchCount = -1;
    m_textMatchCount = -1;
    m_textMatchLines = -1;
    // Complete makes the caption show a plain count, with no "..." and no cancellation note.
    m_rowsState = RowsState::Complete;
    m_pnlColumns->setCaption(trNumbers("Columns: %d", {0}));
    m_pnlRows->setCaption(trNumbers("Rows: %d", {0}));
    m_btnDisplayAll->hide();
}

void TfmeQueryDetailsData::clearWithColumns()
{
    clear();
    // The rows grid's nodes are already gone through clear(); the column grid loses both its
    // columns and its nodes.
    rowsModel()->clearColumns();
    columnModel()->clearColumns();
    columnModel()->clearNodes();
}

VirtualGridModel* TfmeQueryDetailsData::rowsModel() const
{
    // qobject_cast gives null when the grid's model is not a VirtualGridModel;
    // grdColumnDefsDblClick checks for that.
    return qobject_cast<VirtualGridModel*>(m_vstQueryResults->model());
}

VirtualGridModel* TfmeQueryDetailsData::columnModel() const
{
    return qobject_cast<VirtualGridModel*>(m_grdColumnDefs->model());
}

void TfmeQueryDetailsData::setColumnCount(int count)
{
    m_pnlColumns->setCaption(trNumbers("Columns: %d", {count}));
}

void TfmeQueryDetailsData::setGridCounts(int rows, int matching)
{
    // One row count serves both views; whichever setter ran last supplies it.
    m_rowCount = rows;
    m_gridMatchCount = matching;
    updateRowsCaption();
}

void TfmeQueryDetailsData::setTextCounts(int rows, int matches, int lines)
{
    m_rowCount = rows;
    m_textMatchCount = matches;
    m_textMatchLines = lines;
    updateRowsCaption();
}

void TfmeQueryDetailsData::setRowsState(RowsState state)
{
    m_rowsState = state;
    updateRowsCaption();
}

// The text view's hidden flag is used, not the buttons, so the answer matches what is on screen.
bool TfmeQueryDetailsData::isTextShown() const { return !m_mmResults->isHidden(); }

bool TfmeQueryDetailsData::isTextRendered() const { return m_binding->isTextRendered(); }

void TfmeQueryDetailsData::showGrid()
{
    // setChecked keeps the button group in step when this is called from code and not by a click.
    m_btnResultsToGrid->setChecked(true);
    m_mmResults->hide();
    m_vstQueryResults->show();
    updateRowsCaption();
}

void TfmeQueryDetailsData::showText()
{
    m_btnResultsToText->setChecked(true);
    m_vstQueryResults->hide();
    m_mmResults->show();
    updateRowsCaption();
}

// With a store attached, the text is rendered (once per run) before it shows.
void TfmeQueryDetailsData::btnResultsToTextClick()
{
    if (m_binding->store())
        m_binding->showTextRendered();
    else
        showText();
}

void TfmeQueryDetailsData::displayAllRows()
{
    // Painting is off while every node is shown, so the grid repaints once afterwards.
    m_vstQueryResults->setUpdatesEnabled(false);
    rowsModel()->showAllNodes();
    m_vstQueryResults->setUpdatesEnabled(true);
    // -1 ends the grid search state, so the caption drops the match count and hides the
    // display-all button.
    m_gridMatchCount = -1;
    updateRowsCaption();
}

QString TfmeQueryDetailsData::columnsCaption() const { return m_pnlColumns->caption(); }
QString TfmeQueryDetailsData::rowsCaption() const { return m_pnlRows->caption(); }

void TfmeQueryDetailsData::updateRowsCaption()
{
    const bool gridShown = !isTextShown();
    QString caption;
    // Arriving or cancelled rows show the count with the locale's grouping, for example 12345 as
    // "12,345" in an English locale, and the display-all button is hidden.
    if (m_rowsState != RowsState::Complete) {
        m_btnDisplayAll->hide();
        const QString rows = QLocale().toString(m_rowCount);
        caption = m_rowsState == RowsState::Arriving ? tr_("Rows: %1...").arg(rows)
                                                     : tr_("Rows: %1  (incomplete: the run was cancelled)").arg(rows);
    } else if (gridShown && m_gridMatchCount >= 0) {
        caption = trNumbers("Rows: %d  (Matching search criteria: %d)", {m_rowCount, m_gridMatchCount});
        const int captionWidth = m_grdColumnDefs->fontMetrics().horizontalAdvance(caption);
        m_btnDisplayAll->move(captionWidth + displayAllGap, 0);
        m_btnDisplayAll->show();
    } else {
        m_btnDisplayAll->hide();
        // With the grid shown, or with no text search (lines below 0), only the count appears;
        // otherwise 101 matches give "First 100 matches highlighted", 1 gives the singular form,
        // and any other count, 0 included, gives "(n matches found)".
        if (gridShown || m_textMatchLines < 0)
            caption = trNumbers("Rows: %d", {m_rowCount});
        else if (m_textMatchCount == highlightedMatchesLimit)
            caption = trNumbers("Rows: %d  (First %d matches highlighted)", {m_rowCount, highlightedMatchesShown});
        else if (m_textMatchCount == 1)
            caption = trNumbers("Rows: %d  (1 match found)", {m_rowCount});
        else
            caption = trNumbers("Rows: %d  (%d matches found)", {m_rowCount, m_textMatchCount});
    }
    m_pnlRows->setCaption(caption);
}

void TfmeQueryDetailsData::grdColumnDefsDblClick()
{
    // The clicked definition row maps to a record of the column grid, and the record to the rows
    // grid column whose tag it is; nothing happens when no column carries that tag.
    const QModelIndex definition = m_grdColumnDefs->currentIndex();
    VirtualGridModel* rows = rowsModel();
    if (!definition.isValid() || !rows)
        return;
    const int column = rows->columnOfTag(columnModel()->recordOfRow(definition.row()));
    if (column < 0)
        return;
    QItemSelectionModel* selection = m_vstQueryResults->selectionModel();
    int row = m_vstQueryResults->currentIndex().row();
    // Without a selection, the whole first row is selected with the current cell in the chosen
    // column; with one, only the current cell moves within its row and the selection is kept.
    if (!selection->hasSelection() && rows->rowCount() > 0) {
        row = 0;
        selection->setCurrentIndex(rows->index(row, column), QItemSelectionModel::ClearAndSelect
                                                                 | QItemSelectionModel::Rows);
    } else if (row >= 0) {
        selection->setCurrentIndex(rows->index(row, column), QItemSelectionModel::NoUpdate);
    }
    // row stays below 0 when the rows grid is empty and has no current cell, so nothing is
    // scrolled.
    if (row >= 0)
        m_vstQueryResults->scrollTo(rows->index(row, column));
}

int TfmeQueryDetailsData::columnsWidth() const { return m_splitColumns->keptPaneSize(); }

// The rows panel keeps room for its caption and buttons; in a narrower frame the two
// panels share the room.
void TfmeQueryDetailsData::setColumnsWidth(int width)
{
    constexpr int rowsWantedWidth = 300;
    // Pane 0 is the columns panel.
    m_splitColumns->keepPaneSize(0, width, rowsWantedWidth);
    repositionButtons();
}

void TfmeQueryDetailsData::splitColumnsMoved() { repositionButtons(); }

void TfmeQueryDetailsData::repositionButtons()
{
    // Uses the panel's current width, so it must run after every change to that width.
    m_btnResultsToGrid->move(m_pnlRows->width() - gridButtonFromRight, 0);
    m_btnResultsToText->move(m_pnlRows->width() - textButtonFromRight, 0);
}

bool TfmeQueryDetailsData::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pnlRows && event->type() == QEvent::Resize)
        repositionButtons();
    // The base result is returned, so the resize still reaches the panel.
    return QWidget::eventFilter(watched, event);
}
