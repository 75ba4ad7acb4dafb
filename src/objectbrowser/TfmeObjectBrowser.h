#pragma once

#include "objectbrowser/IndexList.h"
#include "objectbrowser/TableScript.h"
#include "resultviews/TVirtualTreeDataLink.h"
#include "table/TVirtualTable.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTabWidget;
class QTableView;
class QTimer;
class TfmeObjectBrowerResultSets;
class TqorSplitterEx;
class TqorTextHolder;

namespace dal {
class Command;
}

// The object browser page of a SQL window: the user tables of the database on the left, and
// for the focused table its columns, identity columns and indexes in stacked panels on the
// "Properties" page. The catalogue runs on the window's object browser query, on this thread,
// and every result is copied, so that sorting and export never go back to the database.
class TfmeObjectBrowser : public QWidget
{
    Q_OBJECT
public:
    static constexpr int helpContext = 32400;
    static constexpr int propertiesDelay = 500;

    explicit TfmeObjectBrowser(QWidget* parent = nullptr);
    ~TfmeObjectBrowser() override;

    // The query the catalogue runs on (not owned), once the window has connected.
    void SetQuery(dal::Command& query);
    // Loads the table list when the database differs from the one shown.
    void SetDatabase(const QString& name);
    // The page became the window's active page: shows the selected table if it is not shown.
    void PageActivated();
    void CloseBrowser();

    void RefreshObjectList();
    void DisplayObjectProperties();
    // Exports the first of the browser's grids that has the focus; nothing when none has.
    void CopyFocusedGrid(bool tabDelimited);
    // Makes the CREATE statements of the selected table and hands them to scriptRequested.
    void ScriptAsCreate();

    int objectListWidth() const;
    void setObjectListWidth(int width);
    QTableView* objectList() const { return m_grdObjectList; }
    TfmeObjectBrowerResultSets* resultSets() const { return m_frameObjectResultSets; }
    const QString& selectedTable() const { return m_selectedTable; }
    const QString& displayedTable() const { return m_displayedTable; }

protected:
    void showEvent(QShowEvent* event) override;

Q_SIGNALS:
    // A script the user asked for, to go into the editor at the caret.
    void scriptRequested(const QString& script);

private:
    void createControls();
    void createMenus();
    void createCatalogueTemplates();
    void grdObjectListChange();
    void timerDisplayObjectPropertiesTimer();
    bool OpenQuery(bool showErrors);
    QString catalogueSql(const char* title) const;
    void clearPropertyPanels();
    void loadObjectList();
    // Focuses and selects the table's row, or the first row when it is not listed.
    void selectTable(const QString& table);
    void showResultInPanel(const char* title, dal::TVirtualTable& copy, int panel, const char* captionPrefix);
    void showIndexes();
    std::vector<CatalogueIndexRow> readIndexRows();
    std::vector<CatalogueColumnRow> readColumnRows() const;
    // Runs the catalogue template for the selected table and calls readRow on each row.
    void readCatalogue(const char* title, const std::function<void()>& readRow);
    void unbindPanels(bool clearColumns);

    dal::Command* m_query = nullptr;
    bool m_busy = false;
    int m_listKind = 0;
    QString m_selectedTable;
    QString m_displayedTable;
    QString m_databaseName;
    std::vector<CatalogueIndexRow> m_indexRows;
    // The list width asked for while the page was never shown: a splitter lays out only
    // once it is shown.
    std::optional<int> m_widthUntilShown;

    QWidget* m_pnlObjectList = nullptr;
    QLabel* m_TntLabel1 = nullptr;
    QComboBox* m_cbObjectTypes = nullptr;
    QLabel* m_lblCount = nullptr;
    QTableView* m_grdObjectList = nullptr;
    TqorSplitterEx* m_Splitter1 = nullptr;
    QTabWidget* m_pgcMain = nullptr;
    QWidget* m_tabProperties = nullptr;
    TfmeObjectBrowerResultSets* m_frameObjectResultSets = nullptr;
    QTimer* m_timerDisplayObjectProperties = nullptr;
    QMenu* m_popupResultSets = nullptr;
    QMenu* m_popupObjectList = nullptr;
    TqorTextHolder* m_txtSQL = nullptr;

    dal::TVirtualTable m_memObjectListEx;
    dal::TVirtualTable m_memColumns;
    dal::TVirtualTable m_memIdentityColumns;
    dal::TVirtualTable m_memIndexes;
    std::unique_ptr<TVirtualTreeDataLink> m_objectListLink;
    std::array<std::unique_ptr<TVirtualTreeDataLink>, 7> m_panelLinks;
};
