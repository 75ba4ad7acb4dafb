/*
 * Ties a query to the connection it is built with and keeps the SQL text given to setSql. execute
 * and open throw a DalError. The readers answer as if there were no current row: nextResultSet
 * false, fieldIndex -1 for every name, isNull true, and zero or empty values, sizes and texts.
 */
#include "dal/TMSQuery.h"

#include "dal/DalError.h"

namespace dal {

class CommandText
{
};

TMSQuery::TMSQuery(TMSCompactConnection& connection)
    : m_connection(connection)
{
}

TMSQuery::~TMSQuery() = default;

void TMSQuery::setSql(const QString& sql) { m_sql = sql; }
void TMSQuery::execute() { throw DalError(QStringLiteral("not implemented yet")); }
void TMSQuery::open() { throw DalError(QStringLiteral("not implemented yet")); }
bool TMSQuery::nextResultSet() { return false; }
void TMSQuery::close() {}
void TMSQuery::breakExec() {}
int TMSQuery::fieldIndex(const QString&) const { return -1; }
void TMSQuery::next() {}
bool TMSQuery::isNull(int) const { return true; }
QVariant TMSQuery::value(int) const { return {}; }
qint64 TMSQuery::asInteger(int) const { return 0; }
double TMSQuery::asFloat(int) const { return 0; }
QString TMSQuery::asString(int) const { return {}; }
QByteArray TMSQuery::asBytes(int) const { return {}; }
int TMSQuery::dataSize(int) const { return 0; }
QString TMSQuery::displayText(int) const { return {}; }

} // namespace dal
