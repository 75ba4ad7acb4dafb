/*
 * Builds the frameless, fixed-size form used both as the start-up splash and as the about box; a
 * hidden Close picks the splash role. HideCloseButton must come before show, since
 * applySplashRule, rerun at each showEvent, then drops the separator and lengthens the picture,
 * while closeOnUserAction does nothing. The form filters the events of itself and every child, so
 * eventFilter handles keys and clicks anywhere on it.
 */
#include "shell/TfrmSplash.h"

#include "controls/DialogImages.h"
#include "controls/DisplayAdaptation.h"
#include "controls/THelpRouter.h"
#include "platform/ProgramVersion.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QUrl>

namespace {

const QString kHomeAddress = QStringLiteral("https://www.orvane.com/tessaly/");
const QString kMakerAddress = QStringLiteral("https://www.orvane.com/");
// Marks a label as a link; eventFilter opens the address it holds.
const char kAddressProperty[] = "linkAddress";

// The picture is made 276 - 3 = 273 tall, so it ends just above the separator.
constexpr int kSeparatorTop = 276;
constexpr int kPictureGap = 3;

} // namespace

TfrmSplash::TfrmSplash(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Pellow"));
    setFixedSize(kClientWidth, kClientHeight);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    setAutoFillBackground(true);

    createPicture();

    lblVersion = new QLabel(QStringLiteral("Version"), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    QFont bold = font();
    bold.setBold(true);
    lblVersion->setFont(bold);
    lblVersion->setGeometry(100, 194, 300, 16);

    TntLabel1 = new QLabel(QStringLiteral("A query tool for SQL Server Compact database files"),
                           this);
    TntLabel1->setObjectName(QStringLiteral("TntLabel1"));
    TntLabel1->setGeometry(100, 212, 400, 16);

    lblHome = createLink(QStringLiteral("lblHome"), QStringLiteral("Tessaly home page"),
                         kHomeAddress, 236);
    lblMakerHome = createLink(QStringLiteral("lblMakerHome"), QStringLiteral("Orvane home page"),
                              kMakerAddress, 254);

    bvlMain = new QFrame(this);
    bvlMain->setObjectName(QStringLiteral("bvlMain"));
    bvlMain->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    bvlMain->setGeometry(8, kSeparatorTop, kClientWidth - 16, 2);

    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(464, 302, 75, 25);
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &TfrmSplash::closeOnUserAction);

    AdaptFonts(this);
    // Close is still visible here, so this returns at once; the splash is laid out by the call in
    // showEvent.
    applySplashRule();
    // Runs last so the filter reaches every control created above; a child added later would not
    // be watched.
    watchChildren();
}

void TfrmSplash::createPicture()
{
    imgSplash = new QLabel(this);
    imgSplash->setObjectName(QStringLiteral("imgSplash"));
    imgSplash->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    imgSplash->setGeometry(1, 1, 558, 213);
    // Top-left aligned in a 213-tall label, the about box shows the pixmap's top 213 rows; the
    // splash, stretched by applySplashRule, shows all of it.
    imgSplash->setPixmap(DialogImages::splashPicture(QSize(558, kSeparatorTop - kPictureGap)));
    imgSplash->setAccessibleName(QStringLiteral("Tessaly"));
}

QLabel* TfrmSplash::createLink(const QString& objectName, const QString& text,
                               const QString& address, int top)
{
    auto* link = new QLabel(text, this);
    link->setObjectName(objectName);
    QFont underlined = font();
    underlined.setUnderline(true);
    link->setFont(underlined);
    QPalette colours = link->palette();
    colours.setColor(QPalette::WindowText, Qt::blue);
    link->setPalette(colours);
    link->setCursor(Qt::PointingHandCursor);
    link->setToolTip(address);
    link->setProperty(kAddressProperty, address);
    link->setGeometry(100, top, 300, 16);
    return link;
}

// Keys reach the focused control first, so the form watches every control: every key
// press is the form's, whether it closes the about box or the splash ignores it.
void TfrmSplash::watchChildren()
{
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void TfrmSplash::HideCloseButton()
{
    btnClose->hide();
}

void TfrmSplash::setVersionText(const QString& fileVersion)
{
    static const QRegularExpression fourNumbers(QStringLiteral(R"(^\d+\.\d+\.\d+\.\d+$)"));
    if (fourNumbers.match(fileVersion).hasMatch())
        lblVersion->setText(QStringLiteral("Version ") + fileVersion);
}

// The splash has neither Close nor the separator above it; its picture reaches down
// to where the separator would be.
void TfrmSplash::applySplashRule()
{
    if (!btnClose->isHidden())
        return;
    bvlMain->hide();
    // bvlMain is hidden but keeps its position, so its y still gives the height: 276 - 3 = 273.
    imgSplash->resize(imgSplash->width(), bvlMain->y() - kPictureGap);
}

void TfrmSplash::showEvent(QShowEvent* event)
{
    setVersionText(platform::programVersionText());
    applySplashRule();
    centreOnScreen();
    QDialog::showEvent(event);
}

void TfrmSplash::centreOnScreen()
{
    if (QScreen* display = screen())
        move(display->availableGeometry().center() - rect().center());
}

void TfrmSplash::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool TfrmSplash::eventFilter(QObject* watched, QEvent* event)
{
    // Key presses are swallowed in both roles; on the splash closeOnUserAction does nothing, so
    // keys are ignored.
    if (event->type() == QEvent::KeyPress) {
        closeOnUserAction();
        return true;
    }
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const QVariant address = watched->property(kAddressProperty);
    // Only createLink's labels have the property; their click opens the page and is consumed, so a
    // link never closes the form.
    if (address.isValid()) {
        THelpRouter::openPage(address.toString());
        return true;
    }
    // The picture and the two texts close the about box yet still pass the click on.
    if (watched == imgSplash || watched == lblVersion || watched == TntLabel1)
        closeOnUserAction();
    return false;
}

void TfrmSplash::closeOnUserAction()
{
    if (!btnClose->isHidden())
        accept();
}
