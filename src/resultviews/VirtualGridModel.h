#pragma once

#include <QAbstractTableModel>

#include <functional>
#include <vector>

// A table model that holds no cell data: it keeps the grid's nodes (one per
// record of a bound data set, in node order, some possibly hidden) and its
// columns (caption, hint, tag, alignment), and asks a text provider for the
// text of each cell the view paints. Nothing is cached, so sorting and
// filtering millions of rows only move integers.
//
// Records are 0-based row numbers of the bound data set. The node order is a
// permutation of the records; rows of the model are the visible nodes in that
// order. A column's tag is the index of its field in the data set.
class VirtualGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString caption;
        QString hint;
        int tag = 0;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };
    // Text of the cell of a record (0-based) in the column with that tag.
    using TextProvider = std::function<QString(int record, int tag)>;
    // Whether that cell holds a null, which the view shows greyed and in italics.
    using NullTest = std::function<bool(int record, int tag)>;

    explicit VirtualGridModel(QObject* parent = nullptr);

    // --- columns ---
    void setColumns(std::vector<Column> columns);
    void clearColumns();
    int columnTag(int column) const { return m_columns[std::size_t(column)].tag; }
    // The first column carrying that tag, -1 when none does.
    int columnOfTag(int tag) const;
    void setColumnAlignment(int column, Qt::Alignment alignment);
    void setColumnHint(int column, const QString& hint) { m_columns[std::size_t(column)].hint = hint; }

    // --- nodes ---
    // One visible node per record 0 .. count-1, in record order.
    void setRecordCount(int count);
    // Adds visible nodes at the end for the records from nodeCount() up to count
    // (rows that arrived since); the view keeps its place.
    void growRecordCount(int count);
    void clearNodes();
    // All nodes, hidden ones included.
    int nodeCount() const { return int(m_order.size()); }
    const std::vector<int>& nodeOrder() const { return m_order; }
    // Replaces the node order by a permutation of the same records; visibility
    // travels with the records and the view keeps its current and selected rows.
    void setNodeOrder(std::vector<int> order);
    int recordOfRow(int row) const { return m_order[std::size_t(nodeOfRow(row))]; }
    // Position (0-based) in node order of a model row.
    int nodeOfRow(int row) const { return m_hidden.empty() ? row : m_visibleNodes[std::size_t(row)]; }
    // Model row of a node position; -1 when the node is hidden or out of range.
    int rowOfNode(int node) const;
    // Shows exactly the records for which visible(record) holds.
    void setVisibleRecords(const std::function<bool(int record)>& visible);
    void showAllNodes();

    // --- cell texts ---
    void setTextProvider(TextProvider provider, NullTest isNull = {});
    void clearTextProvider();
    // The text the view shows in a cell; empty without a provider.
    QString cellText(int row, int column) const;

    // --- QAbstractItemModel ---
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void rebuildVisibleNodes();
    void emitAllDataChanged();

    std::vector<Column> m_columns;
    std::vector<int> m_order;        // records in node order
    std::vector<bool> m_hidden;      // per record; empty when no node is hidden
    std::vector<int> m_visibleNodes; // node positions of the visible nodes, ascending
    bool isNullCell(int row, int column) const;

    TextProvider m_provider;
    NullTest m_isNull;
};
