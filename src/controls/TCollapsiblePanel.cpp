/*
 * Lays out a header button and a body widget by hand, with no layout: placeChildren puts the
 * header across the top at the header height and the body below it inside fixed margins, and runs
 * again on each resize and each change of header height. Folding hides the body and caps the
 * panel's maximum height at the header height; unfolding lifts the cap. paintEvent paints the
 * gradient band that shows under the auto-raised header button.
 */
#include "controls/TCollapsiblePanel.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

namespace {

const QColor headerColour(217, 231, 251);
// Space between the panel's edge and its body.
constexpr int bodyLeft = 9;
constexpr int bodyTop = 5;
constexpr int bodyRight = 8;
constexpr int bodyBottom = 4;

} // namespace

TCollapsiblePanel::TCollapsiblePanel(QWidget* parent)
    : QWidget(parent), m_header(new QToolButton(this)), m_body(new QWidget(this))
{
    m_header->setObjectName(QStringLiteral("btnHeader"));
    m_header->setAutoRaise(true);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setFocusPolicy(Qt::StrongFocus);
    // The first icon is the folding one, matching m_expanded, which starts true.
    m_header->setIcon(style()->standardIcon(QStyle::SP_TitleBarShadeButton));
    connect(m_header, &QToolButton::clicked, this, &TCollapsiblePanel::headerClicked);
    placeChildren();
}

void TCollapsiblePanel::setCaption(const QString& caption)
{
    m_header->setText(caption);
    m_header->setAccessibleName(caption);
}

QString TCollapsiblePanel::caption() const
{
    return m_header->text();
}

void TCollapsiblePanel::setHeaderHeight(int height)
{
    m_headerHeight = height;
    placeChildren();
}

void TCollapsiblePanel::setExpanded(bool expanded)
{
    // Setting the state the panel already has returns at once, leaving icon and height limit
    // untouched.
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_body->setVisible(expanded);
    m_header->setIcon(style()->standardIcon(expanded ? QStyle::SP_TitleBarShadeButton
                                                     : QStyle::SP_TitleBarUnshadeButton));
    // Folded, the panel keeps only its header; unfolded, it takes whatever height its
    // container gives it again.
    setMaximumHeight(expanded ? QWIDGETSIZE_MAX : m_headerHeight);
}

void TCollapsiblePanel::headerClicked()
{
    // The signal is sent only here, after a click; setExpanded called from code sends nothing.
    setExpanded(!m_expanded);
    Q_EMIT expandedChanged(m_expanded);
}

void TCollapsiblePanel::placeChildren()
{
    m_header->setGeometry(0, 0, width(), m_headerHeight);
    // Both sizes are clamped at zero: a panel 10 pixels wide would otherwise give the body 10 - 9
    // - 8 = -7.
    m_body->setGeometry(bodyLeft, m_headerHeight + bodyTop, std::max(0, width() - bodyLeft - bodyRight),
                        std::max(0, height() - m_headerHeight - bodyTop - bodyBottom));
}

void TCollapsiblePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The base handler runs first; the children are then placed for the new size.
    placeChildren();
}

void TCollapsiblePanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Only the header band is painted; the rest of the panel is left to the body.
    const QRect header(0, 0, width(), m_headerHeight);
    QLinearGradient gradient(header.topLeft(), header.bottomLeft());
    gradient.setColorAt(0, headerColour.lighter(106));
    gradient.setColorAt(1, headerColour.darker(104));
    painter.fillRect(header, gradient);
    painter.setPen(headerColour.darker(125));
    painter.drawLine(header.bottomLeft(), header.bottomRight());
}
