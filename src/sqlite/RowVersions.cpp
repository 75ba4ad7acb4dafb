/*
 * Tracks which tables carry rowversion columns and stamps the rows a statement changed with values
 * of a shared counter. prepare() reloads the table-to-column map when the schema version moves.
 * noteChange() queues rows from the update hook, and fillChanged() writes them afterwards with
 * m_filling set, so that its own UPDATEs are not queued again.
 */
#include "sqlite/RowVersions.h"

#include "dialect/SqlQuoting.h"
#include "sqlite/SqliteStatement.h"

#include <QScopeGuard>
#include <QtEndian>

namespace dal {

RowVersions::RowVersions(sqlite3* db)
    : m_db(db)
{
}

void RowVersions::prepare(qint64 schemaVersion)
{
    if (schemaVersion == m_schemaVersion)
        return;
    m_columns.clear();
    // Takes columns whose declared type, in any letter case, is rowversion or timestamp; a table
    // with two such columns keeps the last one read.
    SqliteStatement columns(m_db, "SELECT t.name, c.name FROM main.sqlite_schema t JOIN pragma_table_info(t.name, 'main') c"
                                  " WHERE t.type = 'table' AND lower(c.type) IN ('rowversion', 'timestamp')");
    while (columns.step())
        m_columns.insert(columns.text(0).toUtf8(), columns.text(1).toUtf8());
    m_schemaVersion = schemaVersion;
}

bool RowVersions::covers(const QString& table) const
{
    for (auto column = m_columns.constBegin(); column != m_columns.constEnd(); ++column) {
        if (QString::fromUtf8(column.key()).compare(table, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void RowVersions::noteChange(const char* table, qint64 rowid)
{
    if (m_filling || m_columns.isEmpty())
        return;
    // Wraps the hook's name without copying it; a copy is made only for a row that is kept.
    const QByteArray name = QByteArray::fromRawData(table, qsizetype(qstrlen(table)));
    if (m_columns.contains(name))
        m_changed.push_back({QByteArray(table), rowid});
}

void RowVersions::fillChanged()
{
    // Taking the list first leaves m_changed empty even when a step below throws.
    const std::vector<ChangedRow> changed = std::move(m_changed);
    m_changed.clear();
    m_filling = true;
    const auto stopFilling = qScopeGuard([this] { m_filling = false; });
    const QByteArray counter = QByteArray("main.") + counterTable;
    SqliteStatement::run(m_db, "CREATE TABLE IF NOT EXISTS " + counter + " (value INTEGER NOT NULL);"
                               "INSERT INTO " + counter + " SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM " + counter + ")");
    for (const ChangedRow& row : changed) {
        SqliteStatement next(m_db, "UPDATE " + counter + " SET value = value + 1 RETURNING value");
        next.step();
        char bytes[8];
        // Big-endian bytes compare in the counter's order: for example, 255 ends in FF and 256
        // ends in 01 00.
        qToBigEndian(next.integer(0), bytes);
        SqliteStatement set(m_db, "UPDATE main." + SqlQuoting::name(QString::fromUtf8(row.table)) + " SET "
                                      + SqlQuoting::name(QString::fromUtf8(m_columns.value(row.table)))
                                      + " = ?1 WHERE rowid = ?2");
        set.bind(1, QByteArray(bytes, 8));
        set.bind(2, row.rowid);
        set.step();
    }
}

} // namespace dal
