#pragma once

#include "resultsets/DisplayLimits.h"
#include "table/TVirtualTable.h"

#include <QMetaObject>
#include <QPointer>
#include <QTableView>

struct TFieldEx;

namespace dal {
class Command;
}

class VirtualGridModel;

// Shows any in-memory data set in a grid: one node per row, cell texts made on
// demand by the display rules (floats as "0.######"), header clicks sorting
// string, integer, float, 64-bit and date-time columns, columns fitted to their
// contents once per shape.
//
// The link neither owns the grid nor the data set; it must be unbound (or
// destroyed) before the bound data set goes away. Construction without a grid
// creates no QObject, so a link may be made on another thread and given its
// grid later on the user-interface thread. The sort column survives unbinding:
// a grid bound again to rows of the same shape is sorted again.
class TVirtualTreeDataLink
{
public:
    // Fields of the link's own column definitions table, in their order.
    enum DefinitionField {
        fldDatabaseName,
        fldTableName,
        fldFieldNameBase,
        fldFieldNameDisplayed,
        fldDisplayType,
        fldFieldType,
        fldIsWideString,
        fldSize,
        fldPrecision,
        fldScale,
        fldMemtableIndex,
    };

    explicit TVirtualTreeDataLink(QTableView* grid = nullptr);
    ~TVirtualTreeDataLink();
    TVirtualTreeDataLink(const TVirtualTreeDataLink&) = delete;
    TVirtualTreeDataLink& operator=(const TVirtualTreeDataLink&) = delete;

    // Remembers the grid and gives it the standard grid look.
    void setGrid(QTableView* grid);
    QTableView* grid() const { return m_grid; }
    void setDisplayLimits(DisplayLimits limits) { m_limits = limits; }

    // Defines one column per visible field of the data set (caption its display
    // name, tag its index).
    void setColumns(const dal::TVirtualTable& dataSet, bool rightAlignNumbers, bool fixedOrder);
    // Defines one column per column of the query's current result set from the
    // link's own column definitions, which it builds from the query; numeric
    // columns can be right-aligned. Bind the copy of that result set afterwards.
    void setColumns(const dal::Command& query, bool rightAlignNumbers, bool fixedOrder);
    // Shows the rows of an open data set and installs the link's handlers.
    void bind(const dal::TVirtualTable& dataSet);
    // Removes the handlers and the nodes, and the columns when asked.
    void unbind(bool clearColumns);

    // Text of the named string field in the focused row; empty when no row is
    // focused, the field is unknown or not a string field.
    QString fieldText(const QString& fieldName) const;
    // Copies the grid to the clipboard as aligned or tab-delimited text.
    void exportToClipboard(bool tabDelimited) const;

    const dal::TVirtualTable& columnDefinitions() const { return m_definitions; }
    static TFieldEx fieldEx(const dal::Command& query, int field);
    int sortColumn() const { return m_sortColumn; }
    bool sortDescending() const { return m_sortDescending; }
    // While set the grid gets no cell texts.
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy) { m_busy = busy; }

private:
    VirtualGridModel* model() const;
    void createDefinitionFields();
    void appendDefinition(const TFieldEx& definition);
    void rightAlignNumericColumns();
    void preventColumnDrag();
    void installHandlers();
    void removeHandlers();
    void headerClicked(int column);
    void sortGrid();
    QString cellText(int record, int field) const;
    bool isNullCell(int record, int field) const;

    QPointer<QTableView> m_grid;
    const dal::TVirtualTable* m_dataSet = nullptr;
    dal::TVirtualTable m_definitions;
    DisplayLimits m_limits;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
    bool m_busy = false;
    bool m_fitted = false;
    QMetaObject::Connection m_headerConnection;
};
