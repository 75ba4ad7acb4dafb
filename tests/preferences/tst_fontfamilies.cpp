/*
 * Tests FontFamilies. listed drops a trailing bracketed foundry tag and keeps each family once, in
 * order of first appearance. tidy applies this to a QFontComboBox while keeping its current
 * choice. A dialog check confirms that the options dialog's font box does not overlap the
 * fixed-pitch check box, and that the row colour shows a named colour.
 */
#include "TestEnvironment.h"

#include "controls/TColorComboBox.h"
#include "core/TdmCommon.h"
#include "preferences/FontFamilies.h"
#include "preferences/TfrmOptions.h"

#include <QCheckBox>
#include <QFontComboBox>
#include <QTemporaryDir>

class TestFontFamilies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyFamilyIsListedOnceWithoutItsFoundry_data()
    {
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<QStringList>("listed");
        // The two tagged entries for the same family collapse into one untagged entry.
        QTest::newRow("two foundries")
            << QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Mono PS [urw]"),
                           QStringLiteral("Nimbus Mono PS [UKWN]")}
            << QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Mono PS")};
        // A tagged and a plain entry for the same family give one entry.
        QTest::newRow("plain and tagged")
            << QStringList{QStringLiteral("Courier [Adobe]"), QStringLiteral("Courier")}
            << QStringList{QStringLiteral("Courier")};
        // Only a bracket at the end of the name counts as a foundry; one inside the name stays.
        QTest::newRow("brackets inside a name stay")
            << QStringList{QStringLiteral("Sans [Bold] Text")} << QStringList{QStringLiteral("Sans [Bold] Text")};
        QTest::newRow("none") << QStringList{} << QStringList{};
    }

    void everyFamilyIsListedOnceWithoutItsFoundry()
    {
        QFETCH(QStringList, families);
        QFETCH(QStringList, listed);
        QCOMPARE(FontFamilies::listed(families), listed);
    }

    // A long family name in the list must not push the list over the check box, and the
    // default caret-line colour reads as a colour, not "Custom".
    void theOptionsDialogShowsItsEditorControlsUncovered()
    {
        QTemporaryDir folder;
        TdmCommon common(folder.path());
        TfrmOptions dialog(common);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* fonts = dialog.findChild<QFontComboBox*>(QStringLiteral("edtFont"));
        auto* fixedPitchOnly = dialog.findChild<QCheckBox*>(QStringLiteral("cbFixedPitchOnly"));
        const QRect fontsArea(fonts->mapTo(&dialog, QPoint()), fonts->size());
        const QRect boxArea(fixedPitchOnly->mapTo(&dialog, QPoint()), fixedPitchOnly->size());
        // Both rectangles are mapped into dialog coordinates, so the overlap test compares like
        // with like.
        QVERIFY(!fontsArea.intersects(boxArea));
        QCOMPARE(dialog.findChild<TColorComboBox*>(QStringLiteral("edtRowColor"))->currentText(),
                 QStringLiteral("Light Yellow"));
    }

    void aFontListKeepsItsChoiceWhenTidied()
    {
        QFontComboBox fonts;
        // The last item is chosen so that the choice is known before tidying changes the list.
        const QString chosen = fonts.itemText(fonts.count() - 1);
        fonts.setCurrentIndex(fonts.count() - 1);
        FontFamilies::tidy(fonts);
        QCOMPARE(fonts.currentText(), FontFamilies::withoutFoundry(chosen));
        QStringList shown;
        for (int index = 0; index < fonts.count(); ++index)
            shown.append(fonts.itemText(index));
        // Listing the tidied items changes nothing, so no tags or duplicates are left in the box.
        QCOMPARE(shown, FontFamilies::listed(shown));
    }
};

TESSALY_TEST_MAIN(TestFontFamilies)
#include "tst_fontfamilies.moc"
