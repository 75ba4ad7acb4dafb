/*
 * Tests TdmCommon::TestConnection against two database files made once in a scratch folder: a
 * plain one and one encrypted with a password. Each call takes a TSQLConnectionProperties by
 * reference. Success fills its ServerVersion; failure leaves that empty and fills the error list
 * of TdmCommon. One TdmCommon serves every test, so after each call its test connection must be
 * closed again whatever came before.
 */
#include "TestEnvironment.h"

#include "core/TdmCommon.h"
#include "sqlite/TMSCompactConnection.h"

#include <QDir>
#include <QFile>

namespace {

// Builds properties for one file; an empty password means none, and the version defaults to cv35.
TSQLConnectionProperties record(const QString& file, const QString& password = {},
                                TCompactVersion version = TCompactVersion::cv35)
{
    TSQLConnectionProperties properties;
    properties.DatabaseFile = file;
    properties.Password = password;
    properties.CompactVersion = version;
    return properties;
}

} // namespace

class TestTestConnection : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;
    QString m_folder;
    QString m_plain;
    QString m_encrypted;
    // Made once in initTestCase and reused by every test, so whatever one call leaves behind is
    // seen by the next.
    std::unique_ptr<TdmCommon> m_common;

    // The connection used by TestConnection must be closed after each attempt, whether it
    // succeeded or failed.
    void verifyClosed() { QVERIFY(!m_common->testConnection().isOpen()); }

private Q_SLOTS:
    void initTestCase()
    {
        m_folder = m_files.scratchPath(QStringLiteral("databases"));
        QVERIFY(QDir().mkpath(m_folder));
        m_plain = QDir(m_folder).filePath(QStringLiteral("plain.sdf"));
        m_encrypted = QDir(m_folder).filePath(QStringLiteral("secret.sdf"));
        // Both files are created before any test runs; the second is encrypted with s3cret, which
        // the rows below use as its correct password.
        dal::TMSCompactConnection::createDatabase(m_plain, QString());
        dal::TMSCompactConnection::createDatabase(m_encrypted, QStringLiteral("s3cret"));
        m_common = std::make_unique<TdmCommon>(m_files.configHome());
    }

    // The reported version starts with the requested engine version, 3.5 or 3.0, followed by the
    // SQLite version in parentheses.
    void successFillsTheServerVersion_data()
    {
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<TCompactVersion>("version");
        QTest::addColumn<QString>("versionPrefix");
        QTest::newRow("plain, 3.5") << false << TCompactVersion::cv35 << "3.5 (SQLite ";
        QTest::newRow("plain, 3.0") << false << TCompactVersion::cv30 << "3.0 (SQLite ";
        QTest::newRow("encrypted with its password") << true << TCompactVersion::cv35 << "3.5 (SQLite ";
    }

    void successFillsTheServerVersion()
    {
        QFETCH(bool, encrypted);
        QFETCH(TCompactVersion, version);
        QFETCH(QString, versionPrefix);
        TSQLConnectionProperties properties = encrypted ? record(m_encrypted, QStringLiteral("s3cret"), version)
                                                        : record(m_plain, QString(), version);
        QVERIFY(m_common->TestConnection(properties));
        QVERIFY2(properties.ServerVersion.startsWith(versionPrefix), qPrintable(properties.ServerVersion));
        verifyClosed();
    }

    // The file column names a file in the scratch folder; "." is the folder itself.
    void failureFillsTheErrorList_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("password");
        QTest::newRow("missing file") << "missing.sdf" << QString();
        QTest::newRow("empty name") << QString() << QString();
        QTest::newRow("folder") << "." << QString();
        QTest::newRow("wrong password") << "secret.sdf" << "wrong";
        QTest::newRow("encrypted without password") << "secret.sdf" << QString();
        QTest::newRow("password for a plain file") << "plain.sdf" << "s3cret";
        QTest::newRow("not a database") << "notes.txt" << QString();
    }

    void failureFillsTheErrorList()
    {
        QFETCH(QString, file);
        QFETCH(QString, password);
        // notes.txt is rewritten for every row as 4096 bytes of x, so it exists and has content
        // but is not a database.
        QFile notes(QDir(m_folder).filePath(QStringLiteral("notes.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write(QByteArray(4096, 'x'));
        notes.close();

        // An empty name is passed on as empty, not joined to the folder, and cleanPath turns .
        // into the folder itself.
        TSQLConnectionProperties properties =
            record(file.isEmpty() ? QString() : QDir::cleanPath(QDir(m_folder).filePath(file)), password);
        QVERIFY(!m_common->TestConnection(properties));
        QVERIFY(properties.ServerVersion.isEmpty());
        QVERIFY(!m_common->errorList().isEmpty());
        QVERIFY2(m_common->errorList().first().startsWith(QStringLiteral("SQL error ")),
                 qPrintable(m_common->ErrorListText()));
        // The first error entry must begin with SQL error, and the joined text must end with a
        // newline.
        QVERIFY(m_common->ErrorListText().endsWith(QLatin1Char('\n')));
        verifyClosed();
    }

    void missingFileIsNamedAndNotCreated()
    {
        // The failure text must name the full path, and testing a missing file must not leave a
        // new database behind.
        const QString missing = QDir(m_folder).filePath(QStringLiteral("nowhere.sdf"));
        TSQLConnectionProperties properties = record(missing);
        QVERIFY(!m_common->TestConnection(properties));
        QVERIFY2(m_common->ErrorListText().contains(missing), qPrintable(m_common->ErrorListText()));
        QVERIFY(!QFile::exists(missing));
    }

    void successAfterFailureClosesTheEarlierConnection()
    {
        // A failed attempt between two good ones must not leave a connection open or block the
        // next success.
        TSQLConnectionProperties good = record(m_plain);
        QVERIFY(m_common->TestConnection(good));
        TSQLConnectionProperties bad = record(QDir(m_folder).filePath(QStringLiteral("missing.sdf")));
        QVERIFY(!m_common->TestConnection(bad));
        QVERIFY(m_common->TestConnection(good));
        verifyClosed();
    }
};

TESSALY_TEST_MAIN(TestTestConnection)
#include "tst_testconnection.moc"
