/*
 * Opens, checks and closes one SQLite database file and installs the layer's dialect on it. open()
 * checks the path and the file's first bytes before SQLite touches the file. It then opens the
 * handle, applies the key and proves the file readable, and only after that builds the
 * per-connection objects in ConnectionState in a fixed order. Any failure tears those objects down
 * and closes the handle. close() releases the state objects before the handle they use, and the
 * file identity recorded at open lets fileWasReplaced() notice a removed or swapped file later.
 */
#include "sqlite/TMSCompactConnection.h"

#include "sqlite/ConnectionState.h"
#include "sqlite/EngineErrors.h"
#include "sqlite/InformationSchema.h"
#include "sqlite/SqliteStatement.h"
#include "sqlite/TsqlFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

namespace dal {

namespace {

// sqlite3_busy_timeout takes milliseconds: a locked database is retried for up to one second
// before SQLite reports it busy.
constexpr int busyTimeoutMsecs = 1000;
constexpr qint64 megabyte = 1024 * 1024;

// What the first bytes of an existing file say about it.
enum class FileKind { Empty, PlainDatabase, Other };

// Reads at most 16 bytes. The comparison value is 16 bytes long, the literal's terminating zero
// included, so the whole plain SQLite header must match; an encrypted file falls under Other.
FileKind fileKindOf(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EngineErrors::make(SQLITE_CANTOPEN, QStringLiteral("The database file cannot be read: %1").arg(fileName));
    const QByteArray header = file.read(16);
    // A zero-length file is not refused here; open() passes it on to SQLite's own checks.
    if (header.isEmpty())
        return FileKind::Empty;
    return header == QByteArray("SQLite format 3", 16) ? FileKind::PlainDatabase : FileKind::Other;
}

// The checks run in this order so that each failure gets its own message: empty name, folder,
// missing file, then not a regular file.
void requireUsableFile(const QString& fileName)
{
    if (fileName.trimmed().isEmpty())
        throw EngineErrors::make(SQLITE_CANTOPEN, QStringLiteral("No database file name was given."));
    const QFileInfo info(fileName);
    if (info.isDir())
        throw EngineErrors::make(SQLITE_CANTOPEN, QStringLiteral("%1 is a folder, not a database file.").arg(fileName));
    if (!info.exists())
        throw EngineErrors::make(SQLITE_CANTOPEN, QStringLiteral("The database file cannot be found: %1").arg(fileName));
    // A pipe, a socket or a device would block the opening, or feed it bytes of no file.
    if (!info.isFile())
        throw EngineErrors::make(SQLITE_CANTOPEN,
                                 QStringLiteral("%1 is not a database file: it is a pipe, a socket or a device, not a "
                                                "regular file.")
                                     .arg(fileName));
}

void applyKey(sqlite3* db, const QString& password)
{
    // The key is the password's UTF-8 bytes, passed with their length, so no terminating zero is
    // involved.
    const QByteArray key = password.toUtf8();
    if (sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK)
        throw EngineErrors::fromConnection(db, 0);
}

// Reads the schema, which fails when the file is not a database or the key is wrong.
void proveReadable(sqlite3* db, const QString& fileName, bool withPassword)
{
    // SQLite reads nothing when a file is opened; this statement forces the first page to be read
    // and, with a key, decrypted.
    const int rc = sqlite3_exec(db, "SELECT count(*) FROM main.sqlite_schema", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return;
    // Extended codes keep the primary code in their low byte, so masking gives SQLITE_NOTADB for
    // any of its variants. Any other failure is passed on as SQLite reports it.
    if ((sqlite3_extended_errcode(db) & 0xFF) != SQLITE_NOTADB)
        throw EngineErrors::fromConnection(db, 0);
    // The message depends on which mistake is possible: a wrong key when a password was given, or
    // a missing one when none was.
    throw EngineErrors::make(SQLITE_NOTADB,
                             withPassword ? QStringLiteral("The password is wrong, or %1 is not a database file.").arg(fileName)
                                          : QStringLiteral("%1 is not a database file, or it is encrypted and needs its password.")
                                                .arg(fileName));
}

void applyMaximumSize(sqlite3* db, int megabytes)
{
    if (megabytes <= 0)
        return;
    SqliteStatement pageSize(db, "PRAGMA main.page_size");
    pageSize.step();
    // The int megabytes is widened to qint64 by the multiplication. For example, 100 MB with
    // 4096-byte pages gives 104857600 / 4096 = 25600 pages. A page size below 512, including 0,
    // counts as 512.
    const qint64 pages = megabytes * megabyte / std::max<qint64>(512, pageSize.integer(0));
    SqliteStatement::run(db, "PRAGMA main.max_page_count = " + QByteArray::number(pages));
}

sqlite3* openHandle(const QString& fileName, int flags)
{
    sqlite3* db = nullptr;
    // SQLITE_OPEN_EXRESCODE makes the handle report extended result codes, which proveReadable()
    // masks back to primary ones.
    const int rc = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, flags | SQLITE_OPEN_EXRESCODE, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 usually returns a handle even when it fails, and the message is taken
        // from that handle before it is closed. sqlite3_errstr supplies a message when no handle
        // came back.
        const EngineError error = db ? EngineErrors::fromConnection(db, 0)
                                     : EngineErrors::make(rc, QString::fromUtf8(sqlite3_errstr(rc)));
        // sqlite3_close_v2 accepts a null handle and then does nothing.
        sqlite3_close_v2(db);
        throw error;
    }
    return db;
}

} // namespace

TMSCompactConnection::TMSCompactConnection()
    : m_state(std::make_unique<ConnectionState>())
{
}

TMSCompactConnection::~TMSCompactConnection()
{
    close();
}

void TMSCompactConnection::setDatabase(const QString& fileName) { m_database = fileName; }
void TMSCompactConnection::setPassword(const QString& password) { m_password = password; }
void TMSCompactConnection::setMaxDatabaseSize(int megabytes) { m_maxDatabaseSize = megabytes; }
void TMSCompactConnection::setLockEscalation(int locks) { m_lockEscalation = locks; }
void TMSCompactConnection::setCompactVersion(CompactVersion version) { m_compactVersion = version; }

void TMSCompactConnection::open()
{
    // An earlier connection is always closed first, so a failed open leaves this connection
    // closed.
    close();
    requireUsableFile(m_database);
    const FileKind kind = fileKindOf(m_database);
    const bool withPassword = !m_password.isEmpty();
    // A password offered for a plain file is refused before SQLite opens the file, so the file is
    // left untouched.
    if (kind == FileKind::PlainDatabase && withPassword) {
        throw EngineErrors::make(SQLITE_NOTADB, QStringLiteral("%1 is not encrypted; connect to it without a password.")
                                                    .arg(m_database));
    }
    // There is no SQLITE_OPEN_CREATE, so a missing file fails instead of being created. NOMUTEX
    // relies on the connection being used by one thread at a time.
    sqlite3* db = openHandle(m_database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    // Recorded right after opening, so that later checks compare against the file SQLite actually
    // has open.
    m_openedFile = FileIdentity::of(m_database);
    try {
        // The key has to be set before the first read, which proveReadable() performs.
        if (withPassword)
            applyKey(db, m_password);
        proveReadable(db, m_database, withPassword);
        sqlite3_busy_timeout(db, busyTimeoutMsecs);
        // SQLite enforces foreign keys only when this is turned on, and it has to be done for each
        // connection.
        SqliteStatement::run(db, "PRAGMA foreign_keys = ON");
        applyMaximumSize(db, m_maxDatabaseSize);
        // db is stored before the state objects are built. identities is installed before the
        // inserts, schema and stored-value objects, and storedValues is built on the schema
        // object.
        m_state->db = db;
        m_state->identities = std::make_unique<IdentityColumns>(db);
        m_state->identities->install();
        m_state->inserts = std::make_unique<PreparedInserts>(db);
        m_state->schema = std::make_unique<SqliteTableSchema>(db);
        m_state->storedValues = std::make_unique<StoredValueRules>(*m_state->schema);
        TsqlFunctions::install(db, m_state.get());
        InformationSchema::install(db, *m_state->identities);
    } catch (const DalError& error) {
        m_state->storedValues.reset();
        m_state->schema.reset();
        m_state->inserts.reset();
        m_state->identities.reset();
        m_state->db = nullptr;
        sqlite3_close_v2(db);
        // An EngineError is rethrown as it is; any other DalError becomes an EngineError, so
        // open() only ever raises EngineError.
        if (dynamic_cast<const EngineError*>(&error))
            throw;
        throw EngineErrors::make(SQLITE_ERROR, error.message());
    }
}

void TMSCompactConnection::close()
{
    // Returns at once when already closed, which makes a second call do nothing.
    if (!m_state->db)
        return;
    // The state objects are released before the handle they work on is closed.
    m_state->storedValues.reset();
    m_state->schema.reset();
    m_state->inserts.reset();
    m_state->identities.reset();
    sqlite3_close_v2(m_state->db);
    m_state->db = nullptr;
    // No query's stop signal stays registered after the connection has closed.
    m_state->executingStop = nullptr;
}

bool TMSCompactConnection::isOpen() const
{
    return m_state->db != nullptr;
}

bool TMSCompactConnection::fileWasReplaced() const
{
    // Compares the file identity now found at the path with the one open() recorded.
    return isOpen() && FileIdentity::of(m_database) != m_openedFile;
}

void TMSCompactConnection::requireSameFile(int line) const
{
    if (fileWasReplaced()) {
        throw EngineErrors::make(SQLITE_CANTOPEN,
                                 QStringLiteral("The database file %1 has been removed or replaced since it was opened.")
                                     .arg(m_database),
                                 line);
    }
}

bool TMSCompactConnection::isReadOnly() const
{
    if (!isOpen())
        return false;
    const QByteArray folder = QFile::encodeName(QFileInfo(m_database).absolutePath());
    // The database counts as read-only if the handle is, or if the effective user lacks write and
    // search rights on the folder where the journal is created. AT_EACCESS makes faccessat check
    // the effective ids, not the real ones.
    return sqlite3_db_readonly(m_state->db, "main") == 1 || ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0;
}

qint64 TMSCompactConnection::schemaVersion() const
{
    SqliteStatement version(m_state->db, "PRAGMA main.schema_version");
    return version.step() ? version.integer(0) : 0;
}

QString TMSCompactConnection::serverVersion() const
{
    // Only cv30 reports 3.0; any other value reports 3.5.
    const QString emulated = m_compactVersion == CompactVersion::cv30 ? QStringLiteral("3.0") : QStringLiteral("3.5");
    return QStringLiteral("%1 (SQLite %2)").arg(emulated, engineVersion());
}

QString TMSCompactConnection::engineVersion()
{
    return QString::fromLatin1(sqlite3_libversion());
}

void TMSCompactConnection::createDatabase(const QString& fileName, const QString& password)
{
    if (fileName.trimmed().isEmpty())
        throw EngineErrors::make(SQLITE_CANTOPEN, QStringLiteral("No database file name was given."));
    const QFileInfo info(fileName);
    // For QFileInfo a dangling symbolic link does not exist, so isSymLink() is checked too, and
    // any link is refused.
    if (info.exists() || info.isSymLink())
        throw EngineErrors::make(SQLITE_CANTOPEN, QStringLiteral("The file %1 exists already.").arg(fileName));
    if (!info.absoluteDir().exists())
        throw EngineErrors::make(SQLITE_CANTOPEN, QStringLiteral("The folder of %1 does not exist.").arg(fileName));
    sqlite3* db = openHandle(fileName, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    try {
        if (!password.isEmpty())
            applyKey(db, password);
        // Writing the header makes the file a database (and encrypts its first page).
        SqliteStatement::run(db, "PRAGMA main.application_id = 1414745177");
        // The handle is closed on success here and on failure in the catch, so each path closes it
        // once.
        sqlite3_close_v2(db);
    } catch (const DalError&) {
        sqlite3_close_v2(db);
        // A half-made file is removed, so a failed creation leaves nothing behind and a retry does
        // not fail the exists check.
        QFile::remove(fileName);
        throw;
    }
}

sqlite3* TMSCompactConnection::handle() const
{
    return m_state->db;
}

} // namespace dal
