#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace dal {
class TVirtualTable;
}

// A data set as lines of text: a width per visible field and one record at a time, cell texts
// aligned to the widths (left-aligned, blank-filled, cut to the width) and each followed by a
// blank, or each followed by a tab.
//
// Cell texts: "NULL" for null, Unicode strings as they are, floating-point and currency values
// as "0.####" with the locale's decimal point, everything else in its ordinary text form.
//
// The data set is not owned and must not change while the object is used.
class TExportDataSet
{
public:
    explicit TExportDataSet(const dal::TVirtualTable& dataSet) : m_dataSet(dataSet) {}
    virtual ~TExportDataSet() = default;
    TExportDataSet(const TExportDataSet&) = delete;
    TExportDataSet& operator=(const TExportDataSet&) = delete;

    static constexpr int minimumWidth = 4;

    // Measures every visible field over all records (integer kinds by the widest value of their
    // type, every other field by its longest cell text) and makes the field order the visible
    // fields in field order.
    void MeasureFields();
    // Formats a record (0-based) in the field order into line().
    void FormatRecord(int record, bool tabDelimited);

    // Widths in characters, indexed by field index; 0 for a field not exported.
    const std::vector<std::int32_t>& widths() const { return m_widths; }
    const std::vector<std::int32_t>& fieldOrder() const { return m_fieldOrder; }
    const QString& line() const { return m_line; }

protected:
    const dal::TVirtualTable& dataSet() const { return m_dataSet; }
    std::vector<std::int32_t>& widths() { return m_widths; }
    std::vector<std::int32_t>& fieldOrder() { return m_fieldOrder; }

private:
    QString cellText(int record, int field) const;
    int measuredWidth(int field) const;

    const dal::TVirtualTable& m_dataSet;
    std::vector<std::int32_t> m_widths;
    std::vector<std::int32_t> m_fieldOrder;
    QString m_line;
};
