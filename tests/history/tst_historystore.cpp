/*
 * Tests the query history store through files in scratch folders. Runs added in one call are read
 * back newest first with their outcome, and typed search text becomes a quoted prefix match
 * expression. Search is checked with word and database filters, over 100,000 runs, and with a
 * result limit. Trimming to a size cap must drop the oldest runs, a file that is not a database
 * must be renamed aside with a trace line, and two writer processes sharing one file must lose
 * nothing. Each test takes a fresh numbered folder from newFolder, so no file carries over between
 * tests.
 */
#include "CreationMode.h"
#include "TestEnvironment.h"

#include "core/Trace.h"
#include "engine/EngineError.h"
#include "history/HistorySearchText.h"
#include "history/THistoryStore.h"
#include "history/THistoryWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <vector>

namespace {

// Every entry gets the same start time, duration (1250 ms) and row counts {3, 0, 12}. Because the
// start times are equal, the newest-first order the tests expect follows the order in which the
// entries were added.
THistoryEntry run(const QString& text, const QString& database = QStringLiteral("/data/shop.sdf"))
{
    THistoryEntry entry;
    entry.text = text;
    entry.databaseFile = database;
    entry.startedAt = QDateTime(QDate(2026, 12, 13), QTime(10, 30, 15, 250));
    entry.durationMs = 1250;
    entry.resultRows = {3, 0, 12};
    return entry;
}

// Reduces found entries to their texts, so that one comparison checks both which runs came back
// and their order.
QStringList textsOf(const std::vector<THistoryEntry>& entries)
{
    QStringList texts;
    for (const THistoryEntry& entry : entries)
        texts << entry.text;
    return texts;
}

// Lists only files, sorted by name. A renamed "history.db.damaged-…" file therefore sorts right
// after "history.db", which the damaged-file test relies on.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

// The query history database: what a run leaves, the full-text search over 100,000 runs,
// the size cap, a damaged file and two programs writing at once.
class TestHistoryStore : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;
    // Numbers the scratch folders history-1, history-2 and so on; it is incremented before use.
    int m_folders = 0;

    QString newFolder()
    {
        const QString folder = m_files.scratchPath(QStringLiteral("history-%1").arg(++m_folders));
        QDir().mkpath(folder);
        return folder;
    }

private Q_SLOTS:
    void keepsEachRunWithItsOutcome()
    {
        const QString file = newFolder() + QStringLiteral("/history.db");
        THistoryEntry failed = run(QStringLiteral("SELECT * FROM Missing"));
        failed.failed = true;
        failed.errorLine = QStringLiteral("SQL error 1: no such table: Missing");
        failed.resultRows.clear();
        {
            THistoryStore store(file);
            // The failed run is added after the succeeded one, so an empty search returns it
            // first. Its result rows are cleared, so an empty row list must also survive the
            // store.
            store.add({run(QStringLiteral("SELECT Name FROM Parts\r\nWHERE Id = 2")), failed});
        }
        THistoryStore reopened(file);
        // An empty search text and no database filter return every run, with at most 10 entries.
        const std::vector<THistoryEntry> entries = reopened.find(QString(), std::nullopt, 10);
        QCOMPARE(entries.size(), std::size_t(2));
        const THistoryEntry& newest = entries.at(0);
        QVERIFY(newest.failed);
        QCOMPARE(newest.errorLine, failed.errorLine);
        QVERIFY(newest.resultRows.isEmpty());
        const THistoryEntry& succeeded = entries.at(1);
        // The CRLF inside the query text must come back unchanged.
        QCOMPARE(succeeded.text, QStringLiteral("SELECT Name FROM Parts\r\nWHERE Id = 2"));
        QCOMPARE(succeeded.databaseFile, QStringLiteral("/data/shop.sdf"));
        QCOMPARE(succeeded.startedAt, run(QString()).startedAt);
        QCOMPARE(succeeded.durationMs, qint64(1250));
        QCOMPARE(succeeded.resultRows, (QList<qint64>{3, 0, 12}));
        QVERIFY(!succeeded.failed);
        QVERIFY(succeeded.errorLine.isEmpty());
    }

    // The history and its journals are the user's alone.
    void aNewFileIsTheUsersAlone()
    {
        const CreationMode usualMode;
        const QString file = newFolder() + QStringLiteral("/history.db");
        THistoryStore store(file);
        store.add({run(QStringLiteral("SELECT 1"))});
        // The database file and the -wal and -shm files beside it must all exist after one add,
        // and each must be user-only.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QVERIFY2(CreationMode::isUserOnly(file + suffix), qPrintable(file + suffix));
    }

    void matchExpression_data()
    {
        // Each word is wrapped in double quotes, and a quote inside a word is doubled. Words are
        // joined by one space, and only the last word gets a trailing * so that it matches as a
        // prefix while typing. In these rows the tokens "*", "-" and "(" disappear, so input made
        // only of them gives an empty expression.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expression");
        QTest::newRow("one word") << "cust" << "\"cust\"*";
        QTest::newRow("words") << "select  cust" << "\"select\" \"cust\"*";
        QTest::newRow("quote inside") << "a\"b" << "\"a\"\"b\"*";
        QTest::newRow("query syntax") << "NEAR ( x" << "\"NEAR\" \"x\"*";
        QTest::newRow("no word") << " * - ( " << "";
        QTest::newRow("nothing") << "" << "";
    }

    void matchExpression()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expression);
        QCOMPARE(HistorySearchText::matchExpression(typed), expression);
    }

    void search_data()
    {
        // The four texts are added in the order all[0] to all[3]. The first two use the default
        // database /data/shop.sdf and the last two /data/crm.sdf.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QStringList>("found");
        const QStringList all{"DELETE FROM Orders", "SELECT * FROM \"Order Details\"", "select name from customers",
                              "SELECT Id FROM Customers WHERE Name = 'x'"};
        QTest::newRow("empty: all, newest first") << "" << "" << QStringList{all[3], all[2], all[1], all[0]};
        QTest::newRow("word, any case") << "CUSTOMERS" << "" << QStringList{all[3], all[2]};
        QTest::newRow("prefix while typing") << "custo" << "" << QStringList{all[3], all[2]};
        QTest::newRow("every word") << "customers name = x" << "" << QStringList{all[3]};
        QTest::newRow("quoted name") << "\"order details\"" << "" << QStringList{all[1]};
        // OR is quoted as an ordinary word, so all three words must appear in one text. No text
        // has them all, so nothing is found.
        QTest::newRow("syntax is text") << "orders OR customers" << "" << QStringList{};
        // No word is left for the match expression, yet "*" still finds the one text that contains
        // a literal "*".
        QTest::newRow("no word: plain text") << "*" << "" << QStringList{all[1]};
        QTest::newRow("one database") << "" << "/data/crm.sdf" << QStringList{all[3], all[2]};
        // Both filters apply: all[0] is in shop.sdf but has no "select", and all[2] has the word
        // but is in crm.sdf.
        QTest::newRow("word and database") << "select" << "/data/shop.sdf" << QStringList{all[1]};
    }

    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QString, database);
        QFETCH(QStringList, found);
        THistoryStore store(newFolder() + QStringLiteral("/history.db"));
        store.add({run(QStringLiteral("DELETE FROM Orders")), run(QStringLiteral("SELECT * FROM \"Order Details\"")),
                   run(QStringLiteral("select name from customers"), QStringLiteral("/data/crm.sdf")),
                   run(QStringLiteral("SELECT Id FROM Customers WHERE Name = 'x'"), QStringLiteral("/data/crm.sdf"))});
        // An empty database column means no database filter at all.
        const std::optional<QString> only = database.isEmpty() ? std::nullopt : std::optional(database);
        QCOMPARE(textsOf(store.find(typed, only, 100)), found);
    }

    void findsARunByAWordAmongAHundredThousand()
    {
        THistoryStore store(newFolder() + QStringLiteral("/history.db"));
        std::vector<THistoryEntry> entries;
        entries.reserve(100000);
        for (int index = 0; index < 100000; ++index) {
            // Exactly one index gets the only text containing "Zanzibar". Every other run mentions
            // Orders.
            entries.push_back(run(index == 31337 ? QStringLiteral("UPDATE Stock SET Quantity = 0 WHERE Warehouse = 'Zanzibar'")
                                                 : QStringLiteral("SELECT * FROM Orders WHERE Id = %1").arg(index)));
        }
        store.add(entries);
        QCOMPARE(store.runCount(), qint64(100000));
        // The prefix "zanzib" must match the word "Zanzibar" regardless of case.
        const std::vector<THistoryEntry> found = store.find(QStringLiteral("zanzib"), std::nullopt, 1000);
        QCOMPARE(found.size(), std::size_t(1));
        QVERIFY(found.front().text.endsWith(QStringLiteral("'Zanzibar'")));
        // About 99,999 runs match "orders", but the limit of 1000 caps the result at exactly 1000.
        QCOMPARE(store.find(QStringLiteral("orders"), std::nullopt, 1000).size(), std::size_t(1000));
    }

    // The newest runs stay; the file in use shrinks below the cap.
    void theOldestRunsGoFirstBeyondTheCap()
    {
        THistoryStore store(newFolder() + QStringLiteral("/history.db"));
        const qint64 cap = 512 * 1024;
        const QString filler(2000, QLatin1Char('x'));
        for (int batch = 0; batch < 20; ++batch) {
            std::vector<THistoryEntry> entries;
            for (int index = 0; index < 50; ++index)
                entries.push_back(run(QStringLiteral("SELECT %1 AS run%2 -- %3").arg(batch * 50 + index).arg(batch * 50 + index).arg(filler)));
            store.add(entries);
            store.trimTo(cap);
        }
        QVERIFY2(store.usedBytes() <= cap, qPrintable(QString::number(store.usedBytes())));
        const std::vector<THistoryEntry> newest = store.find(QString(), std::nullopt, 1);
        // The last run added is 19 × 50 + 49 = 999, and it must survive trimming.
        QVERIFY(newest.front().text.startsWith(QStringLiteral("SELECT 999 AS")));
        // "run0" as a prefix matches only run 0, since no other index starts with 0. An empty
        // result means the oldest run was dropped.
        QVERIFY(store.find(QStringLiteral("run0"), std::nullopt, 10).empty());
        QVERIFY(store.runCount() < 1000);
    }

    void aDamagedFileIsSetAsideAndANewOneStarted()
    {
        const QString folder = newFolder();
        const QString file = folder + QStringLiteral("/history.db");
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // 8192 bytes of 'Z' are not a database the store can open.
        damaged.write(QByteArray(8192, 'Z'));
        damaged.close();
        // With Damage::Raise, opening throws instead of setting the file aside, and the file is
        // left for the writer below.
        QVERIFY_THROWS_EXCEPTION(dal::EngineError, THistoryStore(file, THistoryStore::Damage::Raise));

        setTraceEnabled(true);
        // The trace file is removed first so that exactly the lines written by this open are
        // counted.
        QFile::remove(traceFilePath());
        {
            THistoryWriter writer(file, 1024 * 1024);
            writer.record(run(QStringLiteral("SELECT 1")));
            writer.flush();
        }
        setTraceEnabled(false);
        const QStringList files = filesIn(folder);
        // Index 0 is "history.db" itself and index 1 is the set-aside copy, because filesIn sorts
        // by name.
        QVERIFY2(files.size() >= 2 && files.at(1).startsWith(QStringLiteral("history.db.damaged-")), qPrintable(files.join(u',')));
        QFile aside(QDir(folder).filePath(files.at(1)));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        // The set-aside file keeps the damaged bytes unchanged, while the new file at the old path
        // holds only the one recorded run.
        QCOMPARE(aside.readAll(), QByteArray(8192, 'Z'));
        QCOMPARE(THistoryStore(file).runCount(), qint64(1));
        QFile trace(traceFilePath());
        QVERIFY(trace.open(QIODevice::ReadOnly));
        // The trace is read as UTF-16 code units (the byte size halved), with lines ending in
        // CRLF. Exactly one line, mentioning "set aside", must have been written.
        const QString lines = QString::fromUtf16(reinterpret_cast<const char16_t*>(trace.readAll().constData()),
                                                 trace.size() / 2);
        QCOMPARE(lines.count(QStringLiteral("\r\n")), 1);
        QVERIFY(lines.contains(QStringLiteral("set aside")));
    }

    // Each program waits for the other's transactions (WAL, busy timeout): nothing is lost.
    void twoProgramsWriteAtOnce()
    {
        const QString file = newFolder() + QStringLiteral("/history.db");
        const QString program = QStringLiteral(TESSALY_BUILD_DIR "/tests/history_writer");
        QProcess first;
        QProcess second;
        // The writer program takes a file, a run count and a tag. Its runs record the database
        // "<tag>.sdf" and have texts ending in "run_<tag>", which the two searches below count.
        first.start(program, {file, QStringLiteral("300"), QStringLiteral("first")});
        second.start(program, {file, QStringLiteral("300"), QStringLiteral("second")});
        // Each process gets up to 120 seconds; both must exit with code 0.
        QVERIFY(first.waitForFinished(120000));
        QVERIFY(second.waitForFinished(120000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);
        THistoryStore store(file);
        QCOMPARE(store.runCount(), qint64(600));
        // The database filter and the word search each select exactly one writer's 300 runs out of
        // 600.
        QCOMPARE(store.find(QString(), QStringLiteral("first.sdf"), 1000).size(), std::size_t(300));
        QCOMPARE(store.find(QStringLiteral("run_second"), std::nullopt, 1000).size(), std::size_t(300));
    }
};

TESSALY_TEST_MAIN(TestHistoryStore)
#include "tst_historystore.moc"
