/*
 * Builds the fixed-layout frame that the program's dialogs derive from. It has a header band with
 * an image label, a white boxed body behind the heading label, and a bottom row with the copy, OK
 * and Cancel buttons. The constructor creates the three bands, fixes the size, adapts the fonts
 * and only then picks the header font. layoutBands stretches the bands across the width and pins
 * them to the top and bottom whenever the size changes.
 */
#include "controls/TfrmBaseDialog.h"

#include "controls/DialogImages.h"
#include "controls/DisplayAdaptation.h"
#include "controls/HeaderBand.h"
#include "core/Translation.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

TfrmBaseDialog::TfrmBaseDialog(QWidget* parent)
    : QDialog(parent)
{
    // The base font every child widget inherits unless it sets its own; AdaptFonts adjusts it
    // afterwards.
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    createHeader();
    createBody();
    createBottomRow();
    // setClientHeight also runs layoutBands, which touches pnlHeader, pnlBottom and Shape1, so it
    // must follow the creation of all three bands.
    setClientHeight(kClientHeight);
    AdaptFonts(this);
    // Runs after AdaptFonts, so the header font starts from the adapted window font before its
    // family and size are overridden.
    chooseHeaderFont();
}

void TfrmBaseDialog::createHeader()
{
    pnlHeader = new HeaderBand(this);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    pnlHeader->setAccessibleName(tr_("Dialog header"));

    imgHeader = new QLabel(pnlHeader);
    imgHeader->setObjectName(QStringLiteral("imgHeader"));
    imgHeader->setGeometry(16, 7, DialogImages::kHeaderImageSize, DialogImages::kHeaderImageSize);
}

void TfrmBaseDialog::createBody()
{
    // Spans the body between header and bottom row; it is created before lblCaption, so the label
    // stacks above its white background.
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameStyle(QFrame::Box | QFrame::Plain);
    QPalette shapeColours = Shape1->palette();
    shapeColours.setColor(QPalette::WindowText, HeaderBand::kFrameColour);
    shapeColours.setColor(QPalette::Window, Qt::white);
    Shape1->setPalette(shapeColours);
    Shape1->setAutoFillBackground(true);

    lblCaption = new QLabel(this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setGeometry(16, 64, 473, 33);
    lblCaption->setWordWrap(true);
    // Plain text, so a heading built from outside input is never rendered as rich text.
    lblCaption->setTextFormat(Qt::PlainText);
    lblCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblCaption->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void TfrmBaseDialog::createBottomRow()
{
    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));

    btnCopyToClipboard = new QToolButton(pnlBottom);
    btnCopyToClipboard->setObjectName(QStringLiteral("btnCopyToClipboard"));
    btnCopyToClipboard->setGeometry(16, 20, 26, 25);
    btnCopyToClipboard->setAutoRaise(true);
    btnCopyToClipboard->setIcon(DialogImages::copyGlyph());
    btnCopyToClipboard->setToolTip(tr_("Copy to clipboard"));
    btnCopyToClipboard->setAccessibleName(tr_("Copy to clipboard"));
    // A tool button takes no keyboard focus by default, so it is made reachable with Tab.
    btnCopyToClipboard->setFocusPolicy(Qt::StrongFocus);
    connect(btnCopyToClipboard, &QToolButton::clicked, this,
            &TfrmBaseDialog::btnCopyToClipboardClick);

    btnOK = new QPushButton(QStringLiteral("OK"), pnlBottom);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(321, 20, 75, 25);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlBottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(412, 20, 75, 25);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The header text uses the desktop's interface font where the desktop is modern and
// has it, the classic font on older desktops, and the window's font otherwise; 16 points.
void TfrmBaseDialog::chooseHeaderFont()
{
    const desktop::DesktopInfo desktop = desktop::DesktopInfo::current();
    m_headerFont = font();
    if (!desktop.modernDesktop)
        m_headerFont.setFamily(QStringLiteral("Tahoma"));
    else if (desktop.hasFont(desktop.uiFontFamily))
        m_headerFont.setFamily(desktop.uiFontFamily);
    // Set last, so it applies whichever family was chosen above.
    m_headerFont.setPointSize(16);
}

void TfrmBaseDialog::DrawHeader()
{
    pnlHeader->drawBand();
}

void TfrmBaseDialog::SetHeaderText(const QString& text)
{
    pnlHeader->drawText(text, m_headerFont);
}

QString TfrmBaseDialog::bodyText() const
{
    // The base dialog has no body, so copying puts the heading followed by two line breaks on the
    // clipboard.
    return QString();
}

void TfrmBaseDialog::setClientHeight(int height)
{
    // Width always stays kClientWidth, and a fixed size also keeps the user from resizing the
    // dialog.
    setFixedSize(kClientWidth, height);
    layoutBands();
}

void TfrmBaseDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Cancel takes the focus only when it is shown and default; otherwise OK takes it when shown,
    // and with both hidden the focus stays where Qt placed it.
    if (!btnCancel->isHidden() && btnCancel->isDefault())
        btnCancel->setFocus();
    else if (!btnOK->isHidden())
        btnOK->setFocus();
}

void TfrmBaseDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutBands();
}

void TfrmBaseDialog::layoutBands()
{
    // Example at the default 503x307: the header covers y 0 to 46, the boxed body 46 to 246 (200
    // high), and the bottom row 246 to 307.
    pnlHeader->setGeometry(0, 0, width(), kHeaderHeight);
    pnlBottom->setGeometry(0, height() - kBottomHeight, width(), kBottomHeight);
    Shape1->setGeometry(0, kHeaderHeight, width(), height() - kHeaderHeight - kBottomHeight);
}

void TfrmBaseDialog::btnCopyToClipboardClick()
{
    QApplication::clipboard()->setText(lblCaption->text() + QStringLiteral("\n\n") + bodyText());
}
