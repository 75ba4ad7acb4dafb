/*
 * Builds the SQL window's two context menus and turns their items into signals the window handles.
 * The QAction objects of popupResults are added to every control passed to attachResults(), so one
 * set of actions serves all of them. Each item's shortcut is a widget shortcut and fires only in
 * the focused control. Each attach call also switches the control to custom context menus and pops
 * up the shared menu at the clicked point, mapped to global coordinates.
 */
#include "sqlwindow/TResultsMenus.h"

#include "core/Translation.h"

#include <QAbstractItemView>
#include <QMenu>

namespace {

// Widget shortcut context: one action is added to several controls, and this context limits the
// key to the control that has the focus, so the same key on several widgets cannot clash.
QAction* addItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    item->setShortcut(shortcut);
    item->setShortcutContext(Qt::WidgetShortcut);
    return item;
}

} // namespace

// The window is parent of this object and of both menus, so they live and go with it.
TResultsMenus::TResultsMenus(QWidget* window) : QObject(window)
{
    createPopupResults(window);
    createPopupFieldDefinitions(window);
}

void TResultsMenus::createPopupResults(QWidget* window)
{
    m_popupResults = new QMenu(window);
    m_popupResults->setObjectName(QStringLiteral("popupResults"));
    QAction* find = addItem(m_popupResults, "Find1", tr_("Find..."), QKeySequence(Qt::CTRL | Qt::Key_F));
    QAction* repeat = addItem(m_popupResults, "Repeatlastfind1", tr_("Repeat last find"), QKeySequence(Qt::Key_F3));
    m_popupResults->addSeparator();
    QAction* copy = addItem(m_popupResults, "Copy1", tr_("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    // Kept as a member because attachResults() filters this item out and toggles its visibility.
    m_miCopyWithHeaders = addItem(m_popupResults, "Copywithheaders1", tr_("Copy with headers"),
                                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    m_popupResults->addSeparator();
    QAction* selectAll =
        addItem(m_popupResults, "miResultSetSelectAll", tr_("Select all"), QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(find, &QAction::triggered, this, &TResultsMenus::findRequested);
    connect(repeat, &QAction::triggered, this, &TResultsMenus::repeatFindRequested);
    connect(copy, &QAction::triggered, this, &TResultsMenus::copyRequested);
    connect(m_miCopyWithHeaders, &QAction::triggered, this, &TResultsMenus::copyWithHeadersRequested);
    connect(selectAll, &QAction::triggered, this, &TResultsMenus::selectAllRequested);
}

void TResultsMenus::createPopupFieldDefinitions(QWidget* window)
{
    m_popupFieldDefinitions = new QMenu(window);
    m_popupFieldDefinitions->setObjectName(QStringLiteral("popupFieldDefinitions"));
    QAction* aligned = m_popupFieldDefinitions->addAction(tr_("Export to clipboard"));
    aligned->setObjectName(QStringLiteral("miExportToClipboard"));
    QAction* tabbed = m_popupFieldDefinitions->addAction(tr_("Export to clipboard (tab delimited)"));
    tabbed->setObjectName(QStringLiteral("miExportToClipboardTabDelimited"));
    // Both export items share one signal; the flag tells tab-delimited output (true) from aligned
    // output (false).
    connect(aligned, &QAction::triggered, this, [this] { Q_EMIT exportRequested(false); });
    connect(tabbed, &QAction::triggered, this, [this] { Q_EMIT exportRequested(true); });
}

void TResultsMenus::attachResults(QWidget* control, bool isRowsGrid)
{
    for (QAction* item : m_popupResults->actions()) {
        // Separators carry no keys and are skipped. "Copy with headers" is left off other controls
        // so its Ctrl+Shift+C key only works in rows grids.
        if (!item->isSeparator() && (isRowsGrid || item != m_miCopyWithHeaders))
            control->addAction(item);
    }
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the position in its viewport's coordinates.
    auto* scrollArea = qobject_cast<QAbstractScrollArea*>(control);
    QWidget* origin = scrollArea ? scrollArea->viewport() : control;
    connect(control, &QWidget::customContextMenuRequested, this, [this, origin, isRowsGrid](const QPoint& position) {
        // The menu is shared, so visibility is reset at every popup. Otherwise, opening it on a
        // grid and then on the editor would still show the item.
        m_miCopyWithHeaders->setVisible(isRowsGrid);
        m_popupResults->popup(origin->mapToGlobal(position));
    });
}

void TResultsMenus::attachFieldDefinitions(QAbstractItemView* grid)
{
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& position) {
        // Item views report the request position in viewport coordinates, so the viewport maps it
        // to the screen.
        m_popupFieldDefinitions->popup(grid->viewport()->mapToGlobal(position));
    });
}
