/*
 * Tests how TMSCompactConnection opens, creates and guards its database files. It covers version
 * strings, refusal of missing, non-regular, non-database and wrongly keyed files, encryption, the
 * size limit, read-only files and folders, and a file removed or replaced under an open
 * connection. makeDatabase builds each fixture as table t with the single row 1|one. run executes
 * a script and drains its result sets, and scalar reads the first column of the first row.
 * Failures are checked through the EngineError thrown, and fileHash shows that a refused operation
 * left the file's bytes as they were.
 */
#include "FilePermissionsObeyed.h"
#include "TestEnvironment.h"

#include "engine/EngineError.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <sys/stat.h>

using namespace dal;

namespace {

// The hash of a regular file's bytes; empty for any other path (reading a pipe would block).
QByteArray fileHash(const QString& path)
{
    // Without the regular-file check, reading a pipe would wait for a writer. A missing file, a
    // pipe and a device all hash as empty, so before and after still compare equal.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

void run(TMSCompactConnection& connection, const QString& sql)
{
    TMSQuery query(connection);
    query.setSql(sql);
    query.execute();
    while (query.nextResultSet()) {
    }
}

// Opens the query and reads column 0 of its current row. Callers pass statements that return one
// row.
qint64 scalar(TMSCompactConnection& connection, const QString& sql)
{
    TMSQuery query(connection);
    query.setSql(sql);
    query.open();
    return query.asInteger(0);
}

} // namespace

class TestConnection : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;
    int m_readOnlyFolders = 0;
    int m_pipes = 0;

    QString makePipe(const QString& name)
    {
        const QString path = m_files.scratchPath(name);
        // Mode 0600. A failure aborts the run, since the later checks would mean nothing.
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            qFatal("mkfifo %s failed", qPrintable(path));
        return path;
    }

    // Opens a database that must refuse the write in statement. The error must carry number 8,
    // severity 14 and the line of the statement's last line, and t must still hold its one row, so
    // the failure changed nothing.
    void expectReadOnlyCase(const QString& path, const QString& statement)
    {
        TMSCompactConnection connection;
        connection.setDatabase(path);
        connection.open();
        try {
            run(connection, statement);
            QFAIL("a write to a read-only database succeeded");
        } catch (const EngineError& error) {
            QCOMPARE(error.number(), 8);
            QCOMPARE(error.severity(), 14);
            QCOMPARE(error.line(), statement.count(QLatin1Char('\n')) + 1);
        }
        QCOMPARE(scalar(connection, QStringLiteral("SELECT count(*) FROM t")), 1);
    }

    // Creates the file, with an optional password, and opens it with the same password. It then
    // adds table t with the row 1|one, so callers can check the count of 1 afterwards.
    QString makeDatabase(const QString& name, const QString& password = {})
    {
        const QString path = m_files.scratchPath(name);
        TMSCompactConnection::createDatabase(path, password);
        TMSCompactConnection connection;
        connection.setDatabase(path);
        connection.setPassword(password);
        connection.open();
        run(connection, QStringLiteral("CREATE TABLE t (id int, name nvarchar(20)); INSERT INTO t VALUES (1, 'one')"));
        return path;
    }

private Q_SLOTS:
    void opensAnExistingDatabaseAndReportsVersions()
    {
        TMSCompactConnection connection;
        connection.setDatabase(makeDatabase(QStringLiteral("plain.sdf")));
        // The reported version follows the chosen compact version even while the connection is
        // open: 3.5 here and 3.0 after the switch below.
        connection.setCompactVersion(CompactVersion::cv35);
        connection.open();
        QVERIFY(connection.isOpen());
        QCOMPARE(connection.serverVersion(), QStringLiteral("3.5 (SQLite 3.53.4)"));
        connection.setCompactVersion(CompactVersion::cv30);
        QVERIFY(connection.serverVersion().startsWith(QStringLiteral("3.0 (SQLite ")));
        QCOMPARE(scalar(connection, QStringLiteral("SELECT id FROM t")), 1);
        connection.close();
        QVERIFY(!connection.isOpen());
    }

    void badInputFailsWithEngineErrorAndLeavesFilesAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("messagePart");
        QTest::newRow("missing file") << "missing" << "cannot be found";
        QTest::newRow("folder") << "folder" << "is a folder";
        QTest::newRow("pipe") << "pipe" << "not a regular file";
        QTest::newRow("link to a pipe") << "link to a pipe" << "not a regular file";
        QTest::newRow("device") << "device" << "not a regular file";
        QTest::newRow("empty name") << "empty" << "No database file name";
        QTest::newRow("not a database") << "text" << "is not a database file";
        QTest::newRow("wrong password") << "wrong password" << "password is wrong";
        QTest::newRow("encrypted without password") << "no password" << "needs its password";
        QTest::newRow("password on plain file") << "needless password" << "is not encrypted";
    }

    void badInputFailsWithEngineErrorAndLeavesFilesAlone()
    {
        QFETCH(QString, kind);
        QFETCH(QString, messagePart);
        QString path;
        QString password;
        if (kind == QLatin1String("missing")) {
            path = m_files.scratchPath(QStringLiteral("nowhere.sdf"));
        } else if (kind == QLatin1String("folder")) {
            // The scratch path with an empty name; the row expects the message "is a folder".
            path = m_files.scratchPath(QString());
        } else if (kind == QLatin1String("pipe") || kind == QLatin1String("link to a pipe")) {
            // m_pipes goes up after its use here, so the first pipe is pipe-0 and its link is
            // link-1.
            path = makePipe(QStringLiteral("pipe-%1.sdf").arg(m_pipes++));
            if (kind == QLatin1String("link to a pipe")) {
                const QString link = m_files.scratchPath(QStringLiteral("link-%1.sdf").arg(m_pipes));
                QVERIFY(QFile::link(path, link));
                path = link;
            }
        } else if (kind == QLatin1String("device")) {
            path = QStringLiteral("/dev/null");
        } else if (kind == QLatin1String("text")) {
            path = m_files.scratchPath(QStringLiteral("notes.txt"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("This is a text file, not a database.\n");
        } else if (kind == QLatin1String("wrong password")) {
            path = makeDatabase(QStringLiteral("locked1.sdf"), QStringLiteral("secret"));
            password = QStringLiteral("guess");
        } else if (kind == QLatin1String("no password")) {
            path = makeDatabase(QStringLiteral("locked2.sdf"), QStringLiteral("secret"));
        } else if (kind == QLatin1String("needless password")) {
            path = makeDatabase(QStringLiteral("open.sdf"));
            password = QStringLiteral("secret");
        }
        // Taken before opening, so any change the failed open makes to the file would show up
        // below.
        const QByteArray hashBefore = fileHash(path);
        TMSCompactConnection connection;
        connection.setDatabase(path);
        connection.setPassword(password);
        try {
            connection.open();
            QFAIL("open succeeded");
        } catch (const EngineError& error) {
            QVERIFY2(error.message().contains(messagePart), qPrintable(error.message()));
            // The error carries one entry, and its message matches the top-level one.
            QCOMPARE(error.errors().size(), 1);
            QCOMPARE(error.errors().first().message, error.message());
            // Errors about non-regular files must name the path, which for a link is the link
            // itself.
            if (messagePart == QLatin1String("not a regular file"))
                QVERIFY2(error.message().contains(path), qPrintable(error.message()));
        }
        QVERIFY(!connection.isOpen());
        QCOMPARE(fileHash(path), hashBefore);
        // A failed open must not create the missing file.
        if (kind == QLatin1String("missing"))
            QVERIFY(!QFile::exists(path));
        if (kind.endsWith(QLatin1String("pipe")))
            QVERIFY(QFileInfo(path).exists() && !QFileInfo(path).isFile());
    }

    void encryptionRoundTrip()
    {
        const QString path = makeDatabase(QStringLiteral("secret.sdf"), QStringLiteral("pässword"));
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray content = raw.readAll();
        // With a password, neither the SQLite header text nor the column type text can be read in
        // the raw bytes.
        QVERIFY(!content.startsWith("SQLite format 3"));
        QVERIFY(!content.contains("nvarchar"));
        TMSCompactConnection connection;
        connection.setDatabase(path);
        connection.setPassword(QStringLiteral("pässword"));
        connection.open();
        // The same non-ASCII password reopens the file and reads the row.
        QCOMPARE(scalar(connection, QStringLiteral("SELECT count(*) FROM t WHERE name = 'one'")), 1);
    }

    void createRefusesAnExistingFileOrMissingFolder()
    {
        const QString path = makeDatabase(QStringLiteral("exists.sdf"));
        const QByteArray hashBefore = fileHash(path);
        // Creating over an existing database fails and leaves its bytes alone.
        QVERIFY_THROWS_EXCEPTION(EngineError, TMSCompactConnection::createDatabase(path, {}));
        QCOMPARE(fileHash(path), hashBefore);
        QVERIFY_THROWS_EXCEPTION(EngineError, TMSCompactConnection::createDatabase(
                                                  m_files.scratchPath(QStringLiteral("no/such/folder.sdf")), {}));
        const QString pipe = makePipe(QStringLiteral("pipe-%1.sdf").arg(m_pipes++));
        // Creating over a pipe fails and leaves it a pipe.
        QVERIFY_THROWS_EXCEPTION(EngineError, TMSCompactConnection::createDatabase(pipe, {}));
        QVERIFY(!QFileInfo(pipe).isFile() && QFileInfo(pipe).exists());
    }

    void databasePastItsMaximumSizeRollsBackTheStatement()
    {
        TMSCompactConnection connection;
        connection.setDatabase(makeDatabase(QStringLiteral("small.sdf")));
        // The limit is 1, which the message reports as 1 MB.
        connection.setMaxDatabaseSize(1);
        connection.open();
        try {
            // Ids 2 through 200000 are inserted in a single statement, well past the limit.
            run(connection, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                                            "INSERT INTO t SELECT i, 'x' FROM n"));
            QFAIL("the database grew past its maximum size");
        } catch (const EngineError& error) {
            // Only the low byte of the number is compared.
            QCOMPARE(error.number() & 0xFF, 13);
            QVERIFY2(error.message().contains(QStringLiteral("reached its maximum size of 1 MB")), qPrintable(error.message()));
            QVERIFY2(error.message().contains(QStringLiteral("\"Maximum database size\"")), qPrintable(error.message()));
            QVERIFY2(error.message().contains(QStringLiteral("database or disk is full")), qPrintable(error.message()));
        }
        // The statement is rolled back as a whole: not one of its rows stays, and t still counts
        // 1.
        QCOMPARE(scalar(connection, QStringLiteral("SELECT count(*) FROM t")), 1);
    }

    void readOnlyFileRefusesWrites()
    {
        const QString path = makeDatabase(QStringLiteral("readonly.sdf"));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        // An account that ignores file permissions can still write, so the test skips there.
        if (QFileInfo(path).isWritable())
            QSKIP("running with rights that ignore file permissions");
        const QByteArray hashBefore = fileHash(path);
        TMSCompactConnection connection;
        connection.setDatabase(path);
        connection.open();
        // Reads still work on the read-only file.
        QCOMPARE(scalar(connection, QStringLiteral("SELECT count(*) FROM t")), 1);
        try {
            run(connection, QStringLiteral("INSERT INTO t VALUES (2, 'two')"));
            QFAIL("write to a read-only file succeeded");
        } catch (const EngineError& error) {
            QCOMPARE(error.number() & 0xFF, 8);
            QCOMPARE(error.severity(), 14);
        }
        connection.close();
        // Compared after closing, so nothing the connection flushes on close escapes the check.
        QCOMPARE(fileHash(path), hashBefore);
    }

    // The path must still name the file that was opened, before a command and after each
    // statement; the old file would answer with its old rows, or take writes nobody sees.
    void aRemovedOrReplacedFileFailsTheNextCommand_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("removed") << false;
        QTest::newRow("replaced") << true;
    }

    void aRemovedOrReplacedFileFailsTheNextCommand()
    {
        QFETCH(bool, replaced);
        const QString path = makeDatabase(QStringLiteral("moved.sdf"));
        TMSCompactConnection connection;
        connection.setDatabase(path);
        connection.open();
        // A freshly opened file is not yet reported as replaced.
        QVERIFY(!connection.fileWasReplaced());
        QVERIFY(QFile::remove(path));
        // Another database is renamed onto the same path, so a new file sits behind the old name.
        if (replaced)
            QVERIFY(QFile::rename(makeDatabase(QStringLiteral("other.sdf")), path));
        // The check notices the change without running a command.
        QVERIFY(connection.fileWasReplaced());
        try {
            scalar(connection, QStringLiteral("SELECT count(*) FROM t"));
            QFAIL("a command ran on a file that is no longer there");
        } catch (const EngineError& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("The database file %1 has been removed or replaced since it was opened.").arg(path));
            // Removal and replacement fail with the same message and number 14.
            QCOMPARE(error.number(), 14);
        }
        if (!replaced)
            return;
        // Reopening takes up the new file, clears the flag, and reads its one row.
        connection.open();
        QVERIFY(!connection.fileWasReplaced());
        QCOMPARE(scalar(connection, QStringLiteral("SELECT count(*) FROM t")), 1);
    }

    // A function of the test removes the file while the INSERT runs.
    void aFileRemovedDuringAStatementFailsIt()
    {
        const QString path = makeDatabase(QStringLiteral("removed-while-writing.sdf"));
        TMSCompactConnection connection;
        connection.setDatabase(path);
        connection.open();
        QString removedPath = path;
        // The function receives the path through its user data. When called, it removes the file
        // and returns 2 as that row's id.
        sqlite3_create_function(connection.handle(), "remove_database_file", 0, SQLITE_UTF8, &removedPath,
                                [](sqlite3_context* context, int, sqlite3_value**) {
                                    QFile::remove(*static_cast<QString*>(sqlite3_user_data(context)));
                                    sqlite3_result_int(context, 2);
                                },
                                nullptr, nullptr);
        try {
            run(connection, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                                           "INSERT INTO t (id, name) "
                                           "SELECT CASE WHEN i = 2500 THEN remove_database_file() ELSE i END, 'x' FROM n;\n"
                                           "SELECT 1"));
            QFAIL("a write into a removed file reported success");
        } catch (const EngineError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("has been removed or replaced")), qPrintable(error.message()));
            // The error is pinned to the INSERT's line, 1.
            QCOMPARE(error.line(), 1);
        }
    }

    void readOnlyFileOrFolderIsReported_data()
    {
        QTest::addColumn<QString>("readOnly");
        QTest::newRow("writable") << QString();
        QTest::newRow("file") << QStringLiteral("file");
        QTest::newRow("folder") << QStringLiteral("folder");
    }

    void readOnlyFileOrFolderIsReported()
    {
        QFETCH(QString, readOnly);
        // Each row gets its own folder: rights-, rights-file and rights-folder.
        const QString folder = m_files.scratchPath(QStringLiteral("rights-") + readOnly);
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/db.sdf");
        TMSCompactConnection::createDatabase(path, {});
        const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadUser;
        if (readOnly == QLatin1String("file"))
            QVERIFY(QFile::setPermissions(path, readable));
        if (readOnly == QLatin1String("folder"))
            QVERIFY(QFile::setPermissions(folder, readable | QFile::ExeOwner | QFile::ExeUser));
        // Gives write rights back on scope exit, even if a check fails, so the scratch files can
        // be changed again later.
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(folder, readable | QFile::WriteOwner | QFile::ExeOwner);
            QFile::setPermissions(path, readable | QFile::WriteOwner);
        });
        const FilePermissionsObeyed asUser;
        TMSCompactConnection connection;
        connection.setDatabase(path);
        connection.open();
        // isReadOnly is true when either the file or its folder is read-only, and false for the
        // writable row.
        QCOMPARE(connection.isReadOnly(), !readOnly.isEmpty());
    }

    void readOnlyFolderAndFileAreOneCase_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("statement");
        // Three statements for each place make six rows: a plain INSERT, a table that needs
        // identity bookkeeping, and a constraint that needs a table rebuild.
        for (const bool folder : {false, true}) {
            const char* place = folder ? "folder" : "file";
            QTest::addRow("%s, INSERT", place) << folder << QStringLiteral("INSERT INTO t VALUES (2, 'two')");
            QTest::addRow("%s, identity bookkeeping", place) << folder << QStringLiteral("CREATE TABLE n (id int IDENTITY, b int)");
            QTest::addRow("%s, table rebuild", place) << folder << QStringLiteral("ALTER TABLE t ADD CONSTRAINT pk PRIMARY KEY (id)");
        }
    }

    void readOnlyFolderAndFileAreOneCase()
    {
        QFETCH(bool, folder);
        QFETCH(QString, statement);
        // A new folder for each row: readonly-0, readonly-1 and so on.
        const QString folderName = QStringLiteral("readonly-%1").arg(m_readOnlyFolders++);
        QVERIFY(QDir().mkpath(m_files.scratchPath(folderName)));
        const QString path = makeDatabase(folderName + QStringLiteral("/db.sdf"));
        const QString locked = folder ? m_files.scratchPath(folderName) : path;
        const QFile::Permissions before = QFile::permissions(locked);
        // The permissions in force before are restored on scope exit.
        const auto unlock = qScopeGuard([&] { QFile::setPermissions(locked, before); });
        // A locked folder keeps execute rights, so the database inside stays reachable while
        // nothing can be written there.
        QVERIFY(QFile::setPermissions(locked, folder ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner));
        const FilePermissionsObeyed asUser;
        if (QFileInfo(locked).isWritable())
            QSKIP("running with rights that ignore file permissions");
        expectReadOnlyCase(path, statement);
    }

    // The layer's own writes (the identity table, a table rebuild) fail as SQLite's do.
    void theLayersOwnWritesReportTheReadOnlyCase()
    {
        const QString path = makeDatabase(QStringLiteral("queryonly.sdf"));
        expectReadOnlyCase(path, QStringLiteral("PRAGMA query_only = ON;\nCREATE TABLE n (id int IDENTITY, b int)"));
        expectReadOnlyCase(path, QStringLiteral("PRAGMA query_only = ON;\nALTER TABLE t ADD CONSTRAINT pk PRIMARY KEY (id)"));
    }

    void lockEscalationIsKept()
    {
        TMSCompactConnection connection;
        // The value is stored and read back without opening a database.
        connection.setLockEscalation(250);
        QCOMPARE(connection.lockEscalation(), 250);
    }
};

TESSALY_TEST_MAIN(TestConnection)
#include "tst_connection.moc"
