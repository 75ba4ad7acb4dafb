/*
 * Tests the object browser frame against a real compact database built fresh for each test.
 * openBrowser runs a schema script through a new connection, then shows a browser whose table list
 * is already loaded. The result-set panels fill only through PageActivated, the focus timer after
 * a list move, or DisplayObjectProperties. The tests tell "loaded" from "selected" by comparing
 * displayedTable with selectedTable. cleanup destroys the browser, the query and the connection in
 * reverse order of creation, so nothing outlives an object it was handed.
 */
#include "GridProbes.h"
#include "TestEnvironment.h"
#include "TestFixtures.h"

#include "controls/TCollapsiblePanel.h"
#include "objectbrowser/TfmeObjectBrowerResultSets.h"
#include "objectbrowser/TfmeObjectBrowser.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

using dal::TMSCompactConnection;
using dal::TMSQuery;
using fixtures::columnTexts;

class TestObjectBrowser : public QObject
{
    Q_OBJECT

private:
    // Supplies the scratch paths where the database files are created.
    TestEnvironment m_files;
    // Counts databases across the whole run, so each openBrowser call gets a new file name and
    // never reopens a file left by an earlier test.
    int m_databases = 0;
    std::unique_ptr<TMSCompactConnection> m_connection;
    std::unique_ptr<TMSQuery> m_query;
    std::unique_ptr<TfmeObjectBrowser> m_browser;

    // A fresh database made by the script, and a browser on it whose list is loaded.
    void openBrowser(const QString& script)
    {
        // The pre-increment makes the first call use browse1.sdf, the second browse2.sdf, and so
        // on.
        const QString path = m_files.scratchPath(QStringLiteral("browse%1.sdf").arg(++m_databases));
        TMSCompactConnection::createDatabase(path, {});
        m_connection = std::make_unique<TMSCompactConnection>();
        m_connection->setDatabase(path);
        m_connection->open();
        // An empty script leaves the database without tables; the first test relies on this.
        if (!script.isEmpty())
            execute(script);
        // The query is built on the connection only after the script has run.
        m_query = std::make_unique<TMSQuery>(*m_connection);
        m_browser = std::make_unique<TfmeObjectBrowser>();
        m_browser->resize(900, 600);
        m_browser->SetQuery(*m_query);
        m_browser->SetDatabase(path);
        m_browser->show();
        // Waiting for the window to be exposed lets the later focus, key and clipboard steps act
        // on a window that is actually shown.
        QVERIFY(QTest::qWaitForWindowExposed(m_browser.get()));
    }

    void execute(const QString& sql) { fixtures::execute(*m_connection, sql); }

    QTableView& list() { return *m_browser->objectList(); }
    QTableView& panelGrid(int panel) { return *m_browser->resultSets()->grid(panel); }
    QString panelCaption(int panel) { return m_browser->resultSets()->panel(panel)->caption(); }
    QString propertiesCaption()
    {
        // Tab 0 of pgcMain is the properties page, and its caption carries the name of the
        // displayed table.
        auto* pages = m_browser->findChild<QTabWidget*>(QStringLiteral("pgcMain"));
        return pages->tabText(0);
    }
    // lblCount shows the number of listed tables as text.
    QString count() { return m_browser->findChild<QLabel*>(QStringLiteral("lblCount"))->text(); }

    // Orders gets three columns, one identity column and three indexes (PK_Orders, IX_AB and
    // UX_B), while Plain has no identity and no index; the captions checked below come from these
    // numbers.
    static constexpr auto orders = "CREATE TABLE Orders (Id int IDENTITY(1, 1) NOT NULL, A nvarchar(10), B int,"
                                   " CONSTRAINT PK_Orders PRIMARY KEY (Id));"
                                   "CREATE INDEX IX_AB ON Orders (A, B DESC);"
                                   "CREATE UNIQUE INDEX UX_B ON Orders (B);"
                                   "CREATE TABLE Plain (Name nvarchar(5));";

private Q_SLOTS:
    void cleanup()
    {
        m_browser.reset();
        m_query.reset();
        m_connection.reset();
    }

    void aDatabaseWithoutTablesListsNothing()
    {
        // No script is run, so the database has no user tables.
        openBrowser(QString());
        QCOMPARE(list().model()->rowCount(), 0);
        QCOMPARE(count(), QStringLiteral("0"));
        // Activating the page with nothing listed leaves the caption without a table suffix.
        m_browser->PageActivated();
        QCOMPARE(propertiesCaption(), QStringLiteral("Properties"));
        for (int panel = 0; panel < TfmeObjectBrowerResultSets::panelCount; ++panel)
            QCOMPARE(panelGrid(panel).model()->rowCount(), 0);
    }

    void theListShowsUserTablesAndLoadsTheFirstWhenThePageOpens()
    {
        openBrowser(QString::fromLatin1(orders));
        // The tester checks the list model's consistency for as long as this test runs.
        QAbstractItemModelTester tester(list().model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Tables are listed by name; the refresh test below shows Added sorted ahead of Orders.
        QCOMPARE(columnTexts(list(), 0), (QStringList{"Orders", "Plain"}));
        QCOMPARE(count(), QStringLiteral("2"));
        // The first row is selected at once, but nothing is displayed until the page is activated.
        QCOMPARE(m_browser->selectedTable(), QStringLiteral("Orders"));
        QVERIFY(m_browser->displayedTable().isEmpty());

        m_browser->PageActivated();
        QCOMPARE(propertiesCaption(), QStringLiteral("Properties - Orders"));
        QCOMPARE(panelCaption(0), QStringLiteral("Columns: 3"));
        QCOMPARE(panelCaption(1), QStringLiteral("Identity columns: 1"));
        QCOMPARE(panelCaption(2), QStringLiteral("Indexes: 3"));
        const QStringList names = columnTexts(panelGrid(2), 0);
        const QStringList descriptions = columnTexts(panelGrid(2), 1);
        const QStringList keys = columnTexts(panelGrid(2), 2);
        // Rows are found by index name, so the checks do not depend on the order of rows in the
        // index grid.
        const qsizetype ab = names.indexOf(QStringLiteral("IX_AB"));
        const qsizetype unique = names.indexOf(QStringLiteral("UX_B"));
        // The key text lists the columns in index order, and (-) marks B as descending.
        QCOMPARE(keys.value(ab), QStringLiteral("A, B(-)"));
        QCOMPARE(descriptions.value(ab), QStringLiteral("non-unique"));
        QCOMPARE(descriptions.value(unique), QStringLiteral("unique"));
        QVERIFY(descriptions.contains(QStringLiteral("unique, primary key")));
        // Only the first three panels apply to a table; every later panel must be hidden.
        for (int panel = 3; panel < TfmeObjectBrowerResultSets::panelCount; ++panel)
            QVERIFY(m_browser->resultSets()->panel(panel)->isHidden());
    }

    void aTableWithoutIdentityShowsTheEmptyPanelWithItsColumns()
    {
        openBrowser(QString::fromLatin1(orders));
        list().setFocus();
        // With the list focused, changing the current row starts the delayed load, and QTRY waits
        // for it.
        list().setCurrentIndex(list().model()->index(1, 0));
        QTRY_COMPARE(m_browser->displayedTable(), QStringLiteral("Plain"));
        QCOMPARE(panelCaption(1), QStringLiteral("Identity columns: 0"));
        QCOMPARE(panelGrid(1).model()->rowCount(), 0);
        // An empty identity grid still has its column headers.
        QVERIFY(panelGrid(1).model()->columnCount() > 0);
        QCOMPARE(panelCaption(2), QStringLiteral("Indexes: 0"));
    }

    void movingThroughTheListLoadsOnceWhenTheFocusRests()
    {
        openBrowser(QString::fromLatin1(orders));
        m_browser->PageActivated();
        // The delay timer is reached through its object name.
        auto* timer = m_browser->findChild<QTimer*>(QStringLiteral("timerDisplayObjectProperties"));
        list().setFocus();
        QTest::keyClick(&list(), Qt::Key_Down);
        QVERIFY(timer->isActive());
        QTest::keyClick(&list(), Qt::Key_Up);
        // Moving back before the timer fires loads nothing new, so Orders is still the table shown
        // since PageActivated.
        QCOMPARE(m_browser->displayedTable(), QStringLiteral("Orders"));
        QSignalSpy fired(timer, &QTimer::timeout);
        // Two moves give one timeout, because each move restarts the same timer.
        QTRY_COMPARE(fired.count(), 1);
        // The focused table is loaded again, even though it was already shown.
        QCOMPARE(m_browser->displayedTable(), QStringLiteral("Orders"));
        // After firing once, the timer stays stopped until the next move.
        QVERIFY(!timer->isActive());
    }

    void aQuoteInATableNameStaysInsideItsLiteral()
    {
        // The first table name holds a quote and SQL text, and table y tests whether that text
        // ever runs as a statement.
        openBrowser(QStringLiteral("CREATE TABLE [x'); DROP TABLE y; --] (c int);"
                                   "CREATE TABLE y (d int);"));
        m_browser->PageActivated();
        // The name is shown exactly as written.
        QCOMPARE(m_browser->displayedTable(), QStringLiteral("x'); DROP TABLE y; --"));
        QCOMPARE(panelCaption(0), QStringLiteral("Columns: 1"));
        // Two entries remain in the list, so y was not dropped while Orders-style loading read the
        // first table.
        QCOMPARE(columnTexts(list(), 0).size(), 2);
    }

    void refreshShowsATableCreatedMeanwhile()
    {
        openBrowser(QString::fromLatin1(orders));
        // This table is created outside the browser, so the count stays 2 until the refresh.
        execute(QStringLiteral("CREATE TABLE Added (x int);"));
        QCOMPARE(count(), QStringLiteral("2"));
        list().setFocus();
        QAction* refresh = m_browser->findChild<QAction*>(QStringLiteral("actRefreshObjectList"));
        // The refresh action is reached through its object name and triggered directly.
        refresh->trigger();
        QCOMPARE(columnTexts(list(), 0), (QStringList{"Added", "Orders", "Plain"}));
        QCOMPARE(count(), QStringLiteral("3"));
    }

    void exportTakesTheFocusedGridOnly()
    {
        openBrowser(QString::fromLatin1(orders));
        m_browser->PageActivated();
        QApplication::clipboard()->setText(QStringLiteral("before"));
        m_browser->setFocus();
        // The browser itself has focus and no grid does, so the clipboard must keep its earlier
        // text.
        m_browser->CopyFocusedGrid(false);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));

        panelGrid(0).setFocus();
        // Focus can arrive asynchronously, so the test waits for it before copying.
        QTRY_VERIFY(panelGrid(0).hasFocus());
        m_browser->CopyFocusedGrid(true);
        const QString copied = QApplication::clipboard()->text();
        QVERIFY(copied.contains(QStringLiteral("COLUMN_NAME\t")));
        // The copied text is tab-separated; it holds the COLUMN_NAME header and the Id column's
        // row.
        QVERIFY(copied.contains(QStringLiteral("\tId\t")));
    }

    void userSizedPanelsKeepTheirHeights()
    {
        openBrowser(QString::fromLatin1(orders));
        m_browser->PageActivated();
        TfmeObjectBrowerResultSets& panels = *m_browser->resultSets();
        // The panels count as user-sized only after the splitter has moved.
        QVERIFY(!panels.isUserSized());
        auto* splitter = panels.findChild<QSplitter*>();
        // Emitting splitterMoved directly stands in for a drag, without mouse events.
        Q_EMIT splitter->splitterMoved(200, 1);
        QVERIFY(panels.isUserSized());
        const int before = panels.panelHeight(0);
        list().setCurrentIndex(list().model()->index(1, 0));
        QTRY_COMPARE(m_browser->displayedTable(), QStringLiteral("Plain"));
        // Loading another table keeps the first panel's height once the user has sized it.
        QCOMPARE(panels.panelHeight(0), before);
    }

    void scriptAsCreateRecreatesTheTable()
    {
        // This table covers an identity seed of 10 with step 5, a default, numeric precision and
        // scale, ntext and image columns, and descending index keys.
        openBrowser(QStringLiteral("CREATE TABLE Orders (Id int IDENTITY(10, 5) NOT NULL, Code nvarchar(20) NOT NULL"
                                   " DEFAULT 'x', Amount numeric(10, 2) NULL, Note ntext, Pic image,"
                                   " CONSTRAINT PK_Orders PRIMARY KEY (Id));"
                                   "CREATE UNIQUE INDEX UX_Code ON Orders (Code DESC);"
                                   "CREATE INDEX IX_Amount ON Orders (Amount, Code DESC);"));
        m_browser->PageActivated();
        // Only these columns of each grid are compared before and after recreating the table.
        const QStringList columnsBefore = columnTexts(panelGrid(0), 1) + columnTexts(panelGrid(0), 3)
                                          + columnTexts(panelGrid(0), 4) + columnTexts(panelGrid(0), 9);
        const QStringList identityBefore = columnTexts(panelGrid(1), 1) + columnTexts(panelGrid(1), 2);
        const QStringList indexesBefore = columnTexts(panelGrid(2), 0) + columnTexts(panelGrid(2), 1)
                                          + columnTexts(panelGrid(2), 2);
        // The spy captures the script text that the action emits instead of running it.
        QSignalSpy scripts(m_browser.get(), &TfmeObjectBrowser::scriptRequested);
        m_browser->findChild<QAction*>(QStringLiteral("actScriptAsCreate"))->trigger();
        QCOMPARE(scripts.count(), 1);

        execute(QStringLiteral("DROP TABLE Orders;"));
        // The first argument of the first emission is the CREATE script.
        execute(scripts.at(0).at(0).toString());
        // The list and properties are reloaded explicitly, without waiting for the focus timer.
        m_browser->RefreshObjectList();
        m_browser->DisplayObjectProperties();
        QCOMPARE(columnTexts(panelGrid(0), 1) + columnTexts(panelGrid(0), 3) + columnTexts(panelGrid(0), 4)
                     + columnTexts(panelGrid(0), 9),
                 columnsBefore);
        QCOMPARE(columnTexts(panelGrid(1), 1) + columnTexts(panelGrid(1), 2), identityBefore);
        QCOMPARE(columnTexts(panelGrid(2), 0) + columnTexts(panelGrid(2), 1) + columnTexts(panelGrid(2), 2),
                 indexesBefore);
    }

    // Foreign keys written inline and added later, CHECK constraints, and defaults calling the
    // layer's functions come back as the user wrote them, and the script makes the same table.
    void scriptAsCreateKeepsConstraintsAndDefaultsAsWritten()
    {
        openBrowser(QStringLiteral("CREATE TABLE Customers (Id int NOT NULL CONSTRAINT PK_Customers PRIMARY KEY,"
                                   " Code nchar(5) UNIQUE);"
                                   "CREATE TABLE Orders (Id int NOT NULL PRIMARY KEY, Code nchar(5) REFERENCES Customers (Code),"
                                   " CustomerId int, Qty int CHECK (Qty > 0), Made datetime DEFAULT GETDATE(),"
                                   " CONSTRAINT CK_Made CHECK (Made <= GETDATE()));"
                                   "ALTER TABLE Orders ADD CONSTRAINT FK_Orders_Customers FOREIGN KEY (CustomerId)"
                                   " REFERENCES Customers (Id) ON DELETE CASCADE;"));
        // Row 1 is Orders, because Customers sorts first.
        list().setCurrentIndex(list().model()->index(1, 0));
        QTRY_COMPARE(m_browser->displayedTable(), QStringLiteral("Orders"));
        // The rows come back as strings with their fields joined by '|', as the expected list
        // shows.
        const auto catalogue = [this] {
            return fixtures::selectRows(*m_connection,
                                        QStringLiteral("SELECT CONSTRAINT_NAME, UNIQUE_CONSTRAINT_TABLE_NAME, DELETE_RULE"
                                                       " FROM INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS ORDER BY CONSTRAINT_NAME"))
                + fixtures::selectRows(*m_connection, QStringLiteral("SELECT CONSTRAINT_NAME, CHECK_CLAUSE"
                                                                     " FROM INFORMATION_SCHEMA.CHECK_CONSTRAINTS"))
                + fixtures::selectRows(*m_connection, QStringLiteral("SELECT COLUMN_NAME, COLUMN_DEFAULT FROM"
                                                                     " INFORMATION_SCHEMA.COLUMNS WHERE COLUMN_HASDEFAULT = 1"));
        };
        const QStringList before = catalogue();
        // The inline foreign key and CHECK without names got the generated names FK_Orders_1 and
        // CK_Orders_1, and recreating the table must give the same names again.
        QCOMPARE(before, (QStringList{"FK_Orders_1|Customers|NO ACTION", "FK_Orders_Customers|Customers|CASCADE",
                                      "CK_Orders_1|Qty > 0", "CK_Made|Made <= GETDATE()", "Made|GETDATE()"}));
        QSignalSpy scripts(m_browser.get(), &TfmeObjectBrowser::scriptRequested);
        m_browser->findChild<QAction*>(QStringLiteral("actScriptAsCreate"))->trigger();
        QCOMPARE(scripts.count(), 1);
        const QString script = scripts.at(0).at(0).toString();
        // The default is scripted wrapped in parentheses.
        QVERIFY2(script.contains(QStringLiteral("DEFAULT (GETDATE())")), qPrintable(script));

        execute(QStringLiteral("DROP TABLE Orders;"));
        execute(script);
        // Recreating the table gives the same catalogue rows, with the names, rules and clauses
        // unchanged.
        QCOMPARE(catalogue(), before);
        // Qty 0 breaks the CHECK. Because that insert fails, Id 1 is free again for the next
        // insert, whose CustomerId 9 has no matching row in Customers.
        QVERIFY_THROWS_EXCEPTION(std::exception, execute(QStringLiteral("INSERT INTO Orders (Id, Qty) VALUES (1, 0);")));
        QVERIFY_THROWS_EXCEPTION(std::exception, execute(QStringLiteral("INSERT INTO Orders (Id, CustomerId) VALUES (1, 9);")));
    }
};

// Supplies the test program's main for this class.
TESSALY_TEST_MAIN(TestObjectBrowser)
#include "tst_objectbrowser.moc"
