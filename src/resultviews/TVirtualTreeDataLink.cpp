/*
 * Binds a data set to a QTableView whose model is a VirtualGridModel. setColumns() builds the
 * model's columns, either from a data set's visible fields or from a query, where it also stores
 * one definition row per field. bind() sets the record count, installs the cell text provider and
 * the header-click handler, fits column widths once per column set and reapplies the last sort;
 * unbind() takes these away. Cells are filled on demand through cellText() and isNullCell().
 * Sorting reorders the model's nodes while the data set's records stay in place.
 */
#include "resultviews/TVirtualTreeDataLink.h"

#include "desktop/WaitCursor.h"
#include "engine/Command.h"
#include "resultsets/CellTextRules.h"
#include "resultsets/NodeSorter.h"
#include "resultsets/TResultSetDataLink.h"
#include "resultviews/ColumnWidths.h"
#include "resultviews/GridRoutines.h"
#include "resultviews/TExportTreeViewDataSet.h"
#include "resultviews/TFieldEx.h"
#include "resultviews/VirtualGridModel.h"

#include <QHeaderView>

namespace {

// Type codes 10 to 13 and 15 to 20 count as numeric; 14 and every other code stay left-aligned.
bool isNumericTypeCode(int code) { return (code >= 10 && code <= 13) || (code >= 15 && code <= 20); }

} // namespace

TVirtualTreeDataLink::TVirtualTreeDataLink(QTableView* grid)
{
    createDefinitionFields();
    m_definitions.open();
    if (grid)
        setGrid(grid);
}

TVirtualTreeDataLink::~TVirtualTreeDataLink() { removeHandlers(); }

void TVirtualTreeDataLink::createDefinitionFields()
{
    // The field order here must match the value order in appendDefinition and the fldFieldType
    // index read in rightAlignNumericColumns.
    m_definitions.addField(QStringLiteral("DatabaseName"), dal::DataType::WideString, 256);
    m_definitions.addField(QStringLiteral("TableName"), dal::DataType::WideString, 256);
    m_definitions.addField(QStringLiteral("FieldNameBase"), dal::DataType::WideString, 256);
    m_definitions.addField(QStringLiteral("FieldNameDisplayed"), dal::DataType::WideString, 256);
    m_definitions.addField(QStringLiteral("DisplayType"), dal::DataType::String, 128);
    m_definitions.addField(QStringLiteral("FieldType"), dal::DataType::Integer);
    m_definitions.addField(QStringLiteral("IsWideString"), dal::DataType::Boolean);
    m_definitions.addField(QStringLiteral("Size"), dal::DataType::Integer);
    m_definitions.addField(QStringLiteral("Precision"), dal::DataType::Integer);
    m_definitions.addField(QStringLiteral("Scale"), dal::DataType::Integer);
    m_definitions.addField(QStringLiteral("MemtableIndex"), dal::DataType::Integer);
}

void TVirtualTreeDataLink::setGrid(QTableView* grid)
{
    // Handlers are dropped only when the grid changes; the new grid is set up either way.
    if (m_grid != grid)
        removeHandlers();
    m_grid = grid;
    if (m_grid)
        SetupGrid(m_grid);
}

VirtualGridModel* TVirtualTreeDataLink::model() const
{
    return m_grid ? qobject_cast<VirtualGridModel*>(m_grid->model()) : nullptr;
}

TFieldEx TVirtualTreeDataLink::fieldEx(const dal::Command& query, int field)
{
    const dal::FieldDef& definition = query.fieldDef(field);
    const dal::ColumnDescription& description = query.columnDescription(field);
    // classify gives the precision and the type code from the definition and the driver's
    // precision; scale is taken from the description as it is.
    const auto classification = TResultSetDataLink::classify(definition, description.precision);
    TFieldEx row;
    row.databaseName = description.catalogName;
    row.tableName = description.baseTable;
    row.fieldNameBase = description.baseColumn;
    row.fieldNameDisplayed = description.columnName;
    row.isWideString = description.isUnicode;
    row.size = definition.size;
    row.scale = description.scale;
    row.precision = classification.precision;
    // Memo columns have no code of their own here: they keep the numeric step's 0.
    row.fieldType = definition.isMemoField() ? int(SqlFieldType::Unknown) : int(classification.fieldType);
    // The field's index in the query becomes the column tag, so cellText() looks up this same
    // field.
    row.memtableIndex = field;
    return row;
}

void TVirtualTreeDataLink::appendDefinition(const TFieldEx& definition)
{
    m_definitions.appendRecord({definition.databaseName, definition.tableName, definition.fieldNameBase,
                                definition.fieldNameDisplayed, definition.displayType, definition.fieldType,
                                definition.isWideString, definition.size, definition.precision, definition.scale,
                                definition.memtableIndex});
}

void TVirtualTreeDataLink::setColumns(const dal::TVirtualTable& dataSet, bool rightAlignNumbers, bool fixedOrder)
{
    VirtualGridModel* gridModel = model();
    if (!gridModel)
        return;
    std::vector<VirtualGridModel::Column> columns;
    // Only visible fields become columns and each tag is the field's index: with field 1 hidden,
    // the columns carry tags 0 and 2.
    for (int field = 0; field < dataSet.fieldCount(); ++field) {
        const dal::FieldDef& definition = dataSet.fieldDef(field);
        if (definition.visible)
            columns.push_back({definition.displayName(), QString(), field});
    }
    // This overload leaves no definition rows, so rightAlignNumericColumns() aligns nothing for a
    // data set.
    m_definitions.emptyTable();
    gridModel->setColumns(std::move(columns));
    if (rightAlignNumbers)
        rightAlignNumericColumns();
    // Cleared so the next bind() fits the widths to the new columns.
    m_fitted = false;
    if (fixedOrder)
        preventColumnDrag();
}

void TVirtualTreeDataLink::setColumns(const dal::Command& query, bool rightAlignNumbers, bool fixedOrder)
{
    VirtualGridModel* gridModel = model();
    if (!gridModel)
        return;
    // Definition rows follow field order, so row n describes column n, which
    // rightAlignNumericColumns() relies on.
    m_definitions.emptyTable();
    std::vector<VirtualGridModel::Column> columns;
    for (int field = 0; field < query.fieldCount(); ++field) {
        const TFieldEx definition = fieldEx(query, field);
        appendDefinition(definition);
        columns.push_back({definition.fieldNameDisplayed, QString(), definition.memtableIndex});
    }
    gridModel->setColumns(std::move(columns));
    if (rightAlignNumbers)
        rightAlignNumericColumns();
    m_fitted = false;
    if (fixedOrder)
        preventColumnDrag();
}

void TVirtualTreeDataLink::rightAlignNumericColumns()
{
    VirtualGridModel* gridModel = model();
    // A definition row and the column of the same index are taken as one; the loop stops at the
    // shorter count.
    for (int row = 0; row < m_definitions.recordCount() && row < gridModel->columnCount(); ++row) {
        if (isNumericTypeCode(int(m_definitions.asInteger(row, fldFieldType))))
            gridModel->setColumnAlignment(row, Qt::AlignRight | Qt::AlignVCenter);
    }
}

// Called only after model() found a grid, so m_grid is set.
void TVirtualTreeDataLink::preventColumnDrag() { m_grid->horizontalHeader()->setSectionsMovable(false); }

void TVirtualTreeDataLink::bind(const dal::TVirtualTable& dataSet)
{
    VirtualGridModel* gridModel = model();
    if (!gridModel || !dataSet.isOpen())
        return;
    m_dataSet = &dataSet;
    // Repaints stay off between the new record count and the installation of the provider that
    // fills those rows.
    m_grid->setUpdatesEnabled(false);
    gridModel->setRecordCount(dataSet.recordCount());
    installHandlers();
    m_grid->setUpdatesEnabled(true);
    // Widths are fitted once per setColumns(), so later binds of the same columns keep the widths
    // the user set.
    if (!m_fitted) {
        ColumnWidths::autoFit(*m_grid);
        m_fitted = true;
    }
    // A sort from before is reapplied to the new rows; a negative or out-of-range sort column
    // applies none.
    if (m_sortColumn >= 0 && m_sortColumn < gridModel->columnCount()) {
        m_grid->horizontalHeader()->setSortIndicator(m_sortColumn,
                                                     NodeSorter::sortOrder(m_sortDescending));
        sortGrid();
    }
}

void TVirtualTreeDataLink::installHandlers()
{
    // Removing first keeps a single header connection however often bind() runs.
    removeHandlers();
    model()->setTextProvider([this](int record, int field) { return cellText(record, field); },
                             [this](int record, int field) { return isNullCell(record, field); });
    m_headerConnection = QObject::connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, m_grid,
                                          [this](int column) { headerClicked(column); });
}

void TVirtualTreeDataLink::removeHandlers()
{
    QObject::disconnect(m_headerConnection);
    if (VirtualGridModel* gridModel = model())
        gridModel->clearTextProvider();
}

void TVirtualTreeDataLink::unbind(bool clearColumns)
{
    removeHandlers();
    if (VirtualGridModel* gridModel = model()) {
        if (clearColumns)
            gridModel->clearColumns();
        gridModel->clearNodes();
    }
    m_dataSet = nullptr;
}

QString TVirtualTreeDataLink::cellText(int record, int field) const
{
    // Empty while busy, unbound, or for a tag outside the data set's fields; the record range is
    // left to CellTextRules.
    if (m_busy || !m_dataSet || field < 0 || field >= m_dataSet->fieldCount())
        return {};
    return CellTextRules::text(*m_dataSet, record, field, m_limits, GridKind::Generic);
}

bool TVirtualTreeDataLink::isNullCell(int record, int field) const
{
    // Unlike cellText(), this also checks the record against the data set's count.
    return !m_busy && m_dataSet && field >= 0 && field < m_dataSet->fieldCount() && record < m_dataSet->recordCount()
        && m_dataSet->isNull(record, field);
}

void TVirtualTreeDataLink::headerClicked(int column)
{
    QHeaderView* header = m_grid->horizontalHeader();
    const int field = model()->columnTag(column);
    // A click on a column whose tag maps to no field changes no sort.
    if (!m_dataSet || field < 0 || field >= m_dataSet->fieldCount()) {
        // The header flips its glyph on every click; put back what the grid shows.
        header->setSortIndicator(m_sortColumn, NodeSorter::sortOrder(m_sortDescending));
        return;
    }
    // NodeSorter works out the new sort column and direction from the click before the indicator
    // is set to them.
    NodeSorter::applyHeaderClick(column, m_sortColumn, m_sortDescending);
    header->setSortIndicator(m_sortColumn, NodeSorter::sortOrder(m_sortDescending));
    sortGrid();
}

void TVirtualTreeDataLink::sortGrid()
{
    VirtualGridModel* gridModel = model();
    const int field = gridModel->columnTag(m_sortColumn);
    if (!m_dataSet || field < 0 || field >= m_dataSet->fieldCount())
        return;
    const desktop::WaitCursor waitCursor;
    // The model's current node order is sorted by the field and handed back to the model.
    gridModel->setNodeOrder(
        NodeSorter::sorted(*m_dataSet, field, gridModel->nodeOrder(), m_sortDescending));
}

QString TVirtualTreeDataLink::fieldText(const QString& fieldName) const
{
    VirtualGridModel* gridModel = model();
    if (!gridModel || !m_dataSet)
        return {};
    // The row comes from the focused cell; the field comes from its name, whatever column has the
    // focus.
    const QModelIndex focused = m_grid->currentIndex();
    const int field = m_dataSet->fieldIndex(fieldName);
    if (!focused.isValid() || field < 0)
        return {};
    const int record = gridModel->recordOfRow(focused.row());
    const dal::FieldDef& definition = m_dataSet->fieldDef(field);
    // Null cells and non-string fields give an empty string; GUID fields give their display text,
    // other fields their raw string.
    if (m_dataSet->isNull(record, field) || !definition.isStringField())
        return {};
    return definition.isGuidField() ? m_dataSet->displayText(record, field) : m_dataSet->asString(record, field);
}

void TVirtualTreeDataLink::exportToClipboard(bool tabDelimited) const
{
    // Does nothing without a grid and a bound data set; the export object lives only for this
    // call.
    if (m_grid && m_dataSet)
        TExportTreeViewDataSet(*m_grid, *m_dataSet).ExportToClipboard(tabDelimited);
}
