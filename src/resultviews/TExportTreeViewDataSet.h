#pragma once

#include "resultsets/TExportDataSet.h"

class QTableView;
class VirtualGridModel;

// A grid that shows a data set, as text for the clipboard: the column captions (widening the
// columns they are longer than), the columns in the order the user arranged them, the rows in
// the order the grid shows them; aligned under a line of dashes, or tab-delimited. Every line
// ends with CR LF.
//
// The grid's model is a VirtualGridModel over the data set (a column's tag is its field); the
// object lives for one export and owns neither.
class TExportTreeViewDataSet : public TExportDataSet
{
public:
    TExportTreeViewDataSet(QTableView& grid, const dal::TVirtualTable& dataSet);

    QString text(bool tabDelimited);
    // Replaces the clipboard's text with text(), as Unicode and in the locale's character set.
    void ExportToClipboard(bool tabDelimited);

private:
    const VirtualGridModel& model() const;
    QString caption(int field) const;
    void widenToCaptions();
    void followColumnOrder();
    QString headerLines(bool tabDelimited) const;

    QTableView& m_grid;
};
