/*
 * Checks that the INFORMATION_SCHEMA catalogue views report the constraints, defaults and key
 * indexes of tables built by one T-SQL-style script. initTestCase creates a scratch database,
 * opens the shared connection and runs the script once. Each data row of views() then runs its
 * SELECT through select() and compares the result with the expected rows, whose column values are
 * joined by '|'. Unnamed constraints appear under generated names, so the expected rows also pin
 * down how those names are formed.
 */
#include "TestEnvironment.h"
#include "TestFixtures.h"

#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"
#include "table/TVirtualTable.h"

using namespace dal;

// The constraint views of INFORMATION_SCHEMA and the constraint names of
// INDEXES, over tables made by a script in the dialect.
class TestConstraintRows : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;
    // One connection is opened in initTestCase and shared by every data row of views(), so every
    // expected row depends on the schema made there.
    TMSCompactConnection m_connection;

    QStringList select(const QString& sql) { return fixtures::selectRows(m_connection, sql); }

private Q_SLOTS:
    void initTestCase()
    {
        // The file lives under the test environment's scratch path and is created empty with no
        // options before the connection opens it.
        const QString path = m_files.scratchPath(QStringLiteral("constraints.sdf"));
        TMSCompactConnection::createDatabase(path, {});
        m_connection.setDatabase(path);
        m_connection.open();
        TMSQuery query(m_connection);
        // GO lines split the script into batches. The named constraints keep their names. The
        // expected rows show the names given to the unnamed ones: Code's UNIQUE becomes
        // sqlite_autoindex_Customers_2, Orders' inline REFERENCES becomes FK_Orders_1, Lines' key
        // becomes PK_Lines and Stock's Qty check becomes CK_Stock_1.
        query.setSql(QStringLiteral(
            "CREATE TABLE [Customers] (Id int NOT NULL CONSTRAINT PK_Customers PRIMARY KEY, Code nchar(5) UNIQUE,\n"
            "  Region int, Area int, CONSTRAINT UQ_Place UNIQUE (Region, Area))\nGO\n"
            "CREATE TABLE Orders (OrderId int IDENTITY NOT NULL PRIMARY KEY, CustomerId int NOT NULL,\n"
            "  Code nchar(5) REFERENCES Customers (Code))\nGO\n"
            "ALTER TABLE Orders ADD CONSTRAINT FK_Orders_Customers FOREIGN KEY (CustomerId) REFERENCES Customers (Id)"
            " ON DELETE CASCADE\nGO\n"
            "CREATE TABLE Lines (Id INTEGER PRIMARY KEY, OrderId int REFERENCES Orders ON UPDATE SET NULL)\nGO\n"
            "CREATE TABLE Stock (Qty int CHECK (Qty >= 0), Made datetime DEFAULT GETDATE(),\n"
            "  Tag uniqueidentifier DEFAULT (NEWID()), CONSTRAINT CK_Made CHECK (Made <= GETDATE()))"));
        query.execute();
    }

    void views_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("rows");
        // Stock's DEFAULTs produce no rows here. Within Customers, UQ_Place sorts before
        // sqlite_autoindex_Customers_2 because the uppercase 'U' orders before the lowercase 's'.
        QTest::newRow("TABLE_CONSTRAINTS")
            << "SELECT TABLE_NAME, CONSTRAINT_NAME, CONSTRAINT_TYPE FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS"
               " ORDER BY TABLE_NAME, CONSTRAINT_TYPE, CONSTRAINT_NAME"
            << QStringList{"Customers|PK_Customers|PRIMARY KEY", "Customers|UQ_Place|UNIQUE",
                           "Customers|sqlite_autoindex_Customers_2|UNIQUE", "Lines|FK_Lines_1|FOREIGN KEY",
                           "Lines|PK_Lines|PRIMARY KEY", "Orders|FK_Orders_1|FOREIGN KEY",
                           "Orders|FK_Orders_Customers|FOREIGN KEY", "Orders|PK_Orders|PRIMARY KEY",
                           "Stock|CK_Made|CHECK", "Stock|CK_Stock_1|CHECK"};
        // The filter spells 'customers' in lower case and still matches Customers. UQ_Place's
        // positions follow its declared column order, Region then Area.
        QTest::newRow("KEY_COLUMN_USAGE of one table")
            << "SELECT CONSTRAINT_NAME, COLUMN_NAME, ORDINAL_POSITION FROM INFORMATION_SCHEMA.KEY_COLUMN_USAGE"
               " WHERE TABLE_NAME = 'customers' ORDER BY CONSTRAINT_NAME, ORDINAL_POSITION"
            << QStringList{"PK_Customers|Id|1", "UQ_Place|Region|1", "UQ_Place|Area|2", "sqlite_autoindex_Customers_2|Code|1"};
        // Rules that are not given read NO ACTION. Lines references Orders with no column list, so
        // its unique constraint is Orders' key, PK_Orders.
        QTest::newRow("REFERENTIAL_CONSTRAINTS")
            << "SELECT CONSTRAINT_NAME, CONSTRAINT_TABLE_NAME, UNIQUE_CONSTRAINT_NAME, UNIQUE_CONSTRAINT_TABLE_NAME,"
               " UPDATE_RULE, DELETE_RULE FROM INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS ORDER BY CONSTRAINT_NAME"
            << QStringList{"FK_Lines_1|Lines|PK_Orders|Orders|SET NULL|NO ACTION",
                           "FK_Orders_1|Orders|sqlite_autoindex_Customers_2|Customers|NO ACTION|NO ACTION",
                           "FK_Orders_Customers|Orders|PK_Customers|Customers|NO ACTION|CASCADE"};
        // CHECK_CLAUSE keeps the expression as written but without its outer parentheses.
        QTest::newRow("CHECK_CONSTRAINTS, the layer's calls as written")
            << "SELECT CONSTRAINT_NAME, CONSTRAINT_TABLE_NAME, CHECK_CLAUSE FROM INFORMATION_SCHEMA.CHECK_CONSTRAINTS"
               " WHERE CONSTRAINT_TABLE_NAME = 'stock' ORDER BY CONSTRAINT_NAME"
            << QStringList{"CK_Made|Stock|Made <= GETDATE()", "CK_Stock_1|Stock|Qty >= 0"};
        // DEFAULT (NEWID()) comes back as NEWID(), so one pair of enclosing parentheses is
        // dropped. Qty has no default, so it is filtered out.
        QTest::newRow("COLUMN_DEFAULT, the layer's calls as written")
            << "SELECT COLUMN_NAME, COLUMN_DEFAULT FROM INFORMATION_SCHEMA.COLUMNS"
               " WHERE TABLE_NAME = 'Stock' AND COLUMN_HASDEFAULT = 1 ORDER BY ORDINAL_POSITION"
            << QStringList{"Made|GETDATE()", "Tag|NEWID()"};
        // Stock has no key, so it gives no row. Each key index carries its constraint's name, and
        // PRIMARY_KEY reads as True or False.
        QTest::newRow("INDEXES name keys after their constraints")
            << "SELECT TABLE_NAME, INDEX_NAME, PRIMARY_KEY, COLUMN_NAME FROM INFORMATION_SCHEMA.INDEXES"
               " WHERE PRIMARY_KEY = 1 OR INDEX_NAME = 'UQ_Place' ORDER BY TABLE_NAME, INDEX_NAME, ORDINAL_POSITION"
            << QStringList{"Customers|PK_Customers|True|Id", "Customers|UQ_Place|False|Region", "Customers|UQ_Place|False|Area",
                           "Lines|PK_Lines|True|Id", "Orders|PK_Orders|True|OrderId"};
        // Among these three types, only ntext has IS_LONG True.
        QTest::newRow("PROVIDER_TYPES") << "SELECT TYPE_NAME, DATA_TYPE, COLUMN_SIZE, IS_LONG FROM INFORMATION_SCHEMA.PROVIDER_TYPES"
                                           " WHERE TYPE_NAME IN ('nvarchar', 'ntext', 'int') ORDER BY TYPE_NAME"
                                        << QStringList{"int|3|10|False", "ntext|130|536870911|True",
                                                       "nvarchar|130|4000|False"};
    }

    void views()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, rows);
        QCOMPARE(select(sql), rows);
    }
};

TESSALY_TEST_MAIN(TestConstraintRows)
#include "tst_constraintrows.moc"
