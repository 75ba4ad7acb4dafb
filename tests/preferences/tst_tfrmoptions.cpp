/*
 * Tests the options dialog through its controls. init builds a TdmCommon on a fresh temporary
 * folder, each test shows a TfrmOptions on it and drives it with clicks and keys, and then checks
 * the options record and the lines of settings.ini. Helpers find controls by object name, click
 * list items at their visual centre, and type into spin edits after selecting their text.
 * ModalCloser handles the modal boxes that OK or the main window's action open.
 */
#include "TestEnvironment.h"

#include "ModalCloser.h"
#include "controls/TColorComboBox.h"
#include "controls/THeaderPanel.h"
#include "controls/THelpRouter.h"
#include "controls/TSpinEdit.h"
#include "core/TdmCommon.h"
#include "preferences/TfrmOptions.h"
#include "shell/TfrmMain.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

template <typename Control>
Control* control(QWidget& dialog, const char* name)
{
    // The Q_ASSERT is active only in debug builds, where a renamed control fails here rather than
    // at a later dereference.
    auto* found = dialog.findChild<Control*>(QLatin1String(name));
    Q_ASSERT(found);
    return found;
}

QByteArray fileBytes(const QString& fileName)
{
    QFile file(fileName);
    // A file that cannot be opened gives an empty array, so the contains checks fail instead of
    // erroring.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Private families are skipped. An empty result when no fixed-pitch family exists makes the test
// skip its font comparison.
QString firstFixedPitchFamily()
{
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isFixedPitch(family) && !QFontDatabase::isPrivateFamily(family))
            return family;
    }
    return QString();
}

// A proportional family with Latin letters among those the font box lists: not a symbol font
// (Standard Symbols PS, D050000L), and named as the box names it.
QString proportionalFamilyListedIn(const QFontComboBox& fonts)
{
    // The search walks the box's own items, so the returned name is spelled exactly as findText
    // expects.
    for (int index = 0; index < fonts.count(); ++index) {
        const QString family = fonts.itemText(index);
        if (!QFontDatabase::isFixedPitch(family) && QFontDatabase::writingSystems(family).contains(QFontDatabase::Latin))
            return family;
    }
    return QString();
}

// Only these seven fields are compared; resultsBelowEditor and reopenLastSession are checked
// separately.
void compareOptions(const TAppOptions& actual, const TAppOptions& expected)
{
    QCOMPARE(actual.EditorOptions.fontName, expected.EditorOptions.fontName);
    QCOMPARE(actual.EditorOptions.fontSize, expected.EditorOptions.fontSize);
    QCOMPARE(actual.EditorOptions.tabSize, expected.EditorOptions.tabSize);
    QCOMPARE(actual.EditorOptions.highlightRow, expected.EditorOptions.highlightRow);
    QCOMPARE(actual.EditorOptions.rowColor, expected.EditorOptions.rowColor);
    QCOMPARE(actual.displayMaxText, expected.displayMaxText);
    QCOMPARE(actual.displayMaxBinary, expected.displayMaxBinary);
}

void clickItem(QListWidget* list, int row)
{
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

void typeInto(TSpinEdit* edit, const QString& text)
{
    // Selecting all first makes the typed text replace the value instead of adding to it.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

class TestOptionsDialog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<TdmCommon> m_common;

    QString settingsFile() const { return m_folder->filePath(QStringLiteral("settings.ini")); }

    static void showDialog(TfrmOptions& dialog)
    {
        dialog.show();
        // Waiting until the window is active lets the focus checks and key clicks reach it.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
    }

    // Changes every control of both pages away from the default options.
    static void changeEveryControl(TfrmOptions& dialog)
    {
        typeInto(control<TSpinEdit>(dialog, "edtFontSize"), QStringLiteral("14"));
        typeInto(control<TSpinEdit>(dialog, "edtTabSize"), QStringLiteral("8"));
        QTest::mouseClick(control<QRadioButton>(dialog, "rbHighlightRowFalse"), Qt::LeftButton);
        // Key_Up moves the colour one entry up the list; okWritesTheRecordAndTheSettingsFile
        // expects this to give White.
        QTest::keyClick(control<TColorComboBox>(dialog, "edtRowColor"), Qt::Key_Up);
        QTest::mouseClick(control<QCheckBox>(dialog, "cbFixedPitchOnly"), Qt::LeftButton);
        auto* fonts = control<QFontComboBox>(dialog, "edtFont");
        // Taking the other end of the list changes the font whatever entry was current.
        fonts->setCurrentIndex(fonts->currentIndex() == 0 ? fonts->count() - 1 : 0);
        // Item 1 opens the query results page, where the next two edits live.
        clickItem(control<QListWidget>(dialog, "lbOptionList"), 1);
        typeInto(control<TSpinEdit>(dialog, "edtTextWidth"), QStringLiteral("1000"));
        typeInto(control<TSpinEdit>(dialog, "edtBinaryWidth"), QStringLiteral("16"));
    }

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        m_common = std::make_unique<TdmCommon>(m_folder->path());
    }

    // Only the common object is reset; the next init's make_unique replaces the folder, deleting
    // the old one.
    void cleanup() { m_common.reset(); }

    void opensWithTheRecordOnTheEditorPage()
    {
        const QString fixedFont = firstFixedPitchFamily();
        TAppOptions& options = m_common->options();
        // The fields are font, size 12, tab 8, no highlight, and colour 0x0000FF, which the check
        // below expects to show as "Red".
        options.EditorOptions = {fixedFont, 12, 8, false, 0x0000FF};
        options.displayMaxText = 1000;
        options.displayMaxBinary = 16;
        TfrmOptions dialog(*m_common);
        showDialog(dialog);

        QCOMPARE(dialog.windowTitle(), QStringLiteral("Options"));
        QCOMPARE(dialog.size(), QSize(631, 338));
        QCOMPARE(control<THeaderPanel>(dialog, "pnlHeader")->caption(), QStringLiteral("General options"));
        // With the tab bar hidden, pages are chosen only through lbOptionList.
        QVERIFY(control<QTabWidget>(dialog, "pgcMain")->tabBar()->isHidden());
        QCOMPARE(control<QTabWidget>(dialog, "pgcMain")->currentIndex(), 0);
        QCOMPARE(control<QListWidget>(dialog, "lbOptionList")->currentRow(), 0);
        QTRY_COMPARE(QApplication::focusWidget(), control<QFontComboBox>(dialog, "edtFont"));

        QVERIFY(control<QCheckBox>(dialog, "cbFixedPitchOnly")->isChecked());
        if (!fixedFont.isEmpty())
            QCOMPARE(control<QFontComboBox>(dialog, "edtFont")->currentFont().family(), fixedFont);
        QCOMPARE(control<TSpinEdit>(dialog, "edtFontSize")->value(), 12);
        QCOMPARE(control<TSpinEdit>(dialog, "edtTabSize")->value(), 8);
        QVERIFY(control<QRadioButton>(dialog, "rbHighlightRowFalse")->isChecked());
        QVERIFY(!control<QRadioButton>(dialog, "rbHighlightRowTrue")->isChecked());
        QCOMPARE(control<TColorComboBox>(dialog, "edtRowColor")->currentText(), QStringLiteral("Red"));
        QCOMPARE(control<TSpinEdit>(dialog, "edtTextWidth")->value(), 1000);
        QCOMPARE(control<TSpinEdit>(dialog, "edtBinaryWidth")->value(), 16);

        // Each control carries its own help context number.
        QCOMPARE(THelpRouter::contextOf(control<QPushButton>(dialog, "btnOK")), 31300);
        QCOMPARE(THelpRouter::contextOf(control<QFontComboBox>(dialog, "edtFont")), 31320);
        QCOMPARE(THelpRouter::contextOf(control<TSpinEdit>(dialog, "edtTextWidth")), 31330);
    }

    void clickingAnItemShowsItsPage()
    {
        TfrmOptions dialog(*m_common);
        showDialog(dialog);
        auto* list = control<QListWidget>(dialog, "lbOptionList");
        clickItem(list, 1);
        QCOMPARE(control<THeaderPanel>(dialog, "pnlHeader")->caption(), QStringLiteral("Query results options"));
        QCOMPARE(control<QTabWidget>(dialog, "pgcMain")->currentIndex(), 1);
        QTRY_COMPARE(QApplication::focusWidget(), control<TSpinEdit>(dialog, "edtTextWidth"));
        clickItem(list, 0);
        QCOMPARE(control<THeaderPanel>(dialog, "pnlHeader")->caption(), QStringLiteral("Editor options"));
        QTRY_COMPARE(QApplication::focusWidget(), control<QFontComboBox>(dialog, "edtFont"));
    }

    void typedValuesAreCutToTheirRange_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QByteArray>("key");
        // Each row gives the page, the edit, the typed text, the bound it is cut to and the
        // settings key: for example 100 is cut to 72, and 0 is raised to 1.
        QTest::newRow("font size") << 0 << "edtFontSize" << "100" << 72 << QByteArray("EditorFontSize");
        QTest::newRow("tab width") << 0 << "edtTabSize" << "1" << 2 << QByteArray("EditorTabSize");
        QTest::newRow("text") << 1 << "edtTextWidth" << "9000" << 8192 << QByteArray("DisplayMaxText");
        QTest::newRow("binary") << 1 << "edtBinaryWidth" << "0" << 1 << QByteArray("DisplayMaxBinary");
        QTest::newRow("history size") << 2 << "edtHistorySize" << "99999" << 4096 << QByteArray("QueryHistorySize");
    }

    // Leaving the field cuts the value; so does pressing Enter, which also closes with OK.
    void typedValuesAreCutToTheirRange()
    {
        QFETCH(int, page);
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(int, expected);
        QFETCH(QByteArray, key);
        TfrmOptions dialog(*m_common);
        showDialog(dialog);
        clickItem(control<QListWidget>(dialog, "lbOptionList"), page);
        auto* spinEdit = control<TSpinEdit>(dialog, edit.toLatin1().constData());
        typeInto(spinEdit, typed);
        // Tab moves focus away, which cuts the value.
        QTest::keyClick(spinEdit, Qt::Key_Tab);
        QCOMPARE(spinEdit->value(), expected);

        typeInto(spinEdit, typed);
        QTest::keyClick(spinEdit, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The file must hold a line such as "EditorFontSize=72\n".
        QVERIFY(fileBytes(settingsFile()).contains(key + '=' + QByteArray::number(expected) + '\n'));
    }

    // Off by default: the result pages keep a page of their own unless the user asks. The
    // check box follows the row colour in the Tab order.
    void theEditorPageShowsResultsBelowTheEditor()
    {
        TfrmOptions dialog(*m_common);
        showDialog(dialog);
        auto* below = control<QCheckBox>(dialog, "cbResultsBelowEditor");
        QCOMPARE(below->text(), QStringLiteral("Show results below the editor"));
        QVERIFY(below->isVisible());
        QVERIFY(!below->isChecked());
        control<TColorComboBox>(dialog, "edtRowColor")->setFocus();
        // Tab from the row colour must land on this check box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), below);
        QTest::keyClick(below, Qt::Key_Space);
        control<QPushButton>(dialog, "btnOK")->click();
        QVERIFY(m_common->options().EditorOptions.resultsBelowEditor);
        QVERIFY(fileBytes(settingsFile()).contains("ResultsBelowEditor=TRUE\n"));
    }

    // Off by default, so that the start-up stays as it is unless the user asks.
    void theSessionPageSwitchesReopeningOn()
    {
        TfrmOptions dialog(*m_common);
        showDialog(dialog);
        clickItem(control<QListWidget>(dialog, "lbOptionList"), 2);
        QCOMPARE(control<THeaderPanel>(dialog, "pnlHeader")->caption(), QStringLiteral("Session options"));
        auto* reopen = control<QCheckBox>(dialog, "cbReopenSession");
        QCOMPARE(reopen->text(), QStringLiteral("Reopen the databases of the last session at start"));
        // Opening page 2 moves focus to the check box.
        QTRY_COMPARE(QApplication::focusWidget(), reopen);
        QVERIFY(!reopen->isChecked());
        QTest::keyClick(reopen, Qt::Key_Space);
        control<QPushButton>(dialog, "btnOK")->click();
        QVERIFY(m_common->options().reopenLastSession);
        QVERIFY(fileBytes(settingsFile()).contains("ReopenLastSession=TRUE\n"));
    }

    void okWritesTheRecordAndTheSettingsFile()
    {
        TfrmOptions dialog(*m_common);
        showDialog(dialog);
        changeEveryControl(dialog);
        // The chosen family is read back because which family is chosen depends on the fonts
        // installed.
        const QString chosenFont = control<QFontComboBox>(dialog, "edtFont")->currentFont().family();
        QTest::mouseClick(control<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.isHidden());

        TAppOptions expected;
        expected.EditorOptions = {chosenFont, 14, 8, false, 0xFFFFFF}; // White, above the default "Light Yellow"
        expected.displayMaxText = 1000;
        expected.displayMaxBinary = 16;
        compareOptions(m_common->options(), expected);
        const QByteArray bytes = fileBytes(settingsFile());
        for (const char* line : {"EditorFontSize=14\n", "EditorTabSize=8\n", "EditorHighlightRow=FALSE\n",
                                       "EditorRowColor=16777215\n", "DisplayMaxText=1000\n", "DisplayMaxBinary=16\n"})
            QVERIFY2(bytes.contains(line), line);
        // Only the family's presence is checked, since its name varies from system to system.
        QVERIFY(bytes.contains(chosenFont.toUtf8()));
    }

    void proportionalFontsAreListedOnlyWithoutTheFilter()
    {
        TfrmOptions dialog(*m_common);
        showDialog(dialog);
        auto* fonts = control<QFontComboBox>(dialog, "edtFont");
        auto* fixedPitchOnly = control<QCheckBox>(dialog, "cbFixedPitchOnly");
        // The filter is on when the dialog opens, as the -1 after the second click shows, so this
        // first click lists every family.
        QTest::mouseClick(fixedPitchOnly, Qt::LeftButton);
        const QString proportional = proportionalFamilyListedIn(*fonts);
        if (proportional.isEmpty())
            QSKIP("No proportional font is installed");
        QTest::mouseClick(fixedPitchOnly, Qt::LeftButton);
        QCOMPARE(fonts->findText(proportional), -1);
        QTest::mouseClick(fixedPitchOnly, Qt::LeftButton);
        QVERIFY(fonts->findText(proportional) >= 0);
        fonts->setCurrentIndex(fonts->findText(proportional));
        QTest::mouseClick(control<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
        QCOMPARE(m_common->options().EditorOptions.fontName, proportional);
    }

    void okWithoutChangesKeepsAFontThatIsNotInstalled()
    {
        // A name that is not installed must come through OK unchanged, with no fallback family put
        // in its place.
        m_common->options().EditorOptions.fontName = QStringLiteral("Tessaly Missing Mono");
        TfrmOptions dialog(*m_common);
        showDialog(dialog);
        QTest::mouseClick(control<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
        QCOMPARE(m_common->options().EditorOptions.fontName, QStringLiteral("Tessaly Missing Mono"));
        QVERIFY(fileBytes(settingsFile()).contains("EditorFontName=Tessaly Missing Mono\n"));
    }

    void cancelChangesNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape") << true;
    }

    void cancelChangesNothing()
    {
        QFETCH(bool, escape);
        const TAppOptions before = m_common->options();
        TfrmOptions dialog(*m_common);
        showDialog(dialog);
        changeEveryControl(dialog);
        // Escape is sent to whichever widget has focus.
        if (escape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(control<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.isHidden());
        compareOptions(m_common->options(), before);
        // Cancelling writes no settings file at all.
        QVERIFY(!QFile::exists(settingsFile()));
    }

    void failedSaveShowsTheErrorAndKeepsTheDialogOpen()
    {
        // The old common object goes first, before a new one is built on the blocked path.
        m_common.reset();
        const QString notAFolder = m_folder->filePath(QStringLiteral("plain-file"));
        QFile blocker(notAFolder);
        // A plain file where the folder should be makes the save fail.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        m_common = std::make_unique<TdmCommon>(notAFolder);
        const TAppOptions before = m_common->options();

        TfrmOptions dialog(*m_common);
        showDialog(dialog);
        typeInto(control<TSpinEdit>(dialog, "edtFontSize"), QStringLiteral("20"));
        // The closer exists before the click, so it can handle the error box that the click opens.
        ModalCloser errorBox;
        QTest::mouseClick(control<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
        QVERIFY(errorBox.sawDialog());
        QCOMPARE(errorBox.seenTitle(), QStringLiteral("Error"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(control<TSpinEdit>(dialog, "edtFontSize")->value(), 20);
        compareOptions(m_common->options(), before);
        // The stored setting still holds the old size, not the 20 that was typed.
        QCOMPARE(m_common->settings().read(SettingsKeys::EditorFontSize), before.EditorOptions.fontSize);

        QTest::mouseClick(control<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
        compareOptions(m_common->options(), before);
    }

    void optionsActionShowsTheDialogModally()
    {
        TfrmMain mainWindow;
        auto* actOptions = mainWindow.findChild<QAction*>("actOptions");
        // This closer only checks focus; the size stays 10 afterwards, so nothing was saved.
        ModalCloser cancelled([](QDialog* dialog) {
            QTRY_COMPARE(QApplication::focusWidget(), control<QFontComboBox>(*dialog, "edtFont"));
        });
        actOptions->trigger();
        QVERIFY(cancelled.sawDialog());
        QCOMPARE(cancelled.seenTitle(), QStringLiteral("Options"));
        QCOMPARE(m_common->options().EditorOptions.fontSize, 10);

        ModalCloser accepted([](QDialog* dialog) {
            // This time the size is set and OK is clicked while the dialog is modal.
            control<TSpinEdit>(*dialog, "edtFontSize")->setValue(20);
            QTest::mouseClick(control<QPushButton>(*dialog, "btnOK"), Qt::LeftButton);
        });
        actOptions->trigger();
        QVERIFY(accepted.sawDialog());
        QCOMPARE(m_common->options().EditorOptions.fontSize, 20);
        // The accepted change reaches both the record and the settings file.
        QVERIFY(fileBytes(settingsFile()).contains("EditorFontSize=20\n"));
    }
};

TESSALY_TEST_MAIN(TestOptionsDialog)
#include "tst_tfrmoptions.moc"
