/*
 * Tests TfrmMessageBox, which Setup fills with a kind, a heading, a button set and a text, and
 * which may be set up again and again. The designed box is 307 pixels high, with a text view at
 * (16, 88), 470 by 145. An empty text hides the view and shrinks the box. A long heading moves the
 * view down and shortens it, and a short text gets a view of its own height. The tests also cover
 * the button sets and their results, the default button, the clipboard copy, engine errors, the
 * header band's colours and links opened through the desktop.
 */
#include "TestEnvironment.h"
#include "UrlCatcher.h"

#include "controls/TfrmMessageBox.h"
#include "engine/EngineError.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

// Receives the links the box hands to the desktop instead of opening a browser.
class TestMessageBox : public QObject
{
    Q_OBJECT
private:
    // Looks the view up by its object name. The tests dereference the result directly, so a
    // renamed view fails as a crash rather than as a comparison.
    static QTextBrowser* textView(TfrmMessageBox& box)
    {
        return box.findChild<QTextBrowser*>("mmText");
    }
    static QPushButton* button(TfrmMessageBox& box, const char* name)
    {
        return box.findChild<QPushButton*>(name);
    }
    // 120 wide characters make the heading take 16 more pixels of height, as
    // longHeadingMovesTextDownAndShortensIt measures.
    static QString longHeading() { return QString(120, u'W'); }
    // A text longer than the designed text view shows.
    static QString longText() { return QStringList(20, QStringLiteral("line")).join(u'\n'); }

private Q_SLOTS:
    // A hidden view leaves 24 pixels of the box, so the box shrinks from 307 to 307 - (145 - 24) =
    // 186. Two rounds check that hiding and restoring can be repeated, not only done once.
    void emptyTextHidesViewAndShrinksUntilNextText()
    {
        TfrmMessageBox box;
        box.Setup(TMessageKind::Error, "Short", TMessageButtons::OK, longText());
        QCOMPARE(box.height(), 307);
        QVERIFY(!textView(box)->isHidden());
        QCOMPARE(textView(box)->geometry(), QRect(16, 88, 470, 145));

        for (int round = 0; round < 2; ++round) {
            box.Setup(TMessageKind::Error, "Short", TMessageButtons::OK, QString());
            QVERIFY(textView(box)->isHidden());
            QCOMPARE(box.height(), 307 - (145 - 24));

            box.Setup(TMessageKind::Error, "Short", TMessageButtons::OK, longText());
            QVERIFY(!textView(box)->isHidden());
            QCOMPARE(box.height(), 307);
            QCOMPARE(textView(box)->geometry(), QRect(16, 88, 470, 145));
        }
    }

    // With the long heading the view was 129 high, so hiding shrinks by 129 - 24 to 202. Going
    // back to a short heading with text must still reach 307, so the shrunken height must not
    // become the new base.
    void sizeComesBackWhenHeadingLengthChangesWhileHidden()
    {
        TfrmMessageBox box;
        box.Setup(TMessageKind::Error, longHeading(), TMessageButtons::OK, longText());
        box.Setup(TMessageKind::Error, "Short", TMessageButtons::OK, QString());
        QCOMPARE(box.height(), 307 - (129 - 24));
        box.Setup(TMessageKind::Error, "Short", TMessageButtons::OK, longText());
        QCOMPARE(box.height(), 307);
    }

    // The heading's extra 16 pixels are taken from the view: its top goes from 88 to 104 and its
    // height from 145 to 129, while the box stays at 307.
    void longHeadingMovesTextDownAndShortensIt()
    {
        TfrmMessageBox box;
        box.Setup(TMessageKind::Warning, "Short", TMessageButtons::OK, longText());
        const QRect shortGeometry = textView(box)->geometry();
        box.Setup(TMessageKind::Warning, longHeading(), TMessageButtons::OK, longText());
        const QRect longGeometry = textView(box)->geometry();
        QCOMPARE(longGeometry.top(), shortGeometry.top() + 16);
        QCOMPARE(longGeometry.height(), shortGeometry.height() - 16);
        QCOMPARE(longGeometry, QRect(16, 104, 470, 129));
        QCOMPARE(box.height(), 307);
    }

    void aShortTextGetsAViewJustItsSize_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<int>("designedHeight");
        QTest::newRow("short heading") << QStringLiteral("Short") << 145;
        QTest::newRow("long heading") << longHeading() << 129;
    }

    // After showing, the view fits one line: under half its designed height and with no scroll
    // range. The box shrinks by exactly what the view lost, and the bottom panel stays below the
    // view. A long text then restores the designed sizes.
    void aShortTextGetsAViewJustItsSize()
    {
        QFETCH(QString, heading);
        QFETCH(int, designedHeight);
        TfrmMessageBox box;
        box.Setup(TMessageKind::Error, heading, TMessageButtons::OK, QStringLiteral("One line of text."));
        box.show();
        QTextBrowser* view = textView(box);
        QVERIFY(view->height() < designedHeight / 2);
        QCOMPARE(view->verticalScrollBar()->maximum(), 0);
        QCOMPARE(box.height(), 307 - (designedHeight - view->height()));
        QVERIFY(box.findChild<QWidget*>("pnlBottom")->geometry().top() > view->geometry().bottom());

        box.Setup(TMessageKind::Error, heading, TMessageButtons::OK, longText());
        QCOMPARE(view->height(), designedHeight);
        QCOMPARE(box.height(), 307);
    }

    void kinds_data()
    {
        QTest::addColumn<TMessageKind>("kind");
        QTest::addColumn<QString>("caption");
        QTest::newRow("error") << TMessageKind::Error << "Error";
        QTest::newRow("warning") << TMessageKind::Warning << "Warning";
        QTest::newRow("save script") << TMessageKind::SaveScript << "Save SQL Script";
    }

    void kinds()
    {
        QFETCH(TMessageKind, kind);
        QFETCH(QString, caption);
        TfrmMessageBox box;
        box.Setup(kind, "Heading", TMessageButtons::OK, "text");
        QCOMPARE(box.windowTitle(), caption);
        QCOMPARE(box.findChild<QLabel*>("lblCaption")->text(), QString("Heading"));
        QVERIFY(!box.findChild<QLabel*>("imgHeader")->pixmap().isNull());
    }

    // Yes and No; with Cancel, Yes, No and Cancel from left to right and Esc is Cancel.
    void answers_data()
    {
        QTest::addColumn<bool>("withCancel");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        // btnOK reads Yes. Without Cancel, btnCancel reads No and rejects, while btnNo stays
        // hidden. With Cancel, btnNo gives TfrmMessageBox::NoResult.
        QTest::newRow("Yes") << false << "btnOK" << int(QDialog::Accepted);
        QTest::newRow("No") << false << "btnCancel" << int(QDialog::Rejected);
        QTest::newRow("Esc") << false << "escape" << int(QDialog::Rejected);
        QTest::newRow("with Cancel: Yes") << true << "btnOK" << int(QDialog::Accepted);
        QTest::newRow("with Cancel: No") << true << "btnNo" << TfrmMessageBox::NoResult;
        QTest::newRow("with Cancel: Cancel") << true << "btnCancel" << int(QDialog::Rejected);
        QTest::newRow("with Cancel: Esc") << true << "escape" << int(QDialog::Rejected);
    }

    void answers()
    {
        QFETCH(bool, withCancel);
        QFETCH(QString, action);
        QFETCH(int, result);
        TfrmMessageBox box;
        box.Setup(TMessageKind::SaveScript, "Save changes?",
                  withCancel ? TMessageButtons::YesNoCancel : TMessageButtons::YesNo, QString());
        QCOMPARE(button(box, "btnOK")->text(), QString("Yes"));
        if (withCancel) {
            QCOMPARE(button(box, "btnNo")->text(), QString("No"));
            QCOMPARE(button(box, "btnCancel")->text(), QString("Cancel"));
            QVERIFY(button(box, "btnOK")->x() < button(box, "btnNo")->x());
            QVERIFY(button(box, "btnNo")->x() < button(box, "btnCancel")->x());
        } else {
            // A lone Yes/No pair sits at 321, left of the 412 where a single OK stands in
            // okAloneAfterQuestion.
            QCOMPARE(button(box, "btnOK")->x(), 321);
            QCOMPARE(button(box, "btnCancel")->text(), QString("No"));
            QVERIFY(button(box, "btnNo")->isHidden());
        }
        box.open();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTRY_COMPARE(QApplication::focusWidget(), button(box, "btnOK"));
        // "escape" is a pseudo-action for the rows that press Esc instead of clicking a button.
        if (action == "escape")
            QTest::keyClick(&box, Qt::Key_Escape);
        else
            QTest::mouseClick(button(box, action.toLatin1().constData()), Qt::LeftButton);
        QVERIFY(!box.isVisible());
        QCOMPARE(box.result(), result);
    }

    // A question whose Yes destroys something: Enter answers No.
    void enterAnswersNoWhereNoIsTheDefault()
    {
        TfrmMessageBox box;
        box.Setup(TMessageKind::Warning, "Replace?", TMessageButtons::YesNoDefaultNo, QString());
        box.open();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // btnCancel reads No here, so focus on it makes Return reject.
        QTRY_COMPARE(QApplication::focusWidget(), button(box, "btnCancel"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!box.isVisible());
        QCOMPARE(box.result(), int(QDialog::Rejected));
        // Setting the box up again must return the default to btnOK, so YesNoDefaultNo does not
        // carry over.
        box.Setup(TMessageKind::SaveScript, "Save?", TMessageButtons::YesNoCancel, QString());
        QVERIFY(button(box, "btnOK")->isDefault());
        QVERIFY(!button(box, "btnCancel")->isDefault());
    }

    // A plain OK after a three-button question must reset btnOK's text and position and hide both
    // extra buttons.
    void okAloneAfterQuestion()
    {
        TfrmMessageBox box;
        box.Setup(TMessageKind::SaveScript, "Save?", TMessageButtons::YesNoCancel, QString());
        box.Setup(TMessageKind::Error, "Failed", TMessageButtons::OK, "text");
        QCOMPARE(button(box, "btnOK")->text(), QString("OK"));
        QCOMPARE(button(box, "btnOK")->x(), 412);
        QVERIFY(button(box, "btnCancel")->isHidden());
        QVERIFY(button(box, "btnNo")->isHidden());
    }

    void copyToClipboardGivesHeadingEmptyLineText()
    {
        TfrmMessageBox box;
        box.Setup(TMessageKind::Error, "Heading H", TMessageButtons::OK, "line T1\nline T2");
        box.show();
        QTest::mouseClick(box.findChild<QToolButton*>("btnCopyToClipboard"), Qt::LeftButton);
        // The copy joins heading, an empty line and the text with newlines.
        QCOMPARE(QApplication::clipboard()->text(), QString("Heading H\n\nline T1\nline T2"));
    }

    void engineErrorShowsLevelStateLineAndOneLinePerError()
    {
        TfrmMessageBox box;
        QCOMPARE(TfrmMessageBox::shared(), &box);
        const dal::EngineError error(25501, "There was an error parsing the query.", 16, 1, 3,
                                     {{25501, "There was an error parsing the query."},
                                      {25502, "Token in error = FORM"}});
        QString heading;
        QString text;
        QTimer::singleShot(0, &box, [&] {
            heading = box.findChild<QLabel*>("lblCaption")->text();
            text = textView(box)->toPlainText();
            QTest::keyClick(&box, Qt::Key_Return);
        });
        ShowEngineError(error);
        QCOMPARE(heading, QString("Level 16, State 1, Line 3"));
        QCOMPARE(text, QString("SQL error 25501: There was an error parsing the query.\n"
                               "SQL error 25502: Token in error = FORM"));
        QCOMPARE(box.windowTitle(), QString("Error"));
    }

    void headerBand_data()
    {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<QColor>("colour");
        const QColor frame(101, 147, 207);
        // The header is 503 by 46. A 1-pixel frame lines its top, left and right edges, with x 502
        // the last column. Row 1 and column 1 inside stay white. From row 2 to row 45 a gradient
        // darkens, and row 45 has no frame.
        QTest::newRow("frame top") << QPoint(250, 0) << frame;
        QTest::newRow("frame left") << QPoint(0, 30) << frame;
        QTest::newRow("frame right") << QPoint(502, 45) << frame;
        QTest::newRow("row 1 stays white") << QPoint(480, 1) << QColor(Qt::white);
        QTest::newRow("column 1 stays white") << QPoint(1, 30) << QColor(Qt::white);
        QTest::newRow("row 2") << QPoint(480, 2) << QColor(225, 238, 255);
        QTest::newRow("row 10") << QPoint(480, 10) << QColor(216, 233, 255);
        QTest::newRow("row 30") << QPoint(2, 30) << QColor(193, 220, 255);
        QTest::newRow("row 45, last") << QPoint(480, 45) << QColor(176, 211, 255);
    }

    void headerBand()
    {
        QFETCH(QPoint, pixel);
        QFETCH(QColor, colour);
        TfrmMessageBox box;
        box.Setup(TMessageKind::Error, "Heading", TMessageButtons::OK, "text");
        QWidget* header = box.findChild<QWidget*>("pnlHeader");
        QCOMPARE(header->size(), QSize(503, 46));
        const QImage shown = header->grab().toImage();
        // Only rgb is compared, so the alpha of the grabbed image does not matter.
        QCOMPARE(shown.pixelColor(pixel).rgb(), colour.rgb());
    }

    void linkInTextOpensWithTheDesktop()
    {
        // The catcher collects https links the box hands on, in catcher.opened, so no browser is
        // needed.
        UrlCatcher catcher(QStringLiteral("https"));
        TfrmMessageBox box;
        const QString text = "Read https://example.org/help for more.";
        box.Setup(TMessageKind::Warning, "Heading", TMessageButtons::OK, text);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTextBrowser* view = textView(box);
        QTextCursor inLink(view->document());
        // Two characters into "example" lies inside the link, so the centre of that cursor
        // rectangle is a point on it.
        inLink.setPosition(text.indexOf("example") + 2);
        const QPoint point = view->cursorRect(inLink).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl("https://example.org/help")});
        // Clicking must not navigate the view away from the text.
        QCOMPARE(view->toPlainText(), text);
    }
};

TESSALY_TEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
