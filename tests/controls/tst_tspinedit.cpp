/*
 * Tests TSpinEdit, constructed with a minimum and a maximum. A typed value is only checked when
 * focus leaves the field or interpretText is called. The value is then clamped into range, and
 * text that gives no number keeps the previous value. The field's text is rewritten to the value
 * it settles on.
 */
#include "TestEnvironment.h"

#include "controls/TSpinEdit.h"

#include <QLineEdit>
#include <QVBoxLayout>

class TestSpinEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typedValueIsCheckedWhenTheFieldIsLeft_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expected");
        QTest::newRow("within") << "14" << 14;
        // Values outside 6 to 72 are clamped, so 100 gives 72 and 3 or -5 give 6. Twenty digits
        // overflow an int and still end at the maximum.
        QTest::newRow("above") << "100" << 72;
        QTest::newRow("below") << "3" << 6;
        QTest::newRow("negative") << "-5" << 6;
        QTest::newRow("too long for a number") << "99999999999999999999" << 72;
        // An emptied field and refused letters both leave no number, so the earlier 10 stays.
        QTest::newRow("emptied") << "" << 10;
        QTest::newRow("letters are refused") << "ab" << 10;
    }

    void typedValueIsCheckedWhenTheFieldIsLeft()
    {
        QFETCH(QString, typed);
        QFETCH(int, expected);
        QWidget window;
        auto* edit = new TSpinEdit(6, 72, &window);
        auto* next = new QLineEdit(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(next);
        edit->setValue(10);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        edit->setFocus();
        edit->selectAll();
        // Select all and Delete empty the field, so the typed text replaces the 10 instead of
        // being added to it.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), next);
        QCOMPARE(edit->value(), expected);
        QCOMPARE(edit->text(), QString::number(expected));
    }

    void interpretTextChecksWithoutLeaving()
    {
        TSpinEdit edit(2, 12);
        edit.setValue(4);
        edit.selectAll();
        QTest::keyClicks(&edit, "1");
        // The field is not left, so this call alone must clamp the typed 1 up to the minimum, 2.
        edit.interpretText();
        QCOMPARE(edit.value(), 2);
    }
};

TESSALY_TEST_MAIN(TestSpinEdit)
#include "tst_tspinedit.moc"
