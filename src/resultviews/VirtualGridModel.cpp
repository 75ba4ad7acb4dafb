/*
 * Implements a table model whose rows are positions in a permutation of record numbers and whose
 * cells are fetched on demand from a text provider callback. m_order maps node positions to
 * records. m_hidden is indexed by record and is either empty, meaning every node is visible and
 * row equals node, or full size, in which case m_visibleNodes lists the visible node positions in
 * ascending order and rows index into it. setRecordCount, setVisibleRecords and showAllNodes reset
 * the model, growRecordCount appends rows, and setNodeOrder re-sorts while remapping persistent
 * indexes. data and headerData translate rows through nodeOfRow and recordOfRow before calling the
 * provider.
 */
#include "resultviews/VirtualGridModel.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <numeric>

VirtualGridModel::VirtualGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void VirtualGridModel::setColumns(std::vector<Column> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    endResetModel();
}

void VirtualGridModel::clearColumns() { setColumns({}); }

int VirtualGridModel::columnOfTag(int tag) const
{
    for (std::size_t column = 0; column < m_columns.size(); ++column) {
        if (m_columns[column].tag == tag)
            return int(column);
    }
    return -1;
}

void VirtualGridModel::setColumnAlignment(int column, Qt::Alignment alignment)
{
    // There is no bounds check, so column must be a valid index. Only the alignment role is
    // announced, and only when rows exist, because index(rowCount() - 1, column) would be invalid
    // with none.
    m_columns[std::size_t(column)].alignment = alignment;
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::TextAlignmentRole});
}

void VirtualGridModel::setRecordCount(int count)
{
    beginResetModel();
    // A negative count gives zero nodes; iota then fills the identity order 0, 1, ..., count-1.
    m_order.resize(std::size_t(std::max(count, 0)));
    std::iota(m_order.begin(), m_order.end(), 0);
    // Dropping the visibility state makes rowCount equal the node count again.
    m_hidden.clear();
    m_visibleNodes.clear();
    endResetModel();
}

void VirtualGridModel::growRecordCount(int count)
{
    // Records 0..first-1 already have nodes, so only a larger count adds anything; a smaller or
    // equal count is ignored rather than shrinking the grid.
    const int first = nodeCount();
    if (count <= first)
        return;
    // New rows go after the last visible row, which is rowCount and not nodeCount when some nodes
    // are hidden.
    const int firstRow = rowCount();
    beginInsertRows({}, firstRow, firstRow + (count - first) - 1);
    for (int record = first; record < count; ++record) {
        m_order.push_back(record);
        // While a filter is active, m_hidden and m_visibleNodes must grow in step. An appended
        // node's position equals its record, so pushing record keeps m_visibleNodes ascending.
        // With no filter, row equals node and nothing more is needed.
        if (!m_hidden.empty()) {
            m_hidden.push_back(false);
            m_visibleNodes.push_back(record);
        }
    }
    endInsertRows();
}

void VirtualGridModel::clearNodes() { setRecordCount(0); }

void VirtualGridModel::setNodeOrder(std::vector<int> order)
{
    // Only the size is asserted, but order must be a permutation of 0..n-1 because its values
    // index nodeOfRecord and m_hidden.
    Q_ASSERT(order.size() == m_order.size());
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes are captured as records before the order changes, because their rows only
    // have meaning under the old order.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> records;
    records.reserve(std::size_t(before.size()));
    for (const QModelIndex& index : before)
        records.push_back(recordOfRow(index.row()));

    m_order = std::move(order);
    rebuildVisibleNodes();

    if (!before.isEmpty()) {
        // Builds the inverse permutation: order {2,0,1} gives nodeOfRecord {1,2,0}, so record 0
        // now sits at node 1.
        std::vector<int> nodeOfRecord(m_order.size());
        for (std::size_t node = 0; node < m_order.size(); ++node)
            nodeOfRecord[std::size_t(m_order[node])] = int(node);
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i) {
            const int row = rowOfNode(nodeOfRecord[std::size_t(records[std::size_t(i)])]);
            // rowOfNode returns -1 for a hidden node, and such an entry becomes an invalid index.
            after.append(row < 0 ? QModelIndex() : index(row, before[i].column()));
        }
        changePersistentIndexList(before, after);
    }
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int VirtualGridModel::rowOfNode(int node) const
{
    if (node < 0 || node >= nodeCount())
        return -1;
    if (m_hidden.empty())
        return node;
    // m_visibleNodes is ascending, so a binary search finds the row. With visible nodes {0,3,5},
    // node 3 gives row 1, while node 4 lands on 5 and yields -1.
    const auto found = std::lower_bound(m_visibleNodes.begin(), m_visibleNodes.end(), node);
    if (found == m_visibleNodes.end() || *found != node)
        return -1;
    return int(found - m_visibleNodes.begin());
}

void VirtualGridModel::setVisibleRecords(const std::function<bool(int record)>& visible)
{
    beginResetModel();
    // Visibility is stored per record, not per node, so it stays with the record when setNodeOrder
    // permutes the nodes.
    m_hidden.assign(m_order.size(), false);
    bool anyHidden = false;
    for (std::size_t record = 0; record < m_hidden.size(); ++record) {
        m_hidden[record] = !visible(int(record));
        anyHidden = anyHidden || m_hidden[record];
    }
    // An all-visible result is stored as an empty vector, the fast path in which rows equal nodes.
    if (!anyHidden)
        m_hidden.clear();
    rebuildVisibleNodes();
    endResetModel();
}

void VirtualGridModel::showAllNodes()
{
    beginResetModel();
    m_hidden.clear();
    m_visibleNodes.clear();
    endResetModel();
}

void VirtualGridModel::rebuildVisibleNodes()
{
    m_visibleNodes.clear();
    if (m_hidden.empty())
        return;
    for (std::size_t node = 0; node < m_order.size(); ++node) {
        // Walking nodes in order keeps m_visibleNodes ascending, which the binary search in
        // rowOfNode relies on.
        if (!m_hidden[std::size_t(m_order[node])])
            m_visibleNodes.push_back(int(node));
    }
}

void VirtualGridModel::setTextProvider(TextProvider provider, NullTest isNull)
{
    m_provider = std::move(provider);
    m_isNull = std::move(isNull);
    // Only DisplayRole is announced, although tool tip, accessible text, foreground and font also
    // come from the provider and null test.
    emitAllDataChanged();
}

void VirtualGridModel::clearTextProvider()
{
    m_provider = nullptr;
    m_isNull = nullptr;
    emitAllDataChanged();
}

void VirtualGridModel::emitAllDataChanged()
{
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

QString VirtualGridModel::cellText(int row, int column) const
{
    // Without a provider, or for a cell outside the grid, the text is empty.
    if (!m_provider || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return m_provider(recordOfRow(row), columnTag(column));
}

bool VirtualGridModel::isNullCell(int row, int column) const
{
    // A null test on its own has no effect: both the provider and the test must be set.
    return m_provider && m_isNull && row >= 0 && row < rowCount() && column >= 0 && column < columnCount()
        && m_isNull(recordOfRow(row), columnTag(column));
}

int VirtualGridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // Flat table: a valid parent has no child rows.
    return int(m_hidden.empty() ? m_order.size() : m_visibleNodes.size());
}

int VirtualGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant VirtualGridModel::data(const QModelIndex& index, int role) const
{
    // Rejects invalid indexes and indexes with a parent before any row lookup, which would
    // otherwise read past the vectors.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return int(m_columns[std::size_t(index.column())].alignment);
    case Qt::ForegroundRole:
        // Null cells are drawn in the palette's placeholder colour and, below, in italics.
        if (isNullCell(index.row(), index.column()))
            return QGuiApplication::palette().brush(QPalette::PlaceholderText);
        return {};
    case Qt::FontRole:
        if (isNullCell(index.row(), index.column())) {
            QFont italic;
            italic.setItalic(true);
            return italic;
        }
        return {};
    default:
        return {};
    }
}

QVariant VirtualGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole && section >= 0 && section < rowCount())
            return nodeOfRow(section) + 1;
        return {};
    }
    if (section < 0 || section >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_columns[std::size_t(section)].caption;
    case Qt::ToolTipRole:
        // An empty hint gives a null variant, so the view shows no tooltip.
        return m_columns[std::size_t(section)].hint.isEmpty() ? QVariant() : m_columns[std::size_t(section)].hint;
    default:
        return {};
    }
}

Qt::ItemFlags VirtualGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
