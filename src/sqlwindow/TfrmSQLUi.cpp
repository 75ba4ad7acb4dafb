/*
 * Builds the SQL window's widget tree on a given form: a zero-margin vertical layout holding the
 * toolbar, a bevel line, the three-page tab widget and the status bar, plus a one-second query
 * timer that is left stopped. setupUi runs the helpers in a fixed order, because the toolbar
 * places actions that must already exist and appends itself to the form's layout, and each page
 * must exist before it is added as a tab. The created widgets and actions are stored in the public
 * members for the window to connect.
 */
#include "sqlwindow/TfrmSQLUi.h"

#include "controls/PageControlFocus.h"
#include "controls/THelpRouter.h"
#include "controls/TSQLWindowImages.h"
#include "controls/TqorSplitterEx.h"
#include "core/Translation.h"
#include "desktop/QsciHeaders.h"
#include "objectbrowser/TfmeObjectBrowser.h"
#include "resultviews/TfmeQueryDetails.h"
#include "sqlwindow/TSQLStatusBar.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Pixel width of the editor's line-number margin.
constexpr int GutterWidth = 41;
constexpr int ToolbarHeight = 24;
// Stored on the editor under THelpRouter::ContextProperty as its help context.
constexpr int EditorHelpContext = 32100;

// Gives page a vertical layout with no margins or spacing, so a single child fills it edge to
// edge; the QVBoxLayout constructor installs the layout on page.
QVBoxLayout* fillingLayout(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// Creates a plain container, optionally parented, whose object name is taken as Latin-1 text.
QWidget* namedWidget(const char* name, QWidget* parent = nullptr)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// New lines indent like the line above (the key filter's Enter, not the editor's own
// indentation, which would turn blanks into tabs), brackets are matched, and the selection keeps the
// system's selection colours also while the editor has no focus. The editor's Insert key
// toggles overwrite mode, in which its caret is drawn as a wide bar.
void configureEditorBehaviour(QsciScintilla& editor)
{
    editor.setBraceMatching(QsciScintilla::SloppyBraceMatch);
    // The colours are copied from the palette once, here, so a later palette change does not reach
    // the selection.
    const QPalette palette = editor.palette();
    editor.setSelectionBackgroundColor(palette.color(QPalette::Active, QPalette::Highlight));
    editor.setSelectionForegroundColor(palette.color(QPalette::Active, QPalette::HighlightedText));
}

} // namespace

void TfrmSQLUi::setupUi(QWidget* form)
{
    // The layout must exist before createToolbar, which appends the toolbar and bevel to
    // form->layout().
    auto* layout = fillingLayout(form);
    // Actions come first because the toolbar only places actions that already exist.
    createActions(form);
    createToolbar(form);

    pgcSQL = new QTabWidget(form);
    pgcSQL->setObjectName(QStringLiteral("pgcSQL"));
    // The page members stay null until these run, and addTab below needs them.
    createEditorPage();
    createResultsPage();
    createObjectBrowserPage();
    pgcSQL->addTab(tabSQLEditor, QStringLiteral("SQL editor"));
    pgcSQL->addTab(tabResults, QStringLiteral("Results"));
    pgcSQL->addTab(tabObjectBrowser, QStringLiteral("Object browser"));
    pgcSQL->setCurrentWidget(tabSQLEditor);
    layout->addWidget(pgcSQL);

    sbMain = new TSQLStatusBar(form);
    layout->addWidget(sbMain);

    // Parented to the form for its lifetime; only the interval of 1000 ms is set here, and a
    // QTimer does not start by itself.
    timerQuery = new QTimer(form);
    timerQuery->setObjectName(QStringLiteral("timerQuery"));
    timerQuery->setInterval(1000);
}

void TfrmSQLUi::createActions(QWidget* form)
{
    // Every action gets the same tooltip and status tip, and an icon only when image is not
    // negative. Adding it to the form lets its shortcut work even when it sits on no toolbar, and
    // the WidgetWithChildrenShortcut context limits that shortcut to the form and its children.
    auto makeAction = [form](const char* name, const QString& caption, const QString& hint, int image) {
        auto* action = new QAction(caption, form);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint);
        action->setStatusTip(hint);
        if (image >= 0)
            action->setIcon(TSQLWindowImages::toolbarImage(image));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        form->addAction(action);
        return action;
    };
    actNewFile = makeAction("actNewFile", tr_("New script"), tr_("New script"), TSQLWindowImages::New);
    actLoadFile = makeAction("actLoadFile", tr_("Open script file..."), tr_("Open script file..."),
                             TSQLWindowImages::Open);
    actSaveFile = makeAction("actSaveFile", tr_("Save script..."), tr_("Save script..."), TSQLWindowImages::Save);
    actSaveFile->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    actSaveFile->setEnabled(false);
    actSaveFileAs = makeAction("actSaveFileAs", tr_("Save script as..."), tr_("Save script as..."),
                               TSQLWindowImages::SaveAs);
    // No caption: the action is shown by its icon and hint alone.
    actFind = makeAction("actFind", QString(), tr_("Search... (Ctrl+F)"), TSQLWindowImages::Search);
    actExecute = makeAction("actExecute", tr_("Execute script"), tr_("Execute script (F5)"), TSQLWindowImages::Execute);
    actCancel = makeAction("actCancel", tr_("Cancel"), tr_("Cancel (Esc)"), TSQLWindowImages::Cancel);
    actCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    actCancel->setEnabled(false);
    // The -1 gives this action no icon, and it is placed on no toolbar, so it is reached only
    // through the form.
    actSelectAll = makeAction("actSelectAll", QString(), tr_("Select all"), -1);
    actExportResults = makeAction("actExportResults", tr_("Export results..."), tr_("Export results..."),
                                  TSQLWindowImages::Export);
}

void TfrmSQLUi::createToolbar(QWidget* form)
{
    auto* toolbar = new QToolBar(form);
    toolbar->setObjectName(QStringLiteral("toolbarSQL"));
    toolbar->setFixedHeight(ToolbarHeight);
    toolbar->setIconSize(QSize(16, 16));
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolbar->setMovable(false);
    // Separators group the buttons as file actions, search, execution and export.
    toolbar->addActions({actNewFile, actLoadFile, actSaveFile, actSaveFileAs});
    toolbar->addSeparator();
    toolbar->addAction(actFind);
    toolbar->addSeparator();
    toolbar->addActions({actExecute, actCancel});
    toolbar->addSeparator();
    toolbar->addAction(actExportResults);
    toolbar->addSeparator();
    // Icon-only buttons take their tooltip as accessible name so they have a label, and take focus
    // by Tab only, so a mouse click leaves focus where it was, such as in the editor.
    for (QAction* action : toolbar->actions()) {
        if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action))) {
            button->setFocusPolicy(Qt::TabFocus);
            button->setAccessibleName(action->toolTip());
        }
    }
    // A two-pixel sunken line under the toolbar; both are added to the form's layout before
    // setupUi adds the tab widget, which fixes their order from top to bottom.
    auto* bevel = new QFrame(form);
    bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    bevel->setFixedHeight(2);
    form->layout()->addWidget(toolbar);
    form->layout()->addWidget(bevel);
}

// The editor fills the page; the errors panel below it, with its splitter, stays hidden
// until a run fails. The outer splitter holds the editor and its errors alone until the
// result pages are shown below them.
void TfrmSQLUi::createEditorPage()
{
    tabSQLEditor = namedWidget("tabSQLEditor");
    // splitResults is the page's outer splitter; splitErrors, created as its first child, holds
    // the editor above the errors panel.
    splitResults = new TqorSplitterEx(Qt::Vertical, tabSQLEditor);
    splitResults->setObjectName(QStringLiteral("splitResults"));
    // Neither pane can be dragged down to zero height.
    splitResults->setChildrenCollapsible(false);
    fillingLayout(tabSQLEditor)->addWidget(splitResults);
    splitErrors = new TqorSplitterEx(Qt::Vertical, splitResults);
    splitErrors->setObjectName(QStringLiteral("splitErrors"));
    splitErrors->setChildrenCollapsible(false);
    // Index 0 is splitErrors, so extra height goes to the editor side rather than to panes added
    // later.
    splitResults->setStretchFactor(0, 1);

    mmSQLEx = new QsciScintilla(splitErrors);
    mmSQLEx->setObjectName(QStringLiteral("mmSQLEx"));
    mmSQLEx->setAccessibleName(tr_("SQL script"));
    mmSQLEx->setProperty(THelpRouter::ContextProperty, EditorHelpContext);
    // Text passes to and from the editor as UTF-8; margin 0 shows line numbers GutterWidth pixels
    // wide, and long lines scroll instead of wrapping.
    mmSQLEx->setUtf8(true);
    mmSQLEx->setMarginType(0, QsciScintilla::NumberMargin);
    mmSQLEx->setMarginWidth(0, GutterWidth);
    mmSQLEx->setWrapMode(QsciScintilla::WrapNone);
    configureEditorBehaviour(*mmSQLEx);
    // The editor at index 0 takes the growth, so showing pnlErrors does not squeeze it to an even
    // share.
    splitErrors->setStretchFactor(0, 1);

    pnlErrors = namedWidget("pnlErrors", splitErrors);
    mmErrors = new QPlainTextEdit(pnlErrors);
    mmErrors->setObjectName(QStringLiteral("mmErrors"));
    mmErrors->setAccessibleName(tr_("Errors"));
    mmErrors->setReadOnly(true);
    mmErrors->setLineWrapMode(QPlainTextEdit::NoWrap);
    // No wrapping and both scrollbars always shown, so long messages keep their line layout.
    mmErrors->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmErrors->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmErrors->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    QPalette errorsPalette = mmErrors->palette();
    // Error text is drawn in red through the palette's Text role.
    errorsPalette.setColor(QPalette::Text, Qt::red);
    mmErrors->setPalette(errorsPalette);
    QVBoxLayout* errorsLayout = fillingLayout(pnlErrors);
    errorsLayout->addWidget(mmErrors);
    // Offered when a run found that the database file was removed or replaced.
    btnReconnect = new QPushButton(tr_("&Reconnect"), pnlErrors);
    btnReconnect->setObjectName(QStringLiteral("btnReconnect"));
    btnReconnect->setToolTip(tr_("Open the database file now at this path again"));
    btnReconnect->hide();
    errorsLayout->addWidget(btnReconnect, 0, Qt::AlignLeft);
    // A hidden widget takes no room in the splitter, so the editor fills the page until the panel
    // is shown.
    pnlErrors->hide();
}

// The first result page is the window's own; with a single page the tab strip is hidden,
// and once further pages exist every page, the first included, shows its tab button.
void TfrmSQLUi::createResultsPage()
{
    tabResults = namedWidget("tabResults");
    pgcResultSets = new QTabWidget(tabResults);
    pgcResultSets->setObjectName(QStringLiteral("pgcResultSets"));
    pgcResultSets->setDocumentMode(true);
    // Document mode draws no frame around the pages; with auto-hide the tab bar disappears while
    // only one page exists.
    pgcResultSets->setTabBarAutoHide(true);
    PageControlFocus::takeNoFocus(*pgcResultSets);
    fillingLayout(tabResults)->addWidget(pgcResultSets);
    // The first page holds frameQueryDetails, which fills it; its tab gets an empty title.
    QWidget* firstPage = namedWidget("tsResultSet1");
    frameQueryDetails = new TfmeQueryDetails(firstPage);
    frameQueryDetails->setObjectName(QStringLiteral("frameQueryDetails"));
    fillingLayout(firstPage)->addWidget(frameQueryDetails);
    pgcResultSets->addTab(firstPage, QString());
}

void TfrmSQLUi::createObjectBrowserPage()
{
    tabObjectBrowser = namedWidget("tabObjectBrowser");
    // The object browser frame fills its page through a margin-free layout.
    frameObjectBrowser = new TfmeObjectBrowser(tabObjectBrowser);
    fillingLayout(tabObjectBrowser)->addWidget(frameObjectBrowser);
}
