#pragma once

#include <QByteArray>
#include <QHash>

#include <vector>

struct sqlite3;

namespace dal {

// The rowversion (timestamp) columns of one connection's database. After a
// statement that inserted or updated rows of a table with such a column, each
// of those rows gets the next value of the database's counter (the table
// __tessaly_rowversion, hidden from the catalogue), as an 8-byte binary that
// grows with every change. Rows written by other programs keep what they wrote.
class RowVersions
{
public:
    explicit RowVersions(sqlite3* db);

    // Before a writing statement: learns the tables with rowversion columns
    // again when the schema changed.
    void prepare(qint64 schemaVersion);
    // Whether the table (its name as stored or written, any letter case) has a
    // rowversion column, as of the last prepare().
    bool covers(const QString& table) const;
    // From the update hook while the statement runs: a row of table was
    // inserted or updated. Runs no SQL.
    void noteChange(const char* table, qint64 rowid);
    // After the statement succeeded: fills the noted rows (DalError on failure).
    void fill()
    {
        if (!m_changed.empty())
            fillChanged();
    }
    // After the statement failed: forgets the noted rows.
    void discard() { m_changed.clear(); }

    static constexpr const char* counterTable = "__tessaly_rowversion";

private:
    void fillChanged();

    struct ChangedRow
    {
        QByteArray table;
        qint64 rowid;
    };

    sqlite3* m_db;
    qint64 m_schemaVersion = -1;
    QHash<QByteArray, QByteArray> m_columns; // table → its rowversion column, names as stored
    std::vector<ChangedRow> m_changed;
    bool m_filling = false; // the layer's own updates are not noted
};

} // namespace dal
