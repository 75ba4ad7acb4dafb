/*
 * Tests TColorComboBox. Its last item opens a colour picker. A named colour is shown by its name,
 * and an unnamed one through a "Custom" entry that sits just before the picker and is reused for
 * the next unnamed colour. Choosing the picker by keyboard opens a QColorDialog, which ModalCloser
 * ends: an accepted colour becomes the combo's colour, while otherwise the previous entry and
 * colour stay.
 */
#include "TestEnvironment.h"

#include "ModalCloser.h"
#include "controls/TColorComboBox.h"

#include <QColorDialog>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

int pickerIndex(const TColorComboBox& combo)
{
    // The picker is always the last item.
    return combo.count() - 1;
}

} // namespace

class TestColorComboBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namedColoursAreListedByName()
    {
        TColorComboBox combo;
        QVERIFY(!combo.accessibleName().isEmpty());
        QVERIFY(combo.focusPolicy() & Qt::TabFocus);
        QCOMPARE(combo.itemText(pickerIndex(combo)), QStringLiteral("Custom..."));
        combo.setColor(QColor(255, 0, 0));
        QCOMPARE(combo.currentText(), QStringLiteral("Red"));
        QCOMPARE(combo.color(), QColor(255, 0, 0));
        // A named colour leaves no "Custom" entry in the list; "Custom..." is the picker, so an
        // exact match is needed to tell them apart.
        QCOMPARE(combo.findText(QStringLiteral("Custom")), -1);
    }

    void theEditorsDefaultCaretLineColourHasAName()
    {
        TColorComboBox combo;
        combo.setColor(QColor(255, 255, 230));
        QCOMPARE(combo.currentText(), QStringLiteral("Light Yellow"));
        QCOMPARE(combo.findText(QStringLiteral("Custom")), -1);
    }

    void everyColourNameFitsTheList()
    {
        TColorComboBox combo;
        combo.setColor(QColor(0xA0, 0xA0, 0xA4));
        QCOMPARE(combo.currentText(), QStringLiteral("Medium Gray"));
        combo.show();
        QStyleOptionComboBox option;
        option.initFrom(&combo);
        const QRect textRoom = combo.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                             QStyle::SC_ComboBoxEditField, &combo);
        // The edit field must hold the icon, a 4-pixel gap and the text. "Medium Gray" serves as a
        // long name to measure.
        const int needed = combo.iconSize().width() + 4 + combo.fontMetrics().horizontalAdvance(combo.currentText());
        QVERIFY2(textRoom.width() >= needed, qPrintable(QStringLiteral("%1 < %2").arg(textRoom.width()).arg(needed)));
    }

    void unnamedColourIsListedAsCustomBeforeThePicker()
    {
        TColorComboBox combo;
        combo.setColor(QColor(250, 240, 201));
        const int count = combo.count();
        QCOMPARE(combo.currentText(), QStringLiteral("Custom"));
        QCOMPARE(combo.currentIndex(), pickerIndex(combo) - 1);
        QCOMPARE(combo.color(), QColor(250, 240, 201));

        combo.setColor(QColor(1, 2, 3));
        // A second unnamed colour reuses the Custom entry instead of adding one, so the count
        // stays the same.
        QCOMPARE(combo.count(), count);
        QCOMPARE(combo.color(), QColor(1, 2, 3));
        combo.setColor(Qt::white);
        QCOMPARE(combo.currentText(), QStringLiteral("White"));
    }

    void customPickedByKeyboardOpensTheColourDialog()
    {
        TColorComboBox combo;
        combo.setColor(Qt::blue);
        QColor offered;
        ModalCloser closer(
            [&offered](QDialog* dialog) {
                auto* picker = qobject_cast<QColorDialog*>(dialog);
                QVERIFY(picker);
                offered = picker->currentColor();
                picker->setCurrentColor(QColor(10, 20, 30));
            },
            QDialog::Accepted);
        // End jumps onto the picker. The handler records the colour offered, which must be the
        // current blue, then sets a new one before the dialog is accepted.
        QTest::keyClick(&combo, Qt::Key_End);
        QVERIFY(closer.sawDialog());
        QCOMPARE(offered, QColor(Qt::blue));
        QCOMPARE(combo.color(), QColor(10, 20, 30));
        QCOMPARE(combo.currentText(), QStringLiteral("Custom"));
    }

    void cancelledColourDialogKeepsTheColour()
    {
        TColorComboBox combo;
        combo.setColor(QColor(250, 240, 201));
        const int selected = combo.currentIndex();
        ModalCloser closer;
        // Down from the Custom entry lands on the picker. When the dialog ends without a new
        // colour, the combo must go back to the entry it had.
        QTest::keyClick(&combo, Qt::Key_Down);
        QVERIFY(closer.sawDialog());
        QCOMPARE(combo.currentIndex(), selected);
        QCOMPARE(combo.color(), QColor(250, 240, 201));
    }
};

TESSALY_TEST_MAIN(TestColorComboBox)
#include "tst_tcolorcombobox.moc"
