/*
 * Tests the pieces that put result rows into a grid. These are VirtualGridModel's node order, row
 * visibility and text callback, and NodeAt's mapping of node numbers to rows. They also include
 * CellTextRules texts per field kind in the generic and result-row grids, and NodeSorter's
 * ordering per field kind. TVirtualTreeDataLink is covered for header-click sorting, binding query
 * rows and field lookup, along with ColumnWidths estimates. Most tests build a TVirtualTable from
 * fixtures::field definitions and compare against expected values in data rows.
 */
#include "TestEnvironment.h"
#include "GridProbes.h"
#include "TestFixtures.h"

#include "resultsets/CellTextRules.h"
#include "resultsets/NodeSorter.h"
#include "resultviews/ColumnWidths.h"
#include "resultviews/GridRoutines.h"
#include "resultviews/TVirtualTreeDataLink.h"
#include "resultviews/VirtualGridModel.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"
#include "table/ResultSetCopier.h"
#include "table/TVirtualTable.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QTableView>

#include <numeric>

using fixtures::field;
using fixtures::columnTexts;
using fixtures::clickHeader;

using dal::DataType;
using dal::FieldDef;
using dal::TVirtualTable;

class TestGridBinding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modelKeepsNodesAndVisibility()
    {
        VirtualGridModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Each column is caption, tooltip and a tag handed to the text provider; column 0 carries
        // tag 1 and column 1 tag 0.
        model.setColumns({{QStringLiteral("A"), QStringLiteral("hint"), 1}, {QStringLiteral("B"), {}, 0}});
        model.setRecordCount(5);
        // Text is produced on demand from the record and the column tag, so index(2, 0) gives 2/1.
        model.setTextProvider([](int record, int tag) { return QStringLiteral("%1/%2").arg(record).arg(tag); });
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("2/1"));
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("hint"));

        QPersistentModelIndex kept(model.index(1, 1));
        // Rows now show records 4 down to 0, and the persistent index for record 1 follows it from
        // row 1 to row 3.
        model.setNodeOrder({4, 3, 2, 1, 0});
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("4/0"));
        QCOMPARE(kept.row(), 3);

        // Hides odd records without dropping nodes: rows show records 4, 2, 0 in node order while
        // nodeCount stays 5.
        model.setVisibleRecords([](int record) { return record % 2 == 0; });
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.nodeCount(), 5);
        QCOMPARE(model.recordOfRow(1), 2);
        // Node numbers are positions in the node order. Node 1 holds record 3, which is hidden, so
        // it gives -1; node 2 holds record 2 at visible row 1.
        QCOMPARE(model.rowOfNode(1), -1);
        QCOMPARE(model.rowOfNode(2), 1);

        model.setNodeOrder({0, 1, 2, 3, 4});
        // The filter survives reordering: visible records are 0, 2, 4, so row 2 is record 4.
        QCOMPARE(model.recordOfRow(2), 4);
        model.showAllNodes();
        QCOMPARE(model.rowCount(), 5);
        model.clearTextProvider();
        QCOMPARE(model.index(0, 0).data().toString(), QString());
        // Clearing the nodes keeps the columns, as the next check shows.
        model.clearNodes();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 2);
    }

    void nodeAtCountsHiddenNodes()
    {
        QTableView grid;
        // SetupGrid installs a VirtualGridModel, which the cast below verifies.
        SetupGrid(&grid);
        auto* model = qobject_cast<VirtualGridModel*>(grid.model());
        QVERIFY(model);
        model->setColumns({{QStringLiteral("A"), {}, 0}});
        model->setRecordCount(4);
        // NodeAt counts from 1: node 1 is row 0, while 0, or 5 with four records, gives an invalid
        // index.
        QCOMPARE(NodeAt(&grid, 1).row(), 0);
        QVERIFY(!NodeAt(&grid, 0).isValid());
        QVERIFY(!NodeAt(&grid, 5).isValid());
        model->setVisibleRecords([](int record) { return record != 1; });
        // Node 2 holds hidden record 1 and so has no row; node 3 maps to visible row 1.
        QVERIFY(!NodeAt(&grid, 2).isValid());
        QCOMPARE(NodeAt(&grid, 3).row(), 1);
    }

    void cellTexts_data()
    {
        QTest::addColumn<FieldDef>("definition");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("generic");
        QTest::addColumn<QString>("result");
        // Binary shows as 0x plus upper-case hex with no separators, the same in both kinds.
        QTest::newRow("hex without separators") << field("B", DataType::VarBytes, 10)
                                                << QVariant(QByteArray::fromHex("0AFF00")) << "0x0AFF00" << "0x0AFF00";
        QTest::newRow("empty binary") << field("B", DataType::VarBytes, 10) << QVariant(QByteArray("")) << "0x"
                                      << "0x";
        // With default DisplayLimits, 254 bytes still show as hex (508 digits of 01, built by
        // replacing each 00 pair), while 255 bytes show as (BINARY).
        QTest::newRow("binary of 254 bytes") << field("B", DataType::VarBytes, 300)
                                             << QVariant(QByteArray(254, '\x01'))
                                             << "0x" + QString(508, QLatin1Char('0')).replace("00", "01")
                                             << "0x" + QString(508, QLatin1Char('0')).replace("00", "01");
        QTest::newRow("binary of 255 bytes") << field("B", DataType::VarBytes, 300)
                                             << QVariant(QByteArray(255, '\x01')) << "(BINARY)" << "(BINARY)";
        QTest::newRow("image of 3 bytes") << field("P", DataType::Blob) << QVariant(QByteArray::fromHex("0102FF"))
                                          << "0x0102FF" << "0x0102FF";
        QTest::newRow("image of 255 bytes") << field("P", DataType::Blob) << QVariant(QByteArray(255, 'a'))
                                            << "(BINARY)" << "(BINARY)";
        // Memo text switches to (MEMO) at the same 254/255 boundary, counted in characters.
        QTest::newRow("ntext of 254 characters") << field("T", DataType::Memo) << QVariant(QString(254, u'é'))
                                                 << QString(254, u'é') << QString(254, u'é');
        QTest::newRow("ntext of 255 characters") << field("T", DataType::Memo) << QVariant(QString(255, u'é'))
                                                 << "(MEMO)" << "(MEMO)";
        QTest::newRow("float 2.5") << field("F", DataType::Float, 0, 15) << QVariant(2.5) << "2.5" << "2.5";
        QTest::newRow("float 3.0") << field("F", DataType::Float, 0, 15) << QVariant(3.0) << "3" << "3";
        // The two kinds differ here: 1/3 gives 6 significant digits in the generic grid and 15 in
        // result rows.
        QTest::newRow("float third") << field("F", DataType::Float, 0, 15) << QVariant(1.0 / 3) << "0.333333"
                                     << "0.333333333333333";
        // Money gets four decimals in result rows only.
        QTest::newRow("money") << field("M", DataType::Currency, 0, 15) << QVariant(12.5) << "12.5" << "12.5000";
        QTest::newRow("bit") << field("B", DataType::Boolean) << QVariant(true) << "True" << "True";
        QTest::newRow("nvarchar") << field("N", DataType::WideString, 10) << QVariant(QStringLiteral("Ünï"))
                                  << "Ünï" << "Ünï";
    }

    void cellTexts()
    {
        QFETCH(FieldDef, definition);
        QFETCH(QVariant, value);
        QFETCH(QString, generic);
        QFETCH(QString, result);
        TVirtualTable table;
        table.addField(definition);
        table.open();
        table.appendRecord({value});
        // Each row is checked in both grid kinds under default limits.
        QCOMPARE(CellTextRules::text(table, 0, 0, DisplayLimits{}, GridKind::Generic), generic);
        QCOMPARE(CellTextRules::text(table, 0, 0, DisplayLimits{}, GridKind::ResultRows), result);
    }

    void nullShowsInEveryKind()
    {
        const QList<FieldDef> definitions{field("I", DataType::Integer),      field("N", DataType::WideString, 5),
                                          field("S", DataType::String, 5),     field("G", DataType::Guid, 38),
                                          field("B", DataType::Bytes, 4),      field("V", DataType::VarBytes, 4),
                                          field("P", DataType::Blob),          field("T", DataType::Memo),
                                          field("F", DataType::Float, 0, 15), field("D", DataType::DateTime),
                                          field("X", DataType::Boolean),      field("C", DataType::FmtBcd, 0, 18)};
        TVirtualTable table;
        for (const FieldDef& definition : definitions)
            table.addField(definition);
        table.open();
        // An appended record with no values leaves every field null.
        table.append();
        for (int column = 0; column < table.fieldCount(); ++column) {
            // Each of the twelve kinds shows NULL in both grids.
            QCOMPARE(CellTextRules::text(table, 0, column, DisplayLimits{}, GridKind::Generic), QStringLiteral("NULL"));
            QCOMPARE(CellTextRules::text(table, 0, column, DisplayLimits{}, GridKind::ResultRows),
                     QStringLiteral("NULL"));
        }
    }

    void sortsRecordsByKind_data()
    {
        QTest::addColumn<FieldDef>("definition");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QList<int>>("order");
        const FieldDef wide = field("N", DataType::WideString, 200);
        // b, A, ä, a, Ä, B sorts to A, a, b, B, ä, Ä. Case is ignored, ä and Ä fall after B, and
        // equal keys keep input order, so A comes before a.
        QTest::newRow("unicode ignores case, equal keep their order")
            << wide << QVariantList{"b", "A", "ä", "a", "Ä", "B"} << false << QList<int>{1, 3, 0, 5, 2, 4};
        // Descending does not reverse equal keys: ä, Ä, b, B, A, a keeps each pair in input order.
        QTest::newRow("unicode descending keeps equal in order")
            << wide << QVariantList{"b", "A", "ä", "a", "Ä", "B"} << true << QList<int>{2, 4, 0, 5, 1, 3};
        // Null sorts before the empty string.
        QTest::newRow("null first") << wide << QVariantList{"b", QVariant(), "a", ""} << false
                                    << QList<int>{1, 3, 2, 0};
        // Descending puts both nulls last, still in input order.
        QTest::newRow("null last descending") << wide << QVariantList{"b", QVariant(), "a", QVariant()} << true
                                              << QList<int>{0, 2, 1, 3};
        const QString longPrefix(150, QLatin1Char('x'));
        // The keys share a 150-character prefix, so comparison must go past it: the bare prefix
        // first, then prefix+A, then prefix+b.
        QTest::newRow("long texts") << wide << QVariantList{longPrefix + "b", longPrefix + "A", longPrefix}
                                    << false << QList<int>{2, 1, 0};
        // Case is ignored and equal keys stay in input order: a, b, B, C.
        QTest::newRow("strings ignore case") << field("S", DataType::String, 10)
                                             << QVariantList{"b", "C", "a", "B"} << false << QList<int>{2, 0, 3, 1};
        QTest::newRow("memo text ignores case") << field("T", DataType::Memo)
                                                << QVariantList{"beta", "Delta", QVariant(), "alpha"} << false
                                                << QList<int>{2, 3, 0, 1};
        QTest::newRow("integers with null first") << field("I", DataType::Integer)
                                                  << QVariantList{5, -2, QVariant(), 0, 1} << false
                                                  << QList<int>{2, 1, 3, 4, 0};
        // Values beyond the 32-bit range still compare by value, here descending.
        QTest::newRow("64-bit integers") << field("L", DataType::LargeInt)
                                         << QVariantList{Q_INT64_C(9000000000), -1, Q_INT64_C(-9000000000)} << true
                                         << QList<int>{0, 1, 2};
        // Null before false before true.
        QTest::newRow("bits") << field("X", DataType::Boolean) << QVariantList{true, false, QVariant()} << false
                              << QList<int>{2, 1, 0};
        QTest::newRow("floats") << field("F", DataType::Float, 0, 15) << QVariantList{2.5, -1.0, QVariant(), 0.5}
                                << false << QList<int>{2, 1, 3, 0};
        const FieldDef decimal = field("C", DataType::FmtBcd, 0, 38);
        // Ordered by number, not as text: -12, -3.25, -0.5, 0, 0.05, 9.99, 100.50, 100.5, 1000,
        // with the equal 100.50 and 100.5 in input order.
        QTest::newRow("decimals by value")
            << decimal << QVariantList{"100.50", "9.99", "-3.25", "1000", "0.05", "-0.5", "0", "-12", "100.5"}
            << false << QList<int>{7, 2, 5, 6, 4, 1, 0, 8, 3};
        // The values differ only in the 29th significant digit, more than a double holds, so a
        // correct order needs exact decimal comparison.
        QTest::newRow("decimals exactly beyond a double")
            << decimal
            << QVariantList{"12345678901234567890.123456789", "12345678901234567890.123456788",
                            "-12345678901234567890.123456788", "-12345678901234567890.123456789"}
            << false << QList<int>{3, 2, 1, 0};
        // Null first, then the 1899 date, then 9:00 before 10:00 on the same day.
        QTest::newRow("date-times by time")
            << field("D", DataType::DateTime)
            << QVariantList{QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC), QVariant(),
                            QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC),
                            QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC)}
            << false << QList<int>{1, 3, 2, 0};
        // Raw byte order, case-sensitive and shorter prefix first: B, a, a\x01, b.
        QTest::newRow("binary by bytes") << field("P", DataType::Blob)
                                         << QVariantList{QByteArray("b"), QByteArray("a\x01"), QByteArray("a"),
                                                         QByteArray("B")}
                                         << false << QList<int>{3, 2, 1, 0};
    }

    void sortsRecordsByKind()
    {
        QFETCH(FieldDef, definition);
        QFETCH(QVariantList, values);
        QFETCH(bool, descending);
        QFETCH(QList<int>, order);
        TVirtualTable table;
        table.addField(definition);
        table.open();
        for (const QVariant& value : values)
            table.appendRecord({value});
        std::vector<int> nodes(values.size());
        std::iota(nodes.begin(), nodes.end(), 0);
        // Nodes start as record indexes 0..n-1, so the rearranged list is directly the sorted
        // record order.
        const std::vector<int> sorted = NodeSorter::sorted(table, 0, nodes, descending);
        QCOMPARE(QList<int>(sorted.begin(), sorted.end()), order);
    }

    void genericLinkSortsByHeaderClicks()
    {
        TVirtualTable table;
        table.addField(field("Name", DataType::WideString, 10));
        table.addField(field("Day", DataType::DateTime));
        table.addField(field("Photo", DataType::Blob));
        table.open();
        table.appendRecord(
            {QStringLiteral("beta"), QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC), QByteArray("b")});
        table.appendRecord({QStringLiteral("Alpha"), QVariant(), QByteArray("a")});
        table.appendRecord({QStringLiteral("gamma"), QDateTime(QDate(1999, 1, 1), QTime(0, 0), Qt::UTC), QVariant()});

        QTableView grid;
        grid.resize(600, 300);
        TVirtualTreeDataLink link(&grid);
        QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        link.setColumns(table, false, false);
        link.bind(table);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // No column is sorted until a header is clicked.
        QCOMPARE(link.sortColumn(), -1);

        clickHeader(grid, 0);
        QCOMPARE(columnTexts(grid, 0), (QStringList{"Alpha", "beta", "gamma"}));
        QCOMPARE(grid.horizontalHeader()->sortIndicatorSection(), 0);
        // A second click on the same header reverses to descending.
        clickHeader(grid, 0);
        QCOMPARE(columnTexts(grid, 0), (QStringList{"gamma", "beta", "Alpha"}));
        QCOMPARE(grid.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

        clickHeader(grid, 2); // blobs by their bytes, the null first
        // A newly clicked column starts ascending, even after a descending sort of another column.
        QCOMPARE(columnTexts(grid, 0), (QStringList{"gamma", "Alpha", "beta"}));
        QCOMPARE(grid.horizontalHeader()->sortIndicatorSection(), 2);

        clickHeader(grid, 1); // date-times, the null first
        QCOMPARE(columnTexts(grid, 0), (QStringList{"Alpha", "gamma", "beta"}));

        // The remembered sort applies again to new rows of the same shape.
        link.unbind(false);
        // unbind(false) empties the rows but keeps the three columns.
        QCOMPARE(grid.model()->rowCount(), 0);
        QCOMPARE(grid.model()->columnCount(), 3);
        link.bind(table);
        // Binding again sorts by the date column as before: Alpha (null), gamma (1999), beta
        // (2001).
        QCOMPARE(columnTexts(grid, 0), (QStringList{"Alpha", "gamma", "beta"}));
    }

    void genericLinkFromAQueryAlignsNumbersAndGivesFieldTexts()
    {
        TestEnvironment files;
        // A database file in the test environment's scratch area, created empty before connecting.
        const QString path = files.scratchPath(QStringLiteral("link.sdf"));
        dal::TMSCompactConnection::createDatabase(path, {});
        dal::TMSCompactConnection connection;
        connection.setDatabase(path);
        connection.open();
        dal::TMSQuery query(connection);
        // One batch creates, fills and selects; the rows read afterwards come from the final
        // SELECT.
        query.setSql(QStringLiteral("CREATE TABLE t (name nvarchar(20), amount money, note ntext, g uniqueidentifier);"
                                    "INSERT INTO t VALUES ('one', 2.5, 'n', '6F9619FF-8B86-D011-B42D-00C04FC964FF');"
                                    "SELECT name, amount, note, g FROM t"));
        query.execute();

        QTableView grid;
        TVirtualTreeDataLink link(&grid);
        link.setColumns(query, true, true);
        TVirtualTable rows;
        // Columns come from the query itself, while the link binds a TVirtualTable copy of its
        // rows.
        dal::ResultSetCopier::copyAll(query, rows);
        link.bind(rows);

        const auto* model = qobject_cast<VirtualGridModel*>(grid.model());
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("amount"));
        // The money column is right-aligned and the text column left-aligned.
        QCOMPARE(Qt::Alignment(model->index(0, 1).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
                 Qt::AlignRight);
        QCOMPARE(Qt::Alignment(model->index(0, 0).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
                 Qt::AlignLeft);
        // After this setColumns call the header sections cannot be dragged.
        QVERIFY(!grid.horizontalHeader()->sectionsMovable());
        // Column definitions form a table of their own, one row per grid column: row 2 is note,
        // and row 0 reports its source table t.
        QCOMPARE(link.columnDefinitions().asInteger(2, TVirtualTreeDataLink::fldFieldType), 0);
        QCOMPARE(link.columnDefinitions().asString(0, TVirtualTreeDataLink::fldTableName), QStringLiteral("t"));
        // The cell shows 2.5, like the generic money text in cellTexts.
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("2.5"));

        // fieldText reads the current row, and with no current row it returns empty text.
        QCOMPARE(link.fieldText(QStringLiteral("name")), QString());
        grid.setCurrentIndex(model->index(0, 0));
        // Field names match regardless of case.
        QCOMPARE(link.fieldText(QStringLiteral("NAME")), QStringLiteral("one"));
        // The money field yields empty text here, as does an unknown name.
        QCOMPARE(link.fieldText(QStringLiteral("amount")), QString());
        QCOMPARE(link.fieldText(QStringLiteral("missing")), QString());
        // Guid text comes with braces.
        QCOMPARE(link.fieldText(QStringLiteral("g")), QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));

        link.setBusy(true);
        // While the link is busy the model gives no cell text.
        QCOMPARE(model->index(0, 0).data().toString(), QString());
    }

    void estimatedWidthsFollowTheFieldKinds()
    {
        // x is the character width, and 23 is the date-time width in characters, which is exactly
        // the DateTime result below.
        const int x = 7;
        // Size 40 gives (40 + 2) * x, while size 100 gives half of (100 + 2) * x.
        QCOMPARE(ColumnWidths::estimatedWidth(field("N", DataType::WideString, 40), x, 23), 42 * x);
        QCOMPARE(ColumnWidths::estimatedWidth(field("N", DataType::WideString, 100), x, 23), 102 * x / 2);
        QCOMPARE(ColumnWidths::estimatedWidth(field("G", DataType::Guid, 38), x, 23), 40 * x);
        QCOMPARE(ColumnWidths::estimatedWidth(field("I", DataType::SmallInt), x, 23), 10 * x);
        QCOMPARE(ColumnWidths::estimatedWidth(field("M", DataType::Currency), x, 23), 14 * x);
        QCOMPARE(ColumnWidths::estimatedWidth(field("L", DataType::LargeInt), x, 23), 14 * x);
        QCOMPARE(ColumnWidths::estimatedWidth(field("D", DataType::DateTime), x, 23), 23 * x);
        // 18 equals the 16-character field name plus 2.
        QCOMPARE(ColumnWidths::estimatedWidth(field("A_long_memo_name", DataType::Memo), x, 23), 18 * x);
        QCOMPARE(ColumnWidths::estimatedWidth(field("B", DataType::Boolean), x, 23), 3 * x);
    }
};

TESSALY_TEST_MAIN(TestGridBinding)
#include "tst_gridbinding.moc"
