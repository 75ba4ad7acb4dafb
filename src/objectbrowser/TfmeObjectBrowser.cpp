/*
 * Drives the object browser: a list of user tables, and catalogue results for the selected table
 * in the result-set panels on the Properties tab. Every catalogue read goes through the one
 * command set by SetQuery, which must come first. Each read sets SQL from a titled template, opens
 * it through OpenQuery, reads or copies the rows and closes the command. A selection change passes
 * through a single-shot timer before properties load. m_busy keeps a list reload from starting a
 * properties load, and m_selectedTable against m_displayedTable tells whether the shown properties
 * are stale.
 */
#include "objectbrowser/TfmeObjectBrowser.h"

#include "controls/TCollapsiblePanel.h"
#include "controls/TfrmMessageBox.h"
#include "controls/TqorSplitterEx.h"
#include "controls/TqorTextHolder.h"
#include "core/EngineErrorText.h"
#include "core/Translation.h"
#include "desktop/WaitCursor.h"
#include "engine/Command.h"
#include "engine/DalError.h"
#include "engine/EngineError.h"
#include "objectbrowser/TableScript.h"
#include "objectbrowser/TfmeObjectBrowerResultSets.h"
#include "resultviews/VirtualGridModel.h"
#include "table/ResultSetCopier.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

// Titles of the catalogue templates in m_txtSQL; the same text both adds and looks up each
// template.
constexpr char userTablesTemplate[] = "user tables - no USE";
constexpr char columnsTemplate[] = "get table columns";
constexpr char identityTemplate[] = "get identity columns";
constexpr char indexesTemplate[] = "get indexes";
constexpr char foreignKeysTemplate[] = "get foreign keys";
constexpr char checksTemplate[] = "get check constraints";

// A driver message that OpenQuery keeps silent even when errors are to be shown.
const QString noResultSetMessage = QStringLiteral("Query must return exactly one result set - use Execute");

// The text of a string literal in the catalogue templates: every "'" doubled.
QString quotedTableName(const QString& table)
{
    // Order's becomes Order''s, so the name can stand between the quotes of '%s' in a template.
    QString quoted = table;
    return quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
}

QString joinedLines(std::initializer_list<const char*> lines)
{
    QStringList text;
    for (const char* line : lines)
        text << QString::fromLatin1(line);
    // Lines are joined with CR LF; an empty last item leaves a trailing line end.
    return text.join(QStringLiteral("\r\n"));
}

// Holds the busy flag for the lifetime of a list reload, however it ends.
class BusyScope
{
public:
    // The flag is set on construction and cleared on destruction, also when an exception leaves
    // the scope.
    explicit BusyScope(bool& busy) : m_busy(busy) { m_busy = true; }
    ~BusyScope() { m_busy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& m_busy;
};

} // namespace

TfmeObjectBrowser::TfmeObjectBrowser(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frameObjectBrowser"));
    setProperty("helpContext", helpContext);
    createControls();
    createMenus();
    createCatalogueTemplates();
    // The index list table gets fixed fields here because showIndexes fills it record by record;
    // between tables it is emptied or closed, but its fields are never cleared.
    m_memIndexes.addField(QStringLiteral("index_name"), dal::DataType::WideString, 128);
    m_memIndexes.addField(QStringLiteral("index_description"), dal::DataType::WideString, 128);
    m_memIndexes.addField(QStringLiteral("index_keys"), dal::DataType::WideString, 1024);
}

TfmeObjectBrowser::~TfmeObjectBrowser()
{
    // Releases the links and tables while the widgets still exist.
    CloseBrowser();
}

void TfmeObjectBrowser::createControls()
{
    m_pnlObjectList = new QWidget(this);
    m_pnlObjectList->setObjectName(QStringLiteral("pnlObjectList"));
    m_TntLabel1 = new QLabel(QStringLiteral("&Display"), m_pnlObjectList);
    m_TntLabel1->setObjectName(QStringLiteral("TntLabel1"));
    m_cbObjectTypes = new QComboBox(m_pnlObjectList);
    m_cbObjectTypes->setObjectName(QStringLiteral("cbObjectTypes"));
    m_cbObjectTypes->addItem(QStringLiteral("user tables"));
    // Only one object type is offered, so the combo box stays disabled.
    m_cbObjectTypes->setEnabled(false);
    m_TntLabel1->setBuddy(m_cbObjectTypes);
    m_lblCount = new QLabel(QStringLiteral("0"), m_pnlObjectList);
    m_lblCount->setObjectName(QStringLiteral("lblCount"));
    m_lblCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_grdObjectList = new QTableView(m_pnlObjectList);
    m_grdObjectList->setObjectName(QStringLiteral("grdObjectList"));
    m_grdObjectList->setAccessibleName(QStringLiteral("User tables"));

    auto* listLayout = new QGridLayout(m_pnlObjectList);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_TntLabel1, 0, 0);
    listLayout->addWidget(m_cbObjectTypes, 0, 1);
    listLayout->addWidget(m_lblCount, 0, 2);
    listLayout->addWidget(m_grdObjectList, 1, 0, 1, 3);
    // Only the combo box column stretches.
    listLayout->setColumnStretch(1, 1);

    m_pgcMain = new QTabWidget(this);
    m_pgcMain->setObjectName(QStringLiteral("pgcMain"));
    m_tabProperties = new QWidget(m_pgcMain);
    m_tabProperties->setObjectName(QStringLiteral("tabProperties"));
    m_frameObjectResultSets = new TfmeObjectBrowerResultSets(m_tabProperties);
    auto* propertiesLayout = new QVBoxLayout(m_tabProperties);
    propertiesLayout->setContentsMargins(0, 0, 0, 0);
    propertiesLayout->addWidget(m_frameObjectResultSets);
    m_pgcMain->addTab(m_tabProperties, QStringLiteral("Properties"));

    m_Splitter1 = new TqorSplitterEx(Qt::Horizontal, this);
    m_Splitter1->setObjectName(QStringLiteral("Splitter1"));
    m_Splitter1->setHandleWidth(5);
    m_Splitter1->setChildrenCollapsible(false);
    m_Splitter1->addWidget(m_pnlObjectList);
    m_Splitter1->addWidget(m_pgcMain);
    // The object list keeps its width when the frame resizes, and the tab widget takes the change.
    m_Splitter1->setStretchFactor(0, 0);
    m_Splitter1->setStretchFactor(1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_Splitter1);

    m_timerDisplayObjectProperties = new QTimer(this);
    m_timerDisplayObjectProperties->setObjectName(QStringLiteral("timerDisplayObjectProperties"));
    m_timerDisplayObjectProperties->setInterval(propertiesDelay);
    // The timer is single-shot and restarted on each selection change, so a quick run through the
    // list loads properties once, propertiesDelay after the last move.
    m_timerDisplayObjectProperties->setSingleShot(true);
    connect(m_timerDisplayObjectProperties, &QTimer::timeout, this,
            &TfmeObjectBrowser::timerDisplayObjectPropertiesTimer);
}

void TfmeObjectBrowser::createMenus()
{
    m_popupResultSets = new QMenu(this);
    m_popupResultSets->setObjectName(QStringLiteral("popupResultSets"));
    QAction* copy = m_popupResultSets->addAction(QStringLiteral("Export to clipboard"));
    copy->setObjectName(QStringLiteral("Copy1"));
    QAction* copyTabs = m_popupResultSets->addAction(QStringLiteral("Export to clipboard (tab delimited)"));
    copyTabs->setObjectName(QStringLiteral("Copytabdelimited1"));
    connect(copy, &QAction::triggered, this, [this] { CopyFocusedGrid(false); });
    connect(copyTabs, &QAction::triggered, this, [this] { CopyFocusedGrid(true); });

    m_popupObjectList = new QMenu(this);
    m_popupObjectList->setObjectName(QStringLiteral("popupObjectList"));
    QAction* refresh = m_popupObjectList->addAction(QStringLiteral("Refresh"));
    refresh->setObjectName(QStringLiteral("actRefreshObjectList"));
    QAction* script = m_popupObjectList->addAction(QStringLiteral("Script as CREATE"));
    script->setObjectName(QStringLiteral("actScriptAsCreate"));
    m_popupObjectList->addSeparator();
    // The copy actions are shared with the object list's menu; CopyFocusedGrid chooses the grid by
    // focus.
    m_popupObjectList->addAction(copy);
    m_popupObjectList->addAction(copyTabs);
    connect(refresh, &QAction::triggered, this, &TfmeObjectBrowser::RefreshObjectList);
    connect(script, &QAction::triggered, this, &TfmeObjectBrowser::ScriptAsCreate);

    const auto popupOn = [](QTableView* grid, QMenu* menu) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(grid, &QWidget::customContextMenuRequested, menu,
                         [grid, menu](const QPoint& point) { menu->popup(grid->viewport()->mapToGlobal(point)); });
    };
    popupOn(m_grdObjectList, m_popupObjectList);
    // All seven result grids share the one result-set menu.
    for (int panel = 0; panel < TfmeObjectBrowerResultSets::panelCount; ++panel)
        popupOn(m_frameObjectResultSets->grid(panel), m_popupResultSets);
}

// The catalogue SQL, kept as written: trailing blanks and line ends belong to the texts.
void TfmeObjectBrowser::createCatalogueTemplates()
{
    m_txtSQL = new TqorTextHolder(this);
    m_txtSQL->setObjectName(QStringLiteral("txtSQL"));
    // In each template, catalogueSql replaces every %s with the quoted table name.
    m_txtSQL->add(QString::fromLatin1(userTablesTemplate),
                  joinedLines({"SELECT TABLE_NAME", "FROM INFORMATION_SCHEMA.TABLES ", "ORDER BY TABLE_NAME"}));
    m_txtSQL->add(QString::fromLatin1(columnsTemplate),
                  joinedLines({"SELECT ", " ORDINAL_POSITION,", " COLUMN_NAME,", " IS_NULLABLE,", " DATA_TYPE,",
                               " CHARACTER_MAXIMUM_LENGTH,", " NUMERIC_PRECISION,", " NUMERIC_SCALE,",
                               " COLUMN_HASDEFAULT,", " COLUMN_DEFAULT,", " AUTOINC_NEXT,", " AUTOINC_SEED,",
                               " AUTOINC_INCREMENT", "FROM INFORMATION_SCHEMA.COLUMNS ", "WHERE TABLE_NAME = '%s' ",
                               "ORDER BY ORDINAL_POSITION", ""}));
    m_txtSQL->add(QString::fromLatin1(identityTemplate),
                  joinedLines({"SELECT ", " COLUMN_NAME,", " AUTOINC_SEED,", " AUTOINC_INCREMENT,", " AUTOINC_NEXT",
                               "FROM INFORMATION_SCHEMA.COLUMNS ", "WHERE TABLE_NAME = '%s' ",
                               "  AND AUTOINC_SEED IS NOT NULL"}));
    // COLLATION values 1 and 2 are what indexList and indexShapes read as ascending and descending
    // key columns.
    m_txtSQL->add(QString::fromLatin1(indexesTemplate),
                  joinedLines({"SELECT ", " INDEX_NAME,", " PRIMARY_KEY,", " [UNIQUE],", " COLUMN_NAME,",
                               " COLLATION -- 1 = ASC, 2 = DESC", "FROM INFORMATION_SCHEMA.INDEXES",
                               "WHERE TABLE_NAME = '%s'", "ORDER BY INDEX_NAME, ORDINAL_POSITION"}));
    // Each foreign key column is paired with the referenced key column at the same ordinal
    // position, and the ordering keeps each constraint's rows together in key order, as
    // foreignKeyDefinitions needs.
    m_txtSQL->add(QString::fromLatin1(foreignKeysTemplate),
                  joinedLines({"SELECT ", " rc.CONSTRAINT_NAME,", " fk.COLUMN_NAME,", " rc.UNIQUE_CONSTRAINT_TABLE_NAME,",
                               " pk.COLUMN_NAME AS UNIQUE_COLUMN_NAME,", " rc.UPDATE_RULE,", " rc.DELETE_RULE",
                               "FROM INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS rc",
                               "INNER JOIN INFORMATION_SCHEMA.KEY_COLUMN_USAGE fk",
                               "  ON fk.TABLE_NAME = rc.CONSTRAINT_TABLE_NAME AND fk.CONSTRAINT_NAME = rc.CONSTRAINT_NAME",
                               "LEFT OUTER JOIN INFORMATION_SCHEMA.KEY_COLUMN_USAGE pk",
                               "  ON pk.TABLE_NAME = rc.UNIQUE_CONSTRAINT_TABLE_NAME",
                               "  AND pk.CONSTRAINT_NAME = rc.UNIQUE_CONSTRAINT_NAME",
                               "  AND pk.ORDINAL_POSITION = fk.ORDINAL_POSITION",
                               "WHERE rc.CONSTRAINT_TABLE_NAME = '%s'",
                               "ORDER BY rc.CONSTRAINT_NAME, fk.ORDINAL_POSITION"}));
    m_txtSQL->add(QString::fromLatin1(checksTemplate),
                  joinedLines({"SELECT CONSTRAINT_NAME, CHECK_CLAUSE", "FROM INFORMATION_SCHEMA.CHECK_CONSTRAINTS",
                               "WHERE CONSTRAINT_TABLE_NAME = '%s'"}));
}

void TfmeObjectBrowser::SetQuery(dal::Command& query)
{
    m_query = &query;
    m_busy = false;
    // Kind 0 means the list has no column layout yet; loadObjectList sets up columns whenever the
    // kind is not 1.
    m_listKind = 0;
    m_frameObjectResultSets->InitPanels();
    // New links are made for the new command, and the assignment frees the old ones.
    m_objectListLink = std::make_unique<TVirtualTreeDataLink>(m_grdObjectList);
    for (int panel = 0; panel < TfmeObjectBrowerResultSets::panelCount; ++panel)
        m_panelLinks[std::size_t(panel)] = std::make_unique<TVirtualTreeDataLink>(m_frameObjectResultSets->grid(panel));
    m_selectedTable.clear();
    m_displayedTable.clear();
    m_databaseName.clear();
    // Selection changes in the list reach grdObjectListChange, which starts the delay timer.
    connect(m_grdObjectList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfmeObjectBrowser::grdObjectListChange);
    m_pgcMain->setCurrentWidget(m_tabProperties);
}

void TfmeObjectBrowser::SetDatabase(const QString& name)
{
    // Only a change of database reloads the list; forgetting the displayed table makes the
    // properties reload too.
    if (name == m_databaseName)
        return;
    m_databaseName = name;
    m_displayedTable.clear();
    RefreshObjectList();
}

void TfmeObjectBrowser::PageActivated()
{
    // Properties load only when the selection has changed since they were last shown.
    if (m_selectedTable != m_displayedTable)
        DisplayObjectProperties();
}

void TfmeObjectBrowser::CloseBrowser()
{
    // The timer stops first, so a pending tick cannot load properties into closed tables.
    m_timerDisplayObjectProperties->stop();
    m_objectListLink.reset();
    for (std::unique_ptr<TVirtualTreeDataLink>& link : m_panelLinks)
        link.reset();
    for (dal::TVirtualTable* table : {&m_memObjectListEx, &m_memColumns, &m_memIdentityColumns, &m_memIndexes})
        table->close();
    // Without a command, RefreshObjectList and DisplayObjectProperties return at once.
    m_query = nullptr;
}

void TfmeObjectBrowser::grdObjectListChange()
{
    // While the list reloads, a selection change must not start a properties load.
    if (m_busy)
        return;
    m_timerDisplayObjectProperties->start();
}

void TfmeObjectBrowser::timerDisplayObjectPropertiesTimer()
{
    m_timerDisplayObjectProperties->stop();
    // The table name is read from the list's current row when the timer fires, not when the
    // selection changed.
    m_selectedTable = m_objectListLink ? m_objectListLink->fieldText(QStringLiteral("TABLE_NAME")) : QString();
    // Clearing the displayed table marks the properties stale even when the same table is picked
    // again.
    m_displayedTable.clear();
    if (!m_selectedTable.isEmpty() && !m_busy)
        DisplayObjectProperties();
}

bool TfmeObjectBrowser::OpenQuery(bool showErrors)
{
    try {
        // The wait cursor lasts only while the command opens.
        const desktop::WaitCursor hourglass;
        m_query->open();
        return true;
    } catch (const dal::EngineError& error) {
        if (showErrors)
            ShowEngineError(error);
    } catch (const dal::DalError& error) {
        // The no-result-set message stays silent; every other driver error shows when asked.
        if (showErrors && error.message() != noResultSetMessage)
            ShowError(tr_("Database error"), error.message());
    } catch (const std::exception& error) {
        if (showErrors)
            ShowError(tr_("Database error"), EngineErrorText::messageOf(error));
    }
    // Every caught failure returns false, and the callers still close the command.
    return false;
}

QString TfmeObjectBrowser::catalogueSql(const char* title) const
{
    QString sql = m_txtSQL->TextByTitle(QString::fromLatin1(title));
    // Every %s becomes the selected table's name with its quotes doubled.
    return sql.replace(QStringLiteral("%s"), quotedTableName(m_selectedTable));
}

// Keeps the selected table when it is still listed, else selects the first. The properties
// are stale then: a shown page loads them at once, a hidden one when it is shown.
void TfmeObjectBrowser::RefreshObjectList()
{
    if (m_busy || !m_query)
        return;
    {
        // The inner braces end the busy scope before the properties load, since
        // DisplayObjectProperties returns at once while busy.
        const BusyScope busy(m_busy);
        clearPropertyPanels();
        loadObjectList();
        // Selecting the remembered name again sets m_selectedTable to what the list now shows, or
        // to the first table.
        selectTable(m_selectedTable);
    }
    m_displayedTable.clear();
    if (isVisible())
        DisplayObjectProperties();
}

void TfmeObjectBrowser::clearPropertyPanels()
{
    // The list table stays open; only the property tables close.
    for (dal::TVirtualTable* table : {&m_memColumns, &m_memIdentityColumns, &m_memIndexes})
        table->close();
    m_frameObjectResultSets->ClearCaptions();
    // false keeps the grids' column layouts while their data goes.
    unbindPanels(false);
}

void TfmeObjectBrowser::unbindPanels(bool clearColumns)
{
    for (std::unique_ptr<TVirtualTreeDataLink>& link : m_panelLinks)
        link->unbind(clearColumns);
}

void TfmeObjectBrowser::loadObjectList()
{
    // An open list is closed and its fields dropped, so the copy below starts from an empty table.
    if (m_memObjectListEx.isOpen()) {
        m_memObjectListEx.close();
        m_memObjectListEx.clearFields();
    }
    // Columns are cleared only when the list has no layout of its own yet.
    m_objectListLink->unbind(m_listKind != 1);
    m_query->setSql(m_txtSQL->TextByTitle(QString::fromLatin1(userTablesTemplate)));
    if (OpenQuery(true)) {
        // The column layout is taken from the first successful open and kept for later reloads.
        if (m_listKind != 1) {
            m_objectListLink->setColumns(*m_query, true, false);
            m_listKind = 1;
        }
        dal::ResultSetCopier::copyAll(*m_query, m_memObjectListEx);
        m_memObjectListEx.open();
        m_objectListLink->bind(m_memObjectListEx);
        m_lblCount->setText(QString::number(m_memObjectListEx.recordCount()));
    }
    // The command closes whether or not it opened.
    m_query->close();
}

void TfmeObjectBrowser::selectTable(const QString& table)
{
    QAbstractItemModel* model = m_grdObjectList->model();
    // With no rows there is nothing to select, and m_selectedTable stays as it was.
    if (!model || model->rowCount() == 0)
        return;
    const QModelIndexList listed =
        table.isEmpty() ? QModelIndexList()
                        : model->match(model->index(0, 0), Qt::DisplayRole, table, 1, Qt::MatchFixedString);
    const int row = listed.isEmpty() ? 0 : listed.first().row();
    // Blocking the selection model's signals keeps this selection from restarting the delay timer.
    const QSignalBlocker quiet(m_grdObjectList->selectionModel());
    m_grdObjectList->setCurrentIndex(model->index(row, 0));
    m_grdObjectList->selectRow(row);
    // The name is read back from the list, so it has the list's own spelling.
    m_selectedTable = m_objectListLink->fieldText(QStringLiteral("TABLE_NAME"));
}

void TfmeObjectBrowser::DisplayObjectProperties()
{
    // Nothing loads during a reload, without a command, with an empty or closed list, or with no
    // selection.
    if (m_busy || !m_query || !m_memObjectListEx.isOpen() || m_memObjectListEx.recordCount() == 0
        || m_selectedTable.isEmpty())
        return;
    for (dal::TVirtualTable* table : {&m_memColumns, &m_memIdentityColumns}) {
        table->close();
        // The column and identity tables are rebuilt from each result; the index table keeps its
        // fixed fields and is only emptied.
        table->clearFields();
    }
    // true clears the panels' columns as well, since each panel may get a differently shaped
    // result.
    unbindPanels(true);
    if (m_memIndexes.isOpen())
        m_memIndexes.emptyTable();
    m_pgcMain->setTabText(m_pgcMain->indexOf(m_tabProperties), QStringLiteral("Properties - ") + m_selectedTable);

    // Panels 0, 1 and 2 take columns, identity columns and indexes; the other panels stay unbound.
    showResultInPanel(columnsTemplate, m_memColumns, 0, "Columns: ");
    showResultInPanel(identityTemplate, m_memIdentityColumns, 1, "Identity columns: ");
    showIndexes();
    // ArrangePanels runs after all three panels are filled, since it shows panels by their columns
    // and shares height by their rows.
    m_frameObjectResultSets->ArrangePanels();
    // This is set even when a query failed, so the same table is not loaded again until the
    // selection changes.
    m_displayedTable = m_selectedTable;
}

void TfmeObjectBrowser::showResultInPanel(const char* title, dal::TVirtualTable& copy, int panel,
                                          const char* captionPrefix)
{
    m_query->setSql(catalogueSql(title));
    if (OpenQuery(true)) {
        TVirtualTreeDataLink& link = *m_panelLinks[std::size_t(panel)];
        // The panel's columns are taken from the open command before its rows are copied into the
        // table.
        link.setColumns(*m_query, true, true);
        dal::ResultSetCopier::copyAll(*m_query, copy);
        copy.open();
        link.bind(copy);
        // Twelve rows give the caption "Columns: 12".
        m_frameObjectResultSets->panel(panel)->setCaption(tr_(captionPrefix) + QString::number(copy.recordCount()));
    }
    m_query->close();
}

void TfmeObjectBrowser::showIndexes()
{
    m_query->setSql(catalogueSql(indexesTemplate));
    if (!OpenQuery(true)) {
        m_query->close();
        return;
    }
    // The raw rows are kept for ScriptAsCreate, which builds the script's indexes from them.
    m_indexRows = readIndexRows();
    m_query->close();
    // The table is opened once; later loads only empty it.
    if (!m_memIndexes.isOpen())
        m_memIndexes.open();
    const std::vector<IndexListEntry> entries = indexList(m_indexRows);
    for (const IndexListEntry& entry : entries)
        m_memIndexes.appendRecord({entry.name, entry.description, entry.keys});
    TVirtualTreeDataLink& link = *m_panelLinks[2];
    link.setColumns(m_memIndexes, false, true);
    link.bind(m_memIndexes);
    // The caption counts indexes, not catalogue rows: an index over three columns counts once.
    m_frameObjectResultSets->panel(2)->setCaption(tr_("Indexes: ") + QString::number(int(entries.size())));
}

std::vector<CatalogueIndexRow> TfmeObjectBrowser::readIndexRows()
{
    // Field positions are looked up once; the UNIQUE column is found by its bare name although the
    // query brackets it.
    const int name = m_query->fieldIndex(QStringLiteral("INDEX_NAME"));
    const int primaryKey = m_query->fieldIndex(QStringLiteral("PRIMARY_KEY"));
    const int unique = m_query->fieldIndex(QStringLiteral("UNIQUE"));
    const int column = m_query->fieldIndex(QStringLiteral("COLUMN_NAME"));
    const int collation = m_query->fieldIndex(QStringLiteral("COLLATION"));
    std::vector<CatalogueIndexRow> rows;
    for (; !m_query->eof(); m_query->next()) {
        // Any nonzero flag counts as true.
        rows.push_back({m_query->asString(name), m_query->asInteger(primaryKey) != 0, m_query->asInteger(unique) != 0,
                        m_query->asString(column), int(m_query->asInteger(collation))});
    }
    return rows;
}

void TfmeObjectBrowser::CopyFocusedGrid(bool tabDelimited)
{
    // The object list wins when it has focus; otherwise the first focused result grid is copied,
    // and with none focused nothing happens.
    if (m_objectListLink && m_grdObjectList->hasFocus()) {
        m_objectListLink->exportToClipboard(tabDelimited);
        return;
    }
    for (int panel = 0; panel < TfmeObjectBrowerResultSets::panelCount; ++panel) {
        if (m_panelLinks[std::size_t(panel)] && m_frameObjectResultSets->grid(panel)->hasFocus()) {
            m_panelLinks[std::size_t(panel)]->exportToClipboard(tabDelimited);
            return;
        }
    }
}

void TfmeObjectBrowser::ScriptAsCreate()
{
    // The script is built from the displayed properties, so stale ones are loaded first.
    if (m_selectedTable != m_displayedTable)
        DisplayObjectProperties();
    // A skipped or failed load produces no script.
    if (m_displayedTable.isEmpty() || !m_memColumns.isOpen())
        return;
    // Columns come from the copied columns result and indexes from the rows kept by showIndexes;
    // foreign keys and CHECK constraints are read now.
    CatalogueTable table{m_displayedTable, readColumnRows(), m_indexRows, {}, {}};
    // Each field is looked up by name on the command's current row.
    const auto text = [this](const char* name) { return m_query->asString(m_query->fieldIndex(QString::fromLatin1(name))); };
    readCatalogue(foreignKeysTemplate, [&] {
        table.foreignKeys.push_back({text("CONSTRAINT_NAME"), text("COLUMN_NAME"), text("UNIQUE_CONSTRAINT_TABLE_NAME"),
                                     text("UNIQUE_COLUMN_NAME"), text("UPDATE_RULE"), text("DELETE_RULE")});
    });
    readCatalogue(checksTemplate, [&] { table.checks.push_back({text("CONSTRAINT_NAME"), text("CHECK_CLAUSE")}); });
    // The frame only emits the script; showing it is left to whatever is connected to the signal.
    Q_EMIT scriptRequested(createTableScript(table));
}

std::vector<CatalogueColumnRow> TfmeObjectBrowser::readColumnRows() const
{
    std::vector<CatalogueColumnRow> columns;
    // Field positions are looked up again for every row.
    const auto field = [this](const char* name) { return m_memColumns.fieldIndex(QString::fromLatin1(name)); };
    for (int row = 0; row < m_memColumns.recordCount(); ++row) {
        CatalogueColumnRow column;
        column.name = m_memColumns.asString(row, field("COLUMN_NAME"));
        // Only the exact text YES counts as nullable.
        column.nullable = m_memColumns.asString(row, field("IS_NULLABLE")) == QLatin1String("YES");
        column.dataType = m_memColumns.asString(row, field("DATA_TYPE"));
        column.characterLength = m_memColumns.value(row, field("CHARACTER_MAXIMUM_LENGTH"));
        column.precision = m_memColumns.value(row, field("NUMERIC_PRECISION"));
        column.scale = m_memColumns.value(row, field("NUMERIC_SCALE"));
        // A null default leaves defaultText empty, so the script writes no DEFAULT.
        if (!m_memColumns.isNull(row, field("COLUMN_DEFAULT")))
            column.defaultText = m_memColumns.asString(row, field("COLUMN_DEFAULT"));
        // A non-null seed marks an identity column; only then is its increment read, otherwise it
        // stays 1.
        if (!m_memColumns.isNull(row, field("AUTOINC_SEED"))) {
            column.identitySeed = m_memColumns.asInteger(row, field("AUTOINC_SEED"));
            column.identityIncrement = m_memColumns.asInteger(row, field("AUTOINC_INCREMENT"));
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

void TfmeObjectBrowser::readCatalogue(const char* title, const std::function<void()>& readRow)
{
    m_query->setSql(catalogueSql(title));
    if (OpenQuery(true)) {
        // readRow reads the command's current row, and the loop moves it on.
        for (; !m_query->eof(); m_query->next())
            readRow();
    }
    m_query->close();
}

int TfmeObjectBrowser::objectListWidth() const
{
    // A width set while the splitter was hidden is reported until it can be applied.
    return m_widthUntilShown.value_or(m_Splitter1->sizes().value(0));
}

void TfmeObjectBrowser::setObjectListWidth(int width)
{
    // While the splitter is hidden the width waits for showEvent instead of being set on the
    // splitter.
    if (!m_Splitter1->isVisible()) {
        m_widthUntilShown = width;
        return;
    }
    const QList<int> sizes = m_Splitter1->sizes();
    // The total is at least width + 1, so the tab widget keeps at least one pixel; sizes 200 and
    // 600 with width 300 give 300 and 500.
    const int total = std::max(sizes.value(0) + sizes.value(1), width + 1);
    m_Splitter1->setSizes({width, total - width});
}

void TfmeObjectBrowser::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // exchange clears the pending width before it is applied, so it applies only once.
    if (const std::optional<int> width = std::exchange(m_widthUntilShown, std::nullopt))
        setObjectListWidth(*width);
}
