/*
 * Fills a scratch history store with four runs across two database paths, then opens
 * TfrmQueryHistory on it and drives its child widgets, found by object name. The tests check the
 * database filter, the newest-first order, the column texts, typing in the search box, choosing
 * with Enter or Shift+Enter, and a damaged history file. The helpers build history entries and
 * read column 5 of each listed row.
 */
#include "TestEnvironment.h"

#include "history/THistoryStore.h"
#include "sqlwindow/TfrmQueryHistory.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

// Builds one run with a fixed duration. A failed run has no row counts and carries an error line,
// while any other run has counts 4 and 1.
THistoryEntry run(const QString& text, const QString& database, bool failed = false)
{
    THistoryEntry entry;
    entry.text = text;
    entry.databaseFile = database;
    entry.startedAt = QDateTime::currentDateTime();
    entry.durationMs = 1500;
    entry.resultRows = failed ? QList<qint64>{} : QList<qint64>{4, 1};
    entry.failed = failed;
    entry.errorLine = failed ? QStringLiteral("SQL error 1: no such table: Nowhere") : QString();
    return entry;
}

// Looks the widget up by object name. findChild returns null when no child has that name.
template <typename Control>
Control* control(QDialog& dialog, const char* name)
{
    return dialog.findChild<Control*>(QLatin1String(name));
}

// Column 5 holds the text of each run. For a text of several lines it shows the first line, as
// listsTheRunsOfTheWindowsDatabaseNewestFirst expects.
QStringList listedTexts(QDialog& dialog)
{
    QStringList texts;
    auto* list = control<QTreeWidget>(dialog, "grdHistory");
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        texts << list->topLevelItem(row)->text(5);
    return texts;
}

} // namespace

// The "Query history" window: the runs of one database or of all, filtered as the user types,
// chosen with Enter (take) or Shift+Enter (take and run).
class TestQueryHistory : public QObject
{
    Q_OBJECT

    TestEnvironment m_files;
    QString m_history;
    const QString m_shop = QStringLiteral("/data/shop.sdf");
    const QString m_crm = QStringLiteral("/data/crm.sdf");

private Q_SLOTS:
    void initTestCase()
    {
        m_history = m_files.scratchPath(QStringLiteral("history.db"));
        // Three of the four runs belong to m_shop. They are added in the order shown, which makes
        // the UPDATE the newest.
        THistoryStore(m_history).add({run(QStringLiteral("SELECT * FROM Orders"), m_shop),
                                      run(QStringLiteral("SELECT * FROM Customers"), m_crm),
                                      run(QStringLiteral("SELECT * FROM Nowhere"), m_shop, true),
                                      run(QStringLiteral("UPDATE Orders\nSET Paid = 1"), m_shop)});
    }

    void listsTheRunsOfTheWindowsDatabaseNewestFirst()
    {
        TfrmQueryHistory dialog(m_history, m_shop);
        QCOMPARE(control<QComboBox>(dialog, "cbHistoryDatabase")->currentText(), m_shop);
        // Only the m_shop runs appear, newest first. The two-line UPDATE is listed by its first
        // line.
        QCOMPARE(listedTexts(dialog),
                 (QStringList{"UPDATE Orders", "SELECT * FROM Nowhere", "SELECT * FROM Orders"}));
        auto* list = control<QTreeWidget>(dialog, "grdHistory");
        // Column 3 holds the error of the failed run, and column 2 holds the row counts joined as
        // "4, 1".
        QCOMPARE(list->topLevelItem(1)->text(3), QStringLiteral("SQL error 1: no such table: Nowhere"));
        QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("4, 1"));
        // The text box shows the whole text of the first listed run, line breaks included.
        QCOMPARE(control<QPlainTextEdit>(dialog, "mmHistoryText")->toPlainText(), QStringLiteral("UPDATE Orders\nSET Paid = 1"));

        auto* databases = control<QComboBox>(dialog, "cbHistoryDatabase");
        // Switching the combo box to all databases adds the one m_crm run.
        databases->setCurrentIndex(databases->findText(QStringLiteral("All databases")));
        QCOMPARE(listedTexts(dialog).size(), 4);
    }

    // The start, duration and rows columns are as wide as their values.
    void theShortColumnsShowTheirValuesWhole()
    {
        TfrmQueryHistory dialog(m_history, m_shop);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* list = control<QTreeWidget>(dialog, "grdHistory");
        for (int column = 0; column < 3; ++column) {
            for (int row = 0; row < list->topLevelItemCount(); ++row) {
                const QString text = list->topLevelItem(row)->text(column);
                // Each of columns 0 to 2 must be wider than the widest text in it, measured with
                // the list's font.
                QVERIFY2(list->columnWidth(column) > list->fontMetrics().horizontalAdvance(text), qPrintable(text));
            }
        }
    }

    void typingFiltersTheList()
    {
        // No database path is given, so the list starts with the runs of all databases.
        TfrmQueryHistory dialog(m_history, QString());
        auto* search = control<QLineEdit>(dialog, "edtHistorySearch");
        QTest::keyClicks(search, QStringLiteral("ord"));
        QCOMPARE(listedTexts(dialog), (QStringList{"UPDATE Orders", "SELECT * FROM Orders"}));
        // keyClicks appends, so the search becomes "orders paid". Only the UPDATE has both words,
        // the second one in its second line, and "paid" matches "Paid" regardless of case.
        QTest::keyClicks(search, QStringLiteral("ers paid"));
        QCOMPARE(listedTexts(dialog), QStringList{"UPDATE Orders"});
        // "orders paidx" matches no run, so the list becomes empty.
        QTest::keyClicks(search, QStringLiteral("x"));
        QVERIFY(listedTexts(dialog).isEmpty());
    }

    void choose_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("run");
        QTest::newRow("Enter takes the text") << Qt::KeyboardModifiers(Qt::NoModifier) << false;
        QTest::newRow("Shift+Enter runs it") << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
    }

    // The arrow keys in the search box move through the list.
    void choose()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, run);
        TfrmQueryHistory dialog(m_history, m_shop);
        dialog.show();
        auto* search = control<QLineEdit>(dialog, "edtHistorySearch");
        search->setFocus();
        // Two Down presses in the search box end on the third listed run, SELECT * FROM Orders.
        QTest::keyClick(search, Qt::Key_Down);
        QTest::keyClick(search, Qt::Key_Down);
        QTest::keyClick(search, Qt::Key_Return, modifiers);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.chosenText(), QStringLiteral("SELECT * FROM Orders"));
        QCOMPARE(dialog.runChosen(), run);
    }

    void anUnreadableHistoryShowsWhy()
    {
        const QString damaged = m_files.scratchPath(QStringLiteral("damaged.db"));
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4096 bytes of 'Z' are no database file, so opening the store fails.
        file.write(QByteArray(4096, 'Z'));
        file.close();
        TfrmQueryHistory dialog(damaged, m_shop);
        QVERIFY(listedTexts(dialog).isEmpty());
        QVERIFY(control<QLabel>(dialog, "lblHistoryStatus")->text().startsWith(QStringLiteral("The query history cannot be read")));
        // With nothing listed, Enter chooses no text.
        QTest::keyClick(control<QLineEdit>(dialog, "edtHistorySearch"), Qt::Key_Return);
        QVERIFY(dialog.chosenText().isEmpty());
    }
};

TESSALY_TEST_MAIN(TestQueryHistory)
#include "tst_queryhistory.moc"
