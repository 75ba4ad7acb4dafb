/*
 * Drives the find dialog as a user would. It checks the dialog's fixed layout, how Prepare fills
 * the controls from search parameters, recent texts, a mode and a proposed text, and what Find and
 * Cancel hand back. Each test gets a fresh dialog from init, so captions and enabled states start
 * as designed. Tests that type, click or tab call showDialog first, so the dialog is active and
 * keyboard focus is real. Prepare is given the test's own recent-text list, and the dialog changes
 * that same list on Find. The last test calls RecentSearchTexts::add directly to check its
 * twelve-entry limit.
 */
#include "TestEnvironment.h"

#include "search/RecentSearchTexts.h"
#include "search/TfrmFind.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

// Every field is set and the booleans are mixed, so a test can tell which values the dialog passed
// through and which it changed.
TSearchParams someParams()
{
    TSearchParams params;
    params.Text = QStringLiteral("old");
    params.MatchCase = true;
    params.Column = 3;
    params.StartRow = 7;
    params.WholeWord = false;
    params.SelectedColumnOnly = true;
    params.FromTop = true;
    params.MatchingLines = false;
    return params;
}

} // namespace

// QtTest prints this when a QCOMPARE of two TSearchParams fails; it frees the qstrdup copy with
// delete[]. The booleans go through QString::arg as ints, so they print as 1 or 0.
char* toString(const TSearchParams& params)
{
    return qstrdup(QStringLiteral("Text '%1' MatchCase %2 Column %3 StartRow %4 WholeWord %5 SelectedColumnOnly %6 "
                                  "FromTop %7 MatchingLines %8")
                       .arg(params.Text)
                       .arg(params.MatchCase)
                       .arg(params.Column)
                       .arg(params.StartRow)
                       .arg(params.WholeWord)
                       .arg(params.SelectedColumnOnly)
                       .arg(params.FromTop)
                       .arg(params.MatchingLines)
                       .toUtf8()
                       .constData());
}

class TestFind : public QObject
{
    Q_OBJECT

private:
    // Created in init and destroyed in cleanup, so no control state carries from one test to the
    // next.
    std::unique_ptr<TfrmFind> m_dialog;

    template <typename Control>
    Control* control(const char* name) const
    {
        // A missing object name stops the whole run with qFatal, because every caller dereferences
        // the result straight away.
        auto* found = m_dialog->findChild<Control*>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    QComboBox* cbText() const { return control<QComboBox>("cbText"); }
    QCheckBox* check(const char* name) const { return control<QCheckBox>(name); }
    QPushButton* btnFind() const { return control<QPushButton>("btnFind"); }

    // A click on the box itself: the check box ends where its caption ends.
    void clickCheck(const char* name) const
    {
        QCheckBox* box = check(name);
        // The click point is half the box's height in from the left and the top; for a box 20
        // pixels high it lands at (10, 10).
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
    }

    void showDialog()
    {
        // open() shows the dialog without blocking, so the test goes on running while it is up.
        m_dialog->open();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    }

private Q_SLOTS:
    // Each test starts with a dialog that has never been prepared or shown.
    void init() { m_dialog = std::make_unique<TfrmFind>(); }
    void cleanup() { m_dialog.reset(); }

    void looksAsDesigned()
    {
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Find"));
        QCOMPARE(m_dialog->width(), 427);
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        QCOMPARE(m_dialog->minimumSize(), m_dialog->maximumSize());
        // No empty band below the controls: the last option ends within the margin.
        m_dialog->layout()->activate();
        const int margin = m_dialog->layout()->contentsMargins().bottom();
        // geometry().bottom() is the box's last pixel row. With a bottom margin of 9, the gap may
        // be at most 17 pixels; the dialog's height goes into the failure message.
        QVERIFY2(m_dialog->height() - check("cbFilterMatchingLines")->geometry().bottom() <= margin + 8,
                 qPrintable(QString::number(m_dialog->height())));
        QCOMPARE(check("cbMatchCase")->text(), QStringLiteral("Match &case"));
        QCOMPARE(check("cbMatchText")->text(), QStringLiteral("Match &whole word"));
        QCOMPARE(check("cbSearchFromTop")->text(), QStringLiteral("&Search from top"));
        QCOMPARE(check("cbSelectedColumn")->text(), QStringLiteral("Search in selected c&olumn only"));
        QCOMPARE(check("cbFilterMatchingLines")->text(), QStringLiteral("Display/highlight &matching lines"));
        QCOMPARE(btnFind()->text(), QStringLiteral("Find"));
        // As the default button, Find is what Return in the text field triggers.
        QVERIFY(btnFind()->isDefault());
        QCOMPARE(control<QPushButton>("btnCancel")->text(), QStringLiteral("Cancel"));
        // Twelve matches the number of texts RecentSearchTexts::add keeps.
        QCOMPARE(cbText()->maxVisibleItems(), 12);
    }

    void prepareFillsTheControls()
    {
        QStringList recent{QStringLiteral("newest"), QStringLiteral("older")};
        m_dialog->Prepare(someParams(), recent, TfrmFind::Mode::Grid, QStringLiteral("proposed"));
        // The proposed text wins over the newest recent text.
        QCOMPARE(cbText()->currentText(), QStringLiteral("proposed"));
        // Only the recent texts become list items; the proposed text is not added as an item.
        QCOMPARE(cbText()->count(), 2);
        QCOMPARE(cbText()->itemText(0), QStringLiteral("newest"));
        QVERIFY(check("cbMatchCase")->isChecked());
        QVERIFY(!check("cbMatchText")->isChecked());
        QVERIFY(check("cbSearchFromTop")->isChecked());
        QVERIFY(check("cbSelectedColumn")->isChecked());
        QVERIFY(!check("cbFilterMatchingLines")->isChecked());
        // params() returns the given parameters right after Prepare, before any Find.
        QCOMPARE(m_dialog->params(), someParams());
        QCOMPARE(m_dialog->SearchText(), QStringLiteral("proposed"));
    }

    void proposedTextFallsBackToTheNewestRecentText()
    {
        QStringList recent{QStringLiteral("newest"), QStringLiteral("older")};
        // {} passes default TSearchParams. With an empty proposed text, the field takes recent[0].
        m_dialog->Prepare({}, recent, TfrmFind::Mode::Editor, QString());
        QCOMPARE(cbText()->currentText(), QStringLiteral("newest"));
        QVERIFY(btnFind()->isEnabled());

        QStringList none;
        // With no recent texts either, the field stays empty and Find starts disabled.
        m_dialog->Prepare({}, none, TfrmFind::Mode::Editor, QString());
        QCOMPARE(cbText()->currentText(), QString());
        QVERIFY(!btnFind()->isEnabled());
    }

    void modesSetTheOptions_data()
    {
        // The mode is stored as an int and cast back to TfrmFind::Mode in the test.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("columnEnabled");
        QTest::addColumn<bool>("linesEnabled");
        QTest::addColumn<QString>("linesCaption");
        QTest::newRow("grid") << int(TfrmFind::Mode::Grid) << true << true << "Display matching lines only";
        QTest::newRow("text") << int(TfrmFind::Mode::Text) << false << true << "Highlight first 100 matches";
        // In Editor mode the caption is the designed one here only because the dialog is fresh;
        // see editorModeKeepsTheLastCaption.
        QTest::newRow("editor") << int(TfrmFind::Mode::Editor) << false << false << "Display/highlight &matching lines";
    }

    void modesSetTheOptions()
    {
        QFETCH(int, mode);
        QFETCH(bool, columnEnabled);
        QFETCH(bool, linesEnabled);
        QFETCH(QString, linesCaption);
        QStringList recent;
        m_dialog->Prepare({}, recent, TfrmFind::Mode(mode), QStringLiteral("x"));
        QCOMPARE(check("cbSelectedColumn")->isEnabled(), columnEnabled);
        QCOMPARE(check("cbFilterMatchingLines")->isEnabled(), linesEnabled);
        QCOMPARE(check("cbFilterMatchingLines")->text(), linesCaption);
    }

    void editorModeKeepsTheLastCaption()
    {
        QStringList recent;
        m_dialog->Prepare({}, recent, TfrmFind::Mode::Text, QStringLiteral("x"));
        // Editor mode disables the option but sets no caption, so the Text-mode caption from the
        // first Prepare stays.
        m_dialog->Prepare({}, recent, TfrmFind::Mode::Editor, QStringLiteral("x"));
        QCOMPARE(check("cbFilterMatchingLines")->text(), QStringLiteral("Highlight first 100 matches"));
        QVERIFY(!check("cbFilterMatchingLines")->isEnabled());
    }

    void showingSelectsTheWholeText()
    {
        QStringList recent;
        m_dialog->Prepare({}, recent, TfrmFind::Mode::Grid, QStringLiteral("select me"));
        showDialog();
        // QTRY_COMPARE polls, since focus may reach the field only after the window becomes
        // active.
        QTRY_COMPARE(QApplication::focusWidget(), cbText());
        // Showing selects the whole text, so typing replaces it; the typing tests below rely on
        // this.
        QCOMPARE(cbText()->lineEdit()->selectedText(), QStringLiteral("select me"));
    }

    void tabWalksTheControlsInOrder()
    {
        QStringList recent;
        m_dialog->Prepare({}, recent, TfrmFind::Mode::Grid, QStringLiteral("x"));
        showDialog();
        QStringList order{QApplication::focusWidget()->objectName()};
        // Seven Tab presses visit the eight widgets, starting from the focused text field.
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order, (QStringList{"cbText", "cbMatchCase", "cbMatchText", "cbSearchFromTop", "cbSelectedColumn",
                                     "cbFilterMatchingLines", "btnFind", "btnCancel"}));
    }

    void onlyBlanksDisableFind()
    {
        QStringList recent;
        m_dialog->Prepare({}, recent, TfrmFind::Mode::Grid, QStringLiteral("abc"));
        showDialog();
        // Typing replaces the selected "abc", which leaves only blanks.
        QTest::keyClicks(cbText()->lineEdit(), QStringLiteral("   "));
        QVERIFY(!btnFind()->isEnabled());
        // Return with Find disabled does not accept, so the dialog stays open.
        QTest::keyClick(cbText()->lineEdit(), Qt::Key_Return);
        QVERIFY(m_dialog->isVisible());
        // "   a" has a non-blank character, so Find is enabled again even though the text still
        // starts with blanks.
        QTest::keyClicks(cbText()->lineEdit(), QStringLiteral("a"));
        QVERIFY(btnFind()->isEnabled());
    }

    void findTakesTheTextAsTypedAndTheOptions()
    {
        QStringList recent{QStringLiteral("first"), QStringLiteral("Second")};
        // An empty proposed text shows "first". It is selected on show, so the typed text replaces
        // it.
        m_dialog->Prepare(someParams(), recent, TfrmFind::Mode::Grid, QString());
        showDialog();
        QTest::keyClicks(cbText()->lineEdit(), QStringLiteral(" second "));
        // The mouse turns MatchCase from true to false.
        clickCheck("cbMatchCase");
        // Tab and then Space turn WholeWord from false to true by keyboard.
        QTest::keyClick(check("cbMatchCase"), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), check("cbMatchText"));
        QTest::keyClick(check("cbMatchText"), Qt::Key_Space);
        QTest::keyClick(cbText()->lineEdit(), Qt::Key_Return);

        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        TSearchParams expected = someParams();
        // The text is kept exactly as typed, blanks included.
        expected.Text = QStringLiteral(" second ");
        expected.MatchCase = false;
        expected.WholeWord = true;
        QCOMPARE(m_dialog->params(), expected);
        // " second " is new and goes to the top. "Second" stays, because the blanks make the two
        // texts differ.
        QCOMPARE(recent, (QStringList{QStringLiteral(" second "), QStringLiteral("first"), QStringLiteral("Second")}));
    }

    void findMovesAnEqualTextToTheTop()
    {
        QStringList recent{QStringLiteral("first"), QStringLiteral("Second")};
        // "SECOND" equals "Second" ignoring case, so it replaces that entry and moves to the top
        // in the case just used.
        m_dialog->Prepare({}, recent, TfrmFind::Mode::Grid, QStringLiteral("SECOND"));
        showDialog();
        QTest::mouseClick(btnFind(), Qt::LeftButton);
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        QCOMPARE(recent, (QStringList{QStringLiteral("SECOND"), QStringLiteral("first")}));
    }

    void cancelChangesNothing()
    {
        QStringList recent{QStringLiteral("first")};
        m_dialog->Prepare(someParams(), recent, TfrmFind::Mode::Grid, QStringLiteral("new text"));
        showDialog();
        clickCheck("cbMatchCase");
        QVERIFY(!check("cbMatchCase")->isChecked());
        // Escape rejects the dialog. The unchecked MatchCase is not copied into params(), and the
        // recent list stays as it was.
        QTest::keyClick(cbText()->lineEdit(), Qt::Key_Escape);
        QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_dialog->params(), someParams());
        QCOMPARE(recent, QStringList{QStringLiteral("first")});
    }

    void recentTextsKeepTwelve_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("after");
        QStringList twelve;
        // Twelve entries, newest first: "12", "11", …, "1".
        for (int i = 12; i >= 1; --i)
            twelve << QString::number(i);
        // Adding "13" keeps the first eleven entries and drops "1", the oldest.
        QStringList thirteenth = twelve.mid(0, 11);
        thirteenth.prepend(QStringLiteral("13"));
        QStringList older = twelve;
        // Index 9 holds "3". Removing it and prepending "3" gives the move to the top, and the
        // count stays twelve.
        older.removeAt(9);
        older.prepend(QStringLiteral("3"));
        QTest::newRow("first text") << QStringList() << "a" << QStringList{"a"};
        QTest::newRow("thirteenth pushes the oldest out") << twelve << "13" << thirteenth;
        QTest::newRow("an older text moves to the top") << twelve << "3" << older;
        // Matching ignores letter case; the added spelling replaces the old one.
        QTest::newRow("in any letter case") << QStringList{"abc", "Def"} << "DEF" << QStringList{"DEF", "abc"};
    }

    void recentTextsKeepTwelve()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, text);
        QFETCH(QStringList, after);
        RecentSearchTexts::add(before, text);
        QCOMPARE(before, after);
    }
};

TESSALY_TEST_MAIN(TestFind)
#include "tst_tfrmfind.moc"
