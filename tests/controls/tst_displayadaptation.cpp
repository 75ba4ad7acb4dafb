/*
 * Tests how fonts are adapted to the desktop. FontAdaptation::choose turns a form's font family,
 * the designed size 8 and a DesktopInfo into a family, point size and size delta. AdaptFonts
 * applies that choice to a widget tree, and currentAdaptation reports it. DesignedForm builds a
 * Tahoma 8 tree with bold labels, grids, a CaptionPanel and an owned dialog. The tests check that
 * a modern desktop with its interface font installed moves each part by one point, and that every
 * other case leaves the designed Tahoma 8.
 */
#include "TestEnvironment.h"

#include "controls/DisplayAdaptation.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTextBrowser>
#include <QTreeView>
#include <QVBoxLayout>

// Stands for a folding panel: a caption drawn in a font of its own.
class CaptionPanel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QFont headerFont READ headerFont WRITE setHeaderFont)
public:
    using QWidget::QWidget;
    QFont headerFont() const { return m_headerFont; }
    void setHeaderFont(const QFont& font) { m_headerFont = font; }

private:
    // Starts at the designed Tahoma 8, so a test can tell whether adaptation rewrote this
    // property, which is kept apart from the widget's own font.
    QFont m_headerFont{QStringLiteral("Tahoma"), 8};
};

namespace {

const QString kUiFont = QStringLiteral("Desktop Sans");

// The installed list always holds "Serif Face", so it is never empty. kUiFont is added only when
// uiFontInstalled is true, which lets a modern desktop lack its own interface font.
desktop::DesktopInfo desktopWith(bool modern, bool uiFontInstalled)
{
    QStringList installed{QStringLiteral("Serif Face")};
    if (uiFontInstalled)
        installed.append(kUiFont);
    return {modern, kUiFont, installed};
}

// A window as the program designs them: "Tahoma" 8 with labels, grids and a
// folding panel, some nested in a panel of their own.
struct DesignedForm
{
    QWidget form;
    QLabel* plainLabel;
    QLabel* boldLabel;
    QTreeView* tree;
    QTableView* table;
    QLabel* nestedBoldLabel;
    QTreeView* nestedTree;
    CaptionPanel* panel;
    QTextBrowser* browser;
    QDialog* ownedDialog;
    QLabel* dialogLabel;

    // The bold labels get explicit fonts, so adaptation must keep their boldness while changing
    // family and size. The browser starts at 10 so its expected 11 shows a delta being added
    // rather than a fixed size being set.
    DesignedForm()
    {
        form.setFont(QFont(QStringLiteral("Tahoma"), 8));
        QFont bold = form.font();
        bold.setBold(true);
        plainLabel = new QLabel("plain", &form);
        boldLabel = new QLabel("bold", &form);
        boldLabel->setFont(bold);
        tree = new QTreeView(&form);
        table = new QTableView(&form);
        // An extra level of nesting checks that adaptation reaches grandchildren, not only direct
        // children.
        auto* nest = new QWidget(&form);
        nestedBoldLabel = new QLabel("nested", nest);
        nestedBoldLabel->setFont(bold);
        nestedTree = new QTreeView(nest);
        panel = new CaptionPanel(&form);
        new QLabel("in panel", panel);
        browser = new QTextBrowser(&form);
        browser->setFont(QFont(QStringLiteral("Tahoma"), 10));
        ownedDialog = new QDialog(&form);
        ownedDialog->setFont(QFont(QStringLiteral("Tahoma"), 8));
        dialogLabel = new QLabel("dialog", ownedDialog);
        dialogLabel->setFont(bold);
    }
};

} // namespace

class TestDisplayAdaptation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void choice_data()
    {
        QTest::addColumn<bool>("modern");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("formFamily");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("delta");
        QTest::newRow("older desktop") << false << true << "Tahoma" << "Tahoma" << 8 << 0;
        QTest::newRow("modern, interface font") << true << true << "Tahoma" << kUiFont << 9 << 1;
        QTest::newRow("modern, no interface font") << true << false << "Tahoma" << "Tahoma" << 8 << 0;
        // "DESKTOP sans" differs from kUiFont only in letter case, yet no adaptation is expected,
        // so the comparison with the interface font must ignore case.
        QTest::newRow("already in interface font") << true << true << "DESKTOP sans" << "Tahoma" << 8 << 0;
    }

    void choice()
    {
        QFETCH(bool, modern);
        QFETCH(bool, installed);
        QFETCH(QString, formFamily);
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(int, delta);
        const FontAdaptation expected{name, size, delta};
        // choose is always given 8, the designed size, so every row's size is either 8 or 8 plus
        // its delta.
        QCOMPARE(FontAdaptation::choose(formFamily, 8, desktopWith(modern, installed)), expected);
    }

    void modernDesktopGrowsFormLabelsAndGridHeaders()
    {
        DesignedForm designed;
        AdaptFonts(&designed.form, desktopWith(true, true));

        QCOMPARE(currentAdaptation(), (FontAdaptation{kUiFont, 9, 1}));
        QCOMPARE(designed.form.font().family(), kUiFont);
        QCOMPARE(designed.form.font().pointSize(), 9);
        QCOMPARE(designed.plainLabel->font().pointSize(), 9);
        for (QLabel* label : {designed.boldLabel, designed.nestedBoldLabel}) {
            QCOMPARE(label->font().family(), kUiFont);
            QCOMPARE(label->font().pointSize(), 9);
            QVERIFY(label->font().bold());
        }
        // 19 is one pixel more than the 18 that classicFontKeepsSizes expects for unadapted
        // headers.
        QCOMPARE(designed.tree->header()->height(), 19);
        QCOMPARE(designed.table->horizontalHeader()->height(), 19);
        QCOMPARE(designed.nestedTree->header()->height(), 19);
        QCOMPARE(designed.panel->headerFont().family(), kUiFont);
        QCOMPARE(designed.panel->headerFont().pointSize(), 9);
        QCOMPARE(designed.browser->font().family(), kUiFont);
        QCOMPARE(designed.browser->font().pointSize(), 11);
    }

    // The owned QDialog is a window of its own. AdaptFonts on the form is expected to leave it and
    // its label at Tahoma 8.
    void ownedWindowsAdaptThemselves()
    {
        DesignedForm designed;
        AdaptFonts(&designed.form, desktopWith(true, true));
        QCOMPARE(designed.ownedDialog->font().family(), QString("Tahoma"));
        QCOMPARE(designed.dialogLabel->font().pointSize(), 8);
    }

    void classicFontKeepsSizes_data()
    {
        QTest::addColumn<bool>("modern");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("formFamily");
        QTest::newRow("older desktop") << false << true << "Tahoma";
        QTest::newRow("no interface font") << true << false << "Tahoma";
        QTest::newRow("form already in interface font") << true << true << kUiFont;
    }

    void classicFontKeepsSizes()
    {
        QFETCH(bool, modern);
        QFETCH(bool, installed);
        QFETCH(QString, formFamily);
        DesignedForm designed;
        // Moves the form off the designed Tahoma 8. The checks below then show that AdaptFonts
        // puts it back to Tahoma 8 even when no adaptation applies.
        designed.form.setFont(QFont(formFamily, 9));
        AdaptFonts(&designed.form, desktopWith(modern, installed));

        QCOMPARE(currentAdaptation(), FontAdaptation{});
        QCOMPARE(designed.form.font().family(), QString("Tahoma"));
        QCOMPARE(designed.form.font().pointSize(), 8);
        QCOMPARE(designed.boldLabel->font().family(), QString("Tahoma"));
        QCOMPARE(designed.boldLabel->font().pointSize(), 8);
        QCOMPARE(designed.tree->header()->height(), 18);
        QCOMPARE(designed.panel->headerFont().pointSize(), 8);
    }

    void treeHeaderHeightHoldsWhenShown()
    {
        QWidget form;
        form.setFont(QFont(QStringLiteral("Tahoma"), 8));
        auto* grid = new QTreeView(&form);
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(grid);
        AdaptFonts(&form, desktopWith(true, true));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(grid->header()->height(), 19);
        // The viewport must start right below the header. Its y minus the frame width equals the
        // header height, 19, after layout and showing.
        QCOMPARE(grid->viewport()->y() - grid->frameWidth(), 19);
    }
};

TESSALY_TEST_MAIN(TestDisplayAdaptation)
#include "tst_displayadaptation.moc"
