/*
 * Implements the reusable message box on top of TfrmBaseDialog. Setup paints the header for the
 * kind, fills a read-only text view with the message and its clickable links, sizes the view and
 * the dialog to the text, and arranges OK or Yes/No/Cancel. Link clicks go to OpenDocument instead
 * of navigating the view. The first box constructed registers as the shared box through a guarded
 * pointer. The free Show functions reuse that box, or use a temporary one while it is missing or
 * busy.
 */
#include "controls/TfrmMessageBox.h"

#include "controls/DialogImages.h"
#include "controls/TextLinks.h"
#include "core/EngineErrorText.h"
#include "core/Translation.h"
#include "desktop/DesktopOpen.h"
#include "engine/EngineError.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <QtMath>

namespace {

struct KindLook
{
    const char* caption;
    const char* headerText;
    DialogImages::Header image;
};

// Error, and any value outside the listed cases, falls through to the error look.
KindLook lookOf(TMessageKind kind)
{
    switch (kind) {
    case TMessageKind::Warning:
        return {"Warning", "Application warning", DialogImages::Header::Warning};
    case TMessageKind::SaveScript:
        return {"Save SQL Script", "Save SQL script", DialogImages::Header::SaveScript};
    case TMessageKind::Information:
        return {"Information", "Application information", DialogImages::Header::Information};
    case TMessageKind::Error:
        break;
    }
    return {"Error", "Application error", DialogImages::Header::Error};
}

QPointer<TfrmMessageBox>& sharedBox()
{
    // A QPointer becomes null when its box is destroyed, so shared() returns null rather than a
    // dangling pointer after that.
    static QPointer<TfrmMessageBox> box;
    return box;
}

constexpr int kCollapsedTextSpace = 24;
constexpr int kTextLeft = 16;
constexpr int kTextWidth = 470;

} // namespace

TfrmMessageBox::TfrmMessageBox(QWidget* parent)
    : TfrmBaseDialog(parent)
{
    mmText = new QTextBrowser(this);
    mmText->setObjectName(QStringLiteral("mmText"));
    mmText->setGeometry(kTextLeft, 104, kTextWidth, 129);
    mmText->setReadOnly(true);
    // Clicks are delivered to mmTextAnchorClicked instead of the browser replacing the message
    // with the link target.
    mmText->setOpenLinks(false);
    mmText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmText->setAccessibleName(tr_("Message text"));
    connect(mmText, &QTextBrowser::anchorClicked, this, &TfrmMessageBox::mmTextAnchorClicked);
    btnNo = new QPushButton(tr_("No"), pnlBottom);
    btnNo->setObjectName(QStringLiteral("btnNo"));
    // No takes Cancel's place; showButtons shows it only with YesNoCancel, when Yes moves further
    // left.
    btnNo->setGeometry(btnCancel->geometry());
    btnNo->hide();
    // Tab then runs from Yes/OK through No to Cancel, matching the left-to-right order of the
    // buttons.
    setTabOrder(btnOK, btnNo);
    setTabOrder(btnNo, btnCancel);
    // done(NoResult) makes exec() return 2, which differs from Accepted (1) and Rejected (0).
    connect(btnNo, &QPushButton::clicked, this, [this] { done(NoResult); });
    // Only a box created while no shared box exists registers, so later boxes leave a living
    // shared box in place.
    if (!sharedBox())
        sharedBox() = this;
}

TfrmMessageBox::~TfrmMessageBox() = default;

TfrmMessageBox* TfrmMessageBox::shared()
{
    return sharedBox();
}

void TfrmMessageBox::Setup(TMessageKind kind, const QString& heading, TMessageButtons buttons,
                           const QString& text)
{
    showKind(kind);
    lblCaption->setText(heading);
    // Taken before the visibility changes below: the height the view had in the previous use, or 0
    // if it was hidden. placeText uses it to shrink the box.
    const int shownHeight = mmText->isHidden() ? 0 : mmText->height();
    setMessageText(text);
    mmText->setVisible(!text.isEmpty());
    placeText(heading, shownHeight);
    showButtons(buttons);
}

void TfrmMessageBox::showKind(TMessageKind kind)
{
    const KindLook look = lookOf(kind);
    DrawHeader();
    setWindowTitle(tr_(look.caption));
    SetHeaderText(tr_(look.headerText));
    imgHeader->setPixmap(DialogImages::headerImage(look.image));
}

void TfrmMessageBox::setMessageText(const QString& text)
{
    m_text = text;
    mmText->clear();
    // The message is inserted in pieces, the plain stretch before each link and then the link with
    // an anchor format, so the text is never parsed as HTML.
    QTextCursor cursor(mmText->document());
    const QTextCharFormat plain = cursor.charFormat();
    qsizetype written = 0;
    for (const TextLinks::Link& link : TextLinks::find(text)) {
        cursor.insertText(text.mid(written, link.start - written), plain);
        QTextCharFormat anchor = plain;
        anchor.setAnchor(true);
        anchor.setAnchorHref(link.url.toString());
        anchor.setForeground(palette().color(QPalette::Link));
        anchor.setFontUnderline(true);
        cursor.insertText(text.mid(link.start, link.length), anchor);
        // Links come back in order of start and never overlap, so written only moves forward and
        // the trailing text starts after the last link.
        written = link.start + link.length;
    }
    cursor.insertText(text.mid(written), plain);
    // Shows the start of the text rather than wherever the view's cursor stood.
    mmText->moveCursor(QTextCursor::Start);
}

// The text view sits below the heading, lower for a heading of two lines. It takes the
// designed height, or less when the text needs less, and the box grows and shrinks with
// it. Without a text the box shrinks by the height the view had, less a small gap.
void TfrmMessageBox::placeText(const QString& heading, int shownHeight)
{
    // Measured with the dialog's font against the 473-pixel label; a wider heading is treated as
    // wrapping onto a second line.
    const bool longHeading = fontMetrics().horizontalAdvance(heading) > lblCaption->width();
    const int top = lblCaption->y() + (longHeading ? 40 : 24);
    const int designedHeight = longHeading ? 129 : 145;
    if (mmText->isHidden()) {
        mmText->setGeometry(kTextLeft, top, kTextWidth, designedHeight);
        if (shownHeight > 0)
            setClientHeight(height() - (shownHeight - kCollapsedTextSpace));
        return;
    }
    const int fitted = std::min(designedHeight, fittedTextHeight());
    mmText->setGeometry(kTextLeft, top, kTextWidth, fitted);
    // Computed from kClientHeight, not the current height. Example: designed 145 and a text
    // needing 60 give a view 60 high and a box 307 - 85 = 222 high; text needing more than 145
    // keeps 145 and scrolls.
    setClientHeight(kClientHeight - (designedHeight - fitted));
}

// The height that shows the whole text without scrolling, at the view's width.
int TfrmMessageBox::fittedTextHeight() const
{
    const int frame = 2 * mmText->frameWidth();
    QTextDocument* document = mmText->document();
    // Lays the document out at the width left after both frame edges and the always-on scroll bar,
    // so the measured height matches what the view shows.
    document->setTextWidth(kTextWidth - frame - mmText->verticalScrollBar()->sizeHint().width());
    return qCeil(document->size().height()) + frame;
}

// Buttons sit right-aligned at the designed places: the last at 412, each before it 91
// pixels further left. The default button has the focus when the box shows.
void TfrmMessageBox::showButtons(TMessageButtons buttons)
{
    // Any set other than OK is a question: OK is relabelled Yes, and Cancel is relabelled No
    // unless a separate No button shows.
    const bool question = buttons != TMessageButtons::OK;
    const bool withCancel = buttons == TMessageButtons::YesNoCancel;
    btnOK->setText(tr_(question ? "Yes" : "OK"));
    btnCancel->setText(tr_(withCancel ? "Cancel" : "No"));
    btnCancel->setVisible(question);
    btnNo->setVisible(withCancel);
    // Example: YesNoCancel places Yes at 230, No at 321 and Cancel at 412; YesNo places Yes at 321
    // and the Cancel button, labelled No, at 412; OK alone sits at 412.
    const int yesLeft = withCancel ? 230 : question ? 321 : 412;
    btnOK->move(yesLeft, btnOK->y());
    btnNo->move(321, btnNo->y());
    const bool noIsDefault = buttons == TMessageButtons::YesNoDefaultNo;
    btnOK->setDefault(!noIsDefault);
    // For YesNoDefaultNo the button labelled No becomes the default, and showEvent then gives it
    // the focus.
    btnCancel->setDefault(noIsDefault);
}

void TfrmMessageBox::ShowError(const QString& heading, const QString& text)
{
    Setup(TMessageKind::Error, heading, TMessageButtons::OK, text);
    // exec() blocks in a nested event loop until the box closes; its result is not returned.
    exec();
}

void TfrmMessageBox::ShowWarning(const QString& heading, const QString& text)
{
    Setup(TMessageKind::Warning, heading, TMessageButtons::OK, text);
    exec();
}

void TfrmMessageBox::ShowInformation(const QString& heading, const QString& text)
{
    Setup(TMessageKind::Information, heading, TMessageButtons::OK, text);
    exec();
}

void TfrmMessageBox::ShowEngineError(const dal::EngineError& error)
{
    ShowError(EngineErrorText::heading(error), EngineErrorText::errorLines(error).join(u'\n'));
}

QString TfrmMessageBox::bodyText() const
{
    return m_text;
}

void TfrmMessageBox::mmTextAnchorClicked(const QUrl& link)
{
    // Opens the href that setMessageText stored for the link.
    OpenDocument(link.toString());
}

namespace {

// The shared box, or a box of its own while the shared one is missing or already
// showing a message (an error raised while an error is shown).
template <typename Show>
void showInFreeBox(Show show)
{
    TfrmMessageBox* box = TfrmMessageBox::shared();
    // A visible shared box is already inside exec(), and reusing it would replace the message on
    // screen.
    if (box && !box->isVisible()) {
        show(*box);
        return;
    }
    // A stack box parented to the active window, or to none, and destroyed when show returns.
    // While no shared box exists, it registers as the shared box for that time.
    TfrmMessageBox ownBox(QApplication::activeWindow());
    show(ownBox);
}

} // namespace

void ShowError(const QString& heading, const QString& text)
{
    showInFreeBox([&](TfrmMessageBox& box) { box.ShowError(heading, text); });
}

void ShowWarning(const QString& heading, const QString& text)
{
    showInFreeBox([&](TfrmMessageBox& box) { box.ShowWarning(heading, text); });
}

void ShowInformation(const QString& heading, const QString& text)
{
    showInFreeBox([&](TfrmMessageBox& box) { box.ShowInformation(heading, text); });
}

void ShowEngineError(const dal::EngineError& error)
{
    showInFreeBox([&](TfrmMessageBox& box) { box.ShowEngineError(error); });
}
