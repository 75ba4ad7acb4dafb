#pragma once

#include <QObject>

class QAbstractItemView;
class QAction;
class QMenu;
class QWidget;

// The context menus of a SQL window: popupResults on the editor and on the rows grid and
// text view of every result frame, popupFieldDefinitions on every column grid. The window
// carries out the commands.
class TResultsMenus : public QObject
{
    Q_OBJECT
public:
    explicit TResultsMenus(QWidget* window);

    QMenu* popupResults() const { return m_popupResults; }
    QMenu* popupFieldDefinitions() const { return m_popupFieldDefinitions; }

    // popupResults opens on the control, and its items' keys work while the control has
    // the focus; "Copy with headers" only on the rows grids.
    void attachResults(QWidget* control, bool isRowsGrid);
    void attachFieldDefinitions(QAbstractItemView* grid);

Q_SIGNALS:
    void findRequested();
    void repeatFindRequested();
    void copyRequested();
    void copyWithHeadersRequested();
    void selectAllRequested();
    void exportRequested(bool tabDelimited);

private:
    void createPopupResults(QWidget* window);
    void createPopupFieldDefinitions(QWidget* window);

    QMenu* m_popupResults = nullptr;
    QAction* m_miCopyWithHeaders = nullptr;
    QMenu* m_popupFieldDefinitions = nullptr;
};
