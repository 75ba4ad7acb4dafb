/*
 * Tests TExportTreeViewDataSet, which turns a bound QTableView and its TVirtualTable into text.
 * The text is either space-aligned columns with a dash rule under the captions, or tab-delimited
 * cells. Each test builds a table, binds it through TVirtualTreeDataLink to a shown grid watched
 * by QAbstractItemModelTester, and compares the exported text line by line. The tests cover width
 * measurement in display cells, float and null text, dragged column order, header sorting, and the
 * clipboard copy.
 */
#include "TestEnvironment.h"
#include "GridProbes.h"
#include "TestFixtures.h"

#include "resultviews/TExportTreeViewDataSet.h"
#include "resultviews/TVirtualTreeDataLink.h"
#include "resultviews/VirtualGridModel.h"
#include "table/TVirtualTable.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLocale>
#include <QMimeData>
#include <QTableView>

using fixtures::clickHeader;
using fixtures::field;

using dal::DataType;
using dal::TVirtualTable;

namespace {

QString lines(const QStringList& lines)
{
    // Every expected export line, the last included, ends with CRLF.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

class TestExportTreeViewDataSet : public QObject
{
    Q_OBJECT

private:
    // Each member is recreated in init and destroyed in cleanup, so no test sees another's table
    // or grid.
    std::unique_ptr<TVirtualTable> m_table;
    std::unique_ptr<QTableView> m_grid;
    std::unique_ptr<TVirtualTreeDataLink> m_link;
    std::unique_ptr<QAbstractItemModelTester> m_tester;

    // The column definitions of a two-column table, as the column grid shows them.
    void bindDefinitions()
    {
        m_table->addField(field(QStringLiteral("ORDINAL_POSITION"), DataType::Integer));
        m_table->addField(field(QStringLiteral("COLUMN_NAME"), DataType::WideString, 40));
        m_table->open();
        m_table->appendRecord({1, QStringLiteral("ID")});
        m_table->appendRecord({2, QStringLiteral("LASTNAME")});
        m_table->appendRecord({3, QVariant()});
        bind();
    }

    void bind()
    {
        // Columns are defined from the table before its rows are bound.
        m_link->setColumns(*m_table, false, false);
        m_link->bind(*m_table);
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
        // Created after binding, so it checks the model changes that follow, such as sorting and
        // moving sections.
        m_tester = std::make_unique<QAbstractItemModelTester>(m_grid->model(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    QString exported(bool tabDelimited) { return TExportTreeViewDataSet(*m_grid, *m_table).text(tabDelimited); }

private Q_SLOTS:
    void init()
    {
        // The C locale keeps number text fixed, with a dot as decimal separator, whatever the
        // machine locale.
        QLocale::setDefault(QLocale::c());
        m_table = std::make_unique<TVirtualTable>();
        m_grid = std::make_unique<QTableView>();
        m_link = std::make_unique<TVirtualTreeDataLink>(m_grid.get());
    }

    void cleanup()
    {
        // Torn down in reverse order: the tester watches the grid's model, and the link was built
        // on the grid and bound to the table.
        m_tester.reset();
        m_link.reset();
        m_grid.reset();
        m_table.reset();
    }

    void alignedWidthsFollowTypesAndCaptions()
    {
        bindDefinitions();
        // ORDINAL_POSITION is 16 wide from its caption. COLUMN_NAME is 11 wide because its caption
        // outgrows LASTNAME's 8, whatever the field size of 40. Each cell, the last too, is padded
        // and followed by one space, and the null cell shows NULL.
        QCOMPARE(exported(false), lines({QStringLiteral("ORDINAL_POSITION COLUMN_NAME "),
                                         QString(16, QLatin1Char('-')) + ' ' + QString(11, QLatin1Char('-')) + ' ',
                                         QStringLiteral("1                ID          "),
                                         QStringLiteral("2                LASTNAME    "),
                                         QStringLiteral("3                NULL        ")}));
    }

    // Widths and padding count display cells: the columns after wide and combining
    // characters line up, a wide caption included.
    void alignedColumnsLineUpAfterWideCharacters()
    {
        m_table->addField(field(QStringLiteral("都市"), DataType::WideString, 20));
        m_table->addField(field(QStringLiteral("Code"), DataType::WideString, 3));
        m_table->open();
        m_table->appendRecord({QStringLiteral("東京"), QStringLiteral("TYO")});
        m_table->appendRecord({QStringLiteral("Ko\u0308ln"), QStringLiteral("CGN")});
        m_table->appendRecord({QString::fromUcs4(U"\U0001F600 Oslo"), QStringLiteral("OSL")});
        bind();
        QCOMPARE(exported(false), lines({QStringLiteral("都市    Code "), QStringLiteral("------- ---- "),
                                         QStringLiteral("東京    TYO  "), QStringLiteral("Ko\u0308ln    CGN  "),
                                         QString::fromUcs4(U"\U0001F600 Oslo OSL  ")}));
    }

    void tabDelimitedEndsEveryCellWithTab()
    {
        bindDefinitions();
        // No dash rule in this form, and every cell, the last too, ends with a tab.
        QCOMPARE(exported(true), lines({QStringLiteral("ORDINAL_POSITION\tCOLUMN_NAME\t"), QStringLiteral("1\tID\t"),
                                        QStringLiteral("2\tLASTNAME\t"), QStringLiteral("3\tNULL\t")}));
    }

    void floatsAsShortDecimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("aligned");
        QTest::newRow("2.5") << 2.5 << "2.5" << "2.5  ";
        QTest::newRow("3.0") << 3.0 << "3" << "3    ";
        // 1.23456 comes out rounded to 1.2346 in both forms.
        QTest::newRow("1.23456") << 1.23456 << "1.2346" << "1.2346 ";
    }

    void floatsAsShortDecimals()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QFETCH(QString, aligned);
        m_table->addField(field(QStringLiteral("F"), DataType::Float));
        m_table->open();
        m_table->appendRecord({value});
        bind();
        QCOMPARE(exported(true), lines({QStringLiteral("F\t"), text + '\t'}));
        // Index 2 is the value line, after the caption and the dash rule.
        QCOMPARE(exported(false).split(QStringLiteral("\r\n")).value(2), aligned);
    }

    // A measured column is as wide as its longest value, so no value is cut.
    void booleanNotCut()
    {
        m_table->addField(field(QStringLiteral("B"), DataType::Boolean));
        m_table->open();
        m_table->appendRecord({false});
        bind();
        // False takes 5 cells against the 1-cell caption B, so the column is 5 wide.
        QCOMPARE(exported(false), lines({QStringLiteral("B     "), QStringLiteral("----- "), QStringLiteral("False ")}));
    }

    void draggedColumnComesFirst()
    {
        bindDefinitions();
        // Moves only the visual section; the export follows the order the header shows, not field
        // order.
        m_grid->horizontalHeader()->moveSection(1, 0);
        QCOMPARE(exported(true).split(QStringLiteral("\r\n")).mid(0, 2),
                 (QStringList{QStringLiteral("COLUMN_NAME\tORDINAL_POSITION\t"), QStringLiteral("ID\t1\t")}));
    }

    void sortedRowOrder()
    {
        bindDefinitions();
        // Sorting COLUMN_NAME ascending puts the null row first, and the export follows the grid's
        // sorted rows; mid(1, 3) skips the caption line.
        clickHeader(*m_grid, 1);
        QCOMPARE(exported(true).split(QStringLiteral("\r\n")).mid(1, 3),
                 (QStringList{QStringLiteral("3\tNULL\t"), QStringLiteral("1\tID\t"), QStringLiteral("2\tLASTNAME\t")}));
    }

    void emptyDataSetGivesHeaderOnly()
    {
        m_table->addField(field(QStringLiteral("NAME"), DataType::WideString, 10));
        m_table->open();
        bind();
        // With no rows only the caption and its rule are written; the tab form writes the caption
        // line alone.
        QCOMPARE(exported(false), lines({QStringLiteral("NAME "), QStringLiteral("---- ")}));
        QCOMPARE(exported(true), lines({QStringLiteral("NAME\t")}));
    }

    void clipboardHoldsUnicodeAndLocaleText()
    {
        bindDefinitions();
        // Puts the tab-delimited text on the clipboard; its plain text must equal exported(true),
        // and more than one format must be offered.
        m_link->exportToClipboard(true);
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QCOMPARE(data->text(), exported(true));
        QVERIFY(data->formats().size() >= 2);
    }
};

TESSALY_TEST_MAIN(TestExportTreeViewDataSet)
#include "tst_exporttreeviewdataset.moc"
