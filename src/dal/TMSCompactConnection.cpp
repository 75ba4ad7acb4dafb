/*
 * Keeps the settings given to the setters: database file name, password, maximum size in
 * megabytes, lock escalation and compact version. open and createDatabase throw a DalError, close
 * does nothing, isOpen reports false, the version texts are empty and handle gives null.
 */
#include "dal/TMSCompactConnection.h"

#include "dal/DalError.h"

namespace dal {

class ConnectionState
{
};

TMSCompactConnection::TMSCompactConnection()
    : m_state(std::make_unique<ConnectionState>())
{
}

// Defaulted here, where ConnectionState is a complete type, so the std::unique_ptr that m_state
// holds can delete it.
TMSCompactConnection::~TMSCompactConnection() = default;

void TMSCompactConnection::setDatabase(const QString& fileName) { m_database = fileName; }
void TMSCompactConnection::setPassword(const QString& password) { m_password = password; }
void TMSCompactConnection::setMaxDatabaseSize(int megabytes) { m_maxDatabaseSize = megabytes; }
void TMSCompactConnection::setLockEscalation(int locks) { m_lockEscalation = locks; }
void TMSCompactConnection::setCompactVersion(CompactVersion version) { m_compactVersion = version; }

void TMSCompactConnection::open() { throw DalError(QStringLiteral("not implemented yet")); }
void TMSCompactConnection::close() {}
bool TMSCompactConnection::isOpen() const { return false; }
QString TMSCompactConnection::serverVersion() const { return {}; }
QString TMSCompactConnection::engineVersion() { return {}; }
void TMSCompactConnection::createDatabase(const QString&, const QString&)
{
    throw DalError(QStringLiteral("not implemented yet"));
}
sqlite3* TMSCompactConnection::handle() const { return nullptr; }

} // namespace dal
