#include "controls/TfrmMessageBox.h"

#include "controls/DialogImages.h"
#include "controls/TextLinks.h"
#include "core/EngineErrorText.h"
#include "core/Translation.h"
#include "dal/EngineError.h"
#include "desktop/DesktopOpen.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextCursor>

namespace {

struct KindLook
{
    const char* caption;
    const char* headerText;
    DialogImages::Header image;
};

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
    mmText->setOpenLinks(false);
    mmText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmText->setAccessibleName(tr_("Message text"));
    connect(mmText, &QTextBrowser::anchorClicked, this, &TfrmMessageBox::mmTextAnchorClicked);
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
    setMessageText(text);
    showOrHideText(!text.isEmpty());
    placeText(heading);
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
        written = link.start + link.length;
    }
    cursor.insertText(text.mid(written), plain);
    mmText->moveCursor(QTextCursor::Start);
}

// The box keeps its size from one use to the next: hiding the text view gives back
// its height but for a small gap, showing it again takes exactly that back.
void TfrmMessageBox::showOrHideText(bool show)
{
    const bool shown = !mmText->isHidden();
    if (show && !shown) {
        setClientHeight(height() + m_collapsedBy);
        m_collapsedBy = 0;
    } else if (!show && shown) {
        m_collapsedBy = mmText->height() - kCollapsedTextSpace;
        setClientHeight(height() - m_collapsedBy);
    }
    mmText->setVisible(show);
}

void TfrmMessageBox::placeText(const QString& heading)
{
    const bool longHeading = fontMetrics().horizontalAdvance(heading) > lblCaption->width();
    const int top = lblCaption->y() + (longHeading ? 40 : 24);
    mmText->setGeometry(kTextLeft, top, kTextWidth, longHeading ? 129 : 145);
}

void TfrmMessageBox::showButtons(TMessageButtons buttons)
{
    if (buttons == TMessageButtons::YesNo) {
        btnCancel->setText(tr_("No"));
        btnCancel->show();
        btnOK->setText(tr_("Yes"));
        btnOK->move(321, btnOK->y());
    } else {
        btnCancel->hide();
        btnOK->setText(tr_("OK"));
        btnOK->move(412, btnOK->y());
    }
}

void TfrmMessageBox::ShowError(const QString& heading, const QString& text)
{
    Setup(TMessageKind::Error, heading, TMessageButtons::OK, text);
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
    OpenDocument(link.toString());
}

namespace {

// The shared box, or a box of its own while the shared one is missing or already
// showing a message (an error raised while an error is shown).
template <typename Show>
void showInFreeBox(Show show)
{
    TfrmMessageBox* box = TfrmMessageBox::shared();
    if (box && !box->isVisible()) {
        show(*box);
        return;
    }
    TfrmMessageBox ownBox(QApplication::activeWindow());
    show(ownBox);
}

} // namespace

void ShowError(const QString& heading, const QString& text)
{
    showInFreeBox([&](TfrmMessageBox& box) { box.ShowError(heading, text); });
}

void ShowEngineError(const dal::EngineError& error)
{
    showInFreeBox([&](TfrmMessageBox& box) { box.ShowEngineError(error); });
}
