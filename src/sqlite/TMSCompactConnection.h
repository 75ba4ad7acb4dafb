#pragma once

#include <QString>

#include "engine/Connection.h"
#include "sqlite/FileIdentity.h"

#include <memory>
#include <optional>

struct sqlite3;

namespace dal {

class ConnectionState;

// The engine version the program emulates. It changes only the server version
// text; both versions speak the same dialect.
enum class CompactVersion { cv30, cv35 };

// A connection to one database file: a SQLite file, optionally encrypted
// (SQLite3 Multiple Ciphers, ChaCha20) with the password as its key.
//
// Contract:
// - open() opens an existing file read-write and never creates one; every
//   failure (missing file, folder, empty name, not a database, wrong or missing
//   password, a password for a file that is not encrypted) raises an
//   EngineError naming the file, and leaves the file untouched.
// - createDatabase() is the one way to make a new database file.
// - The connection and its queries are used by one thread at a time; only
//   TMSQuery::breakExec() may be called from another thread.
//
// The dialect is installed on every open connection: the catalogue views
// (InformationSchema), foreign keys enforced as the engine does, rowversion
// columns filled (RowVersions), the T-SQL functions
// (GETDATE, DATEADD, DATEDIFF, DATEPART, DATENAME, LEN, CHARINDEX, PATINDEX,
// REPLICATE, STUFF, STR, DATALENGTH, SPACE, NEWID, ...), @@IDENTITY and
// IDENTITY(seed, increment) columns (see TMSQuery for the text rewrites).
//
// Lock escalation has no counterpart in SQLite's file locking: the value is
// kept and reported, and changes nothing.
class TMSCompactConnection : public Connection
{
public:
    TMSCompactConnection();
    ~TMSCompactConnection() override;
    TMSCompactConnection(const TMSCompactConnection&) = delete;
    TMSCompactConnection& operator=(const TMSCompactConnection&) = delete;

    // Database file name as the user gave it. Takes effect on the next open().
    void setDatabase(const QString& fileName);
    const QString& database() const { return m_database; }
    // Encryption key; empty for an unencrypted file. Never logged or stored by the layer.
    void setPassword(const QString& password);
    // Maximum database size in MB (PRAGMA max_page_count); 0 leaves SQLite's limit.
    void setMaxDatabaseSize(int megabytes);
    int maxDatabaseSize() const { return m_maxDatabaseSize; }
    // Lock escalation in locks: kept, without effect (see the class comment).
    void setLockEscalation(int locks);
    int lockEscalation() const { return m_lockEscalation; }
    void setCompactVersion(CompactVersion version);
    CompactVersion compactVersion() const { return m_compactVersion; }

    // Opens the file (see the class contract). Closes an open connection first.
    void open() override;
    // Closes the connection; queries on it must be closed before. Idempotent.
    void close() override;
    bool isOpen() const override;

    // Whether the path no longer names the file that open() opened: it was removed, or
    // replaced by another file. False while the connection is closed.
    bool fileWasReplaced() const;
    // Raises the EngineError of a replaced file (see fileWasReplaced) at that line of a
    // command. TMSQuery calls it before a command and after each statement, so that a
    // command does not run on, or report success for, a file that is no longer there.
    void requireSameFile(int line = 0) const;
    // Whether the open file, or its folder (where the engine keeps its journal), cannot be
    // written: every write would fail.
    bool isReadOnly() const;
    // SQLite's schema cookie of the open file: it changes with every change of its tables,
    // indexes or triggers, by any connection.
    qint64 schemaVersion() const;

    // After open(): "3.0 (SQLite 3.53.4)" or "3.5 (SQLite 3.53.4)".
    QString serverVersion() const override;
    // The SQLite library version, e.g. "3.53.4".
    static QString engineVersion();

    // Makes a new database file, encrypted with password when it is not
    // empty. Refuses (EngineError) an existing file or a missing folder.
    static void createDatabase(const QString& fileName, const QString& password);

    // The SQLite handle of an open connection, nullptr otherwise. For the layer's
    // own classes and tests; callers must not close it.
    sqlite3* handle() const;
    // Per-connection dialect state (identity values); internal to the layer.
    ConnectionState& state() const { return *m_state; }

private:
    QString m_database;
    QString m_password;
    int m_maxDatabaseSize = 0;
    int m_lockEscalation = 100;
    CompactVersion m_compactVersion = CompactVersion::cv35;
    std::unique_ptr<ConnectionState> m_state;
    std::optional<FileIdentity> m_openedFile;
};

} // namespace dal
