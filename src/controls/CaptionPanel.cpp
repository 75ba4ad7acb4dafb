/*
 * Draws a fixed 22-pixel caption strip across the top of the panel. A body widget sits below the
 * strip because the layout has a top margin of that height, so the body never covers it.
 */
#include "controls/CaptionPanel.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Space around the caption text inside the header.
constexpr int captionLeft = 9;
constexpr int captionTop = 5;
constexpr int captionRight = 8;
constexpr int captionBottom = 4;

} // namespace

CaptionPanel::CaptionPanel(QWidget* parent)
    : QWidget(parent), m_captionFont(QStringLiteral("Tahoma"), 8), m_body(new QWidget(this))
{
    m_captionFont.setStyleHint(QFont::SansSerif);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, headerHeight, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_body);
}

void CaptionPanel::setCaption(const QString& caption)
{
    m_caption = caption;
    setAccessibleName(caption);
    // Only the header strip is repainted, because the body does not depend on the caption.
    update(0, 0, width(), headerHeight);
}

void CaptionPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect header(0, 0, width(), headerHeight);
    const QColor face = palette().color(QPalette::Button);
    QLinearGradient gradient(header.topLeft(), header.bottomLeft());
    gradient.setColorAt(0, face.lighter(112));
    gradient.setColorAt(1, face.darker(106));
    painter.fillRect(header, gradient);
    painter.setPen(face.darker(130));
    painter.drawLine(header.bottomLeft(), header.bottomRight());
    painter.setFont(m_captionFont);
    painter.setPen(palette().color(QPalette::ButtonText));
    // The text area is the header inset by the four margins: for the 22-pixel header it starts at
    // x 9 and y 5 and is 13 pixels high, with the text on one line, left-aligned and vertically
    // centred.
    const QRect text = header.adjusted(captionLeft, captionTop, -captionRight, -captionBottom);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_caption);
}
