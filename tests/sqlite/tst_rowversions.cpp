/*
 * Checks through the compact connection that a rowversion column gets an 8-byte value on each
 * insert and update, that a failing statement changes no version, and that the counter behind
 * these values adds no table to INFORMATION_SCHEMA.TABLES. initTestCase creates a scratch database
 * with the single table "versioned". The test slots then run in declaration order against that
 * same table, so aFailingStatementFillsNothing depends on rows 1 to 3 left by
 * insertsAndUpdatesGetGrowingVersions.
 */
#include "TestEnvironment.h"
#include "TestFixtures.h"

#include "engine/EngineError.h"

#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"

using namespace dal;

class TestRowVersions : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;
    TMSCompactConnection m_connection;

    void run(const QString& sql) { fixtures::execute(m_connection, sql); }

    // Row versions by key, as 8-byte values.
    QMap<int, QByteArray> versions()
    {
        TMSQuery query(m_connection);
        query.setSql(QStringLiteral("SELECT id, rv FROM versioned"));
        query.open();
        QMap<int, QByteArray> found;
        // Keying the map by id lets the tests compare the version of one row across two reads.
        for (; !query.eof(); query.next())
            found.insert(int(query.asInteger(0)), query.asBytes(1));
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString path = m_files.scratchPath(QStringLiteral("rowversions.sdf"));
        TMSCompactConnection::createDatabase(path, {});
        m_connection.setDatabase(path);
        m_connection.open();
        run(QStringLiteral("CREATE TABLE versioned (id int PRIMARY KEY, note nvarchar(10), rv rowversion)"));
    }

    void insertsAndUpdatesGetGrowingVersions()
    {
        run(QStringLiteral("INSERT versioned (id, note) VALUES (1, 'a');\nINSERT versioned (id, note) VALUES (2, 'b'), (3, 'c')"));
        const QMap<int, QByteArray> inserted = versions();
        QCOMPARE(inserted.size(), 3);
        for (const QByteArray& version : inserted)
            QCOMPARE(version.size(), 8);
        // QByteArray compares byte by byte, so "growing" here means a later version sorts after an
        // earlier one. Rows 2 and 3 come from one statement, so they only have to differ.
        QVERIFY(inserted[1] < inserted[2] && inserted[2] != inserted[3]);
        // The update must beat the largest of the three inserted versions, not only row 2's own
        // version.
        const QByteArray newest = std::max({inserted[1], inserted[2], inserted[3]});

        run(QStringLiteral("UPDATE versioned SET note = 'changed' WHERE id = 2"));
        const QMap<int, QByteArray> updated = versions();
        QVERIFY(updated[2] > newest);
        QCOMPARE(updated[1], inserted[1]);
        QCOMPARE(updated[3], inserted[3]);
    }

    void aFailingStatementFillsNothing()
    {
        const QMap<int, QByteArray> before = versions();
        TMSQuery query(m_connection);
        // Moving id 3 onto the existing key 1 breaks the primary key, so the engine throws.
        // Comparing the whole map afterwards shows that no row got a new version.
        query.setSql(QStringLiteral("UPDATE versioned SET id = 1 WHERE id = 3"));
        QVERIFY_THROWS_EXCEPTION(EngineError, query.execute());
        QCOMPARE(versions(), before);
    }

    void theCounterStaysOutOfTheCatalogue()
    {
        TMSQuery query(m_connection);
        query.setSql(QStringLiteral("SELECT count(*) FROM INFORMATION_SCHEMA.TABLES"));
        query.open();
        // Only "versioned" was created, so a count of 1 shows the counter keeps no table of its
        // own in the catalogue.
        QCOMPARE(query.asInteger(0), 1);
    }
};

TESSALY_TEST_MAIN(TestRowVersions)
#include "tst_rowversions.moc"
