/*
 * Builds the text of a table's two identity triggers. The AFTER INSERT trigger's body copies
 * next_value from the identity table into the new row for each IDENTITY column, then adds the
 * increment. The BEFORE UPDATE guard aborts when a column that holds a value is set to NULL. Every
 * name goes through SqlQuoting::name and every string through SqlQuoting::literal.
 */
#include "sqlite/IdentityTrigger.h"

#include "dialect/SqlQuoting.h"
#include "sqlite/SqliteStatement.h"

namespace dal {

IdentityTrigger::IdentityTrigger(const QString& table, const std::vector<Column>& columns, const QByteArray& rowid)
    : m_table(table)
    , m_columns(columns)
    , m_rowid(rowid)
{
}

QString IdentityTrigger::nameOf(const QString& table)
{
    return QLatin1String(identityTable) + QLatin1Char('_') + table;
}

std::vector<QByteArray> IdentityTrigger::createStatements() const
{
    return {insertTrigger(), updateGuard()};
}

QByteArray IdentityTrigger::updateGuard() const
{
    // The guard's name is the insert trigger's name with a suffix, so both match namePattern and a
    // table's two triggers never share a name.
    QByteArray sql = "CREATE TRIGGER main." + SqlQuoting::name(nameOf(m_table) + QStringLiteral(" (not null)"))
        + " BEFORE UPDATE OF ";
    for (const Column& column : m_columns)
        sql += (&column == &m_columns.front() ? "" : ", ") + SqlQuoting::name(column.name);
    sql += " ON " + SqlQuoting::name(m_table) + " FOR EACH ROW BEGIN\n";
    for (const Column& column : m_columns) {
        // A row whose column is still NULL may stay NULL; only replacing a value with NULL aborts.
        sql += "SELECT RAISE(ABORT, " + SqlQuoting::literal(QStringLiteral("NOT NULL constraint failed: %1.%2").arg(m_table, column.name))
            + ") WHERE " + isNull(column.name) + " AND OLD." + SqlQuoting::name(column.name) + " IS NOT NULL;\n";
    }
    return sql + "END";
}

QByteArray IdentityTrigger::insertTrigger() const
{
    QByteArray sql = "CREATE TRIGGER main." + SqlQuoting::name(nameOf(m_table)) + " AFTER INSERT ON "
        + SqlQuoting::name(m_table) + " FOR EACH ROW WHEN ";
    // The trigger fires when any IDENTITY column was left NULL, so with two such columns an
    // explicit value in one still lets the other draw.
    for (const Column& column : m_columns)
        sql += (&column == &m_columns.front() ? "" : " OR ") + isNull(column.name);
    sql += " BEGIN\n";
    for (const Column& column : m_columns)
        sql += drawStatements(column);
    return sql + "END";
}

QByteArray IdentityTrigger::isNull(const QString& column)
{
    return "NEW." + SqlQuoting::name(column) + " IS NULL";
}

QByteArray IdentityTrigger::drawStatements(const Column& column) const
{
    const QByteArray quotedTable = SqlQuoting::name(QString::fromLatin1(identityTable));
    const QByteArray row = " WHERE table_name = " + SqlQuoting::literal(m_table)
        + " AND column_name = " + SqlQuoting::literal(column.name);
    // With one column, the trigger's WHEN has checked it already.
    const QByteArray onlyWhenNull = m_columns.size() > 1 ? " AND " + isNull(column.name) : QByteArray();
    const QByteArray inRange = column.isInt ? " AND next_value BETWEEN -2147483648 AND 2147483647" : QByteArray();
    const QByteArray type = column.isInt ? "int" : "bigint";
    // The value is drawn before next_value advances: with next_value 1 and increment 5, the row
    // gets 1 and next_value becomes 6. The WHERE on the rowid name touches only the inserted row.
    const QByteArray draw = "UPDATE " + SqlQuoting::name(m_table) + " SET " + SqlQuoting::name(column.name)
        + " = (SELECT CASE WHEN typeof(next_value) = 'integer'" + inRange + " THEN next_value"
          " ELSE RAISE(ABORT, 'Arithmetic overflow error converting IDENTITY to data type " + type + ".') END FROM "
        + quotedTable + row + ") WHERE " + m_rowid + " = NEW." + m_rowid + onlyWhenNull + ";\n";
    const QByteArray advance = "UPDATE " + quotedTable + " SET next_value = next_value + increment" + row + onlyWhenNull + ";\n";
    return draw + advance;
}

} // namespace dal
