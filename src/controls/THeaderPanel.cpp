/*
 * Builds a framed panel whose zero-margin, zero-spacing vertical layout holds the caption label
 * first and any content added after it.
 */
#include "controls/THeaderPanel.h"

#include <QLabel>
#include <QVBoxLayout>

THeaderPanel::THeaderPanel(QWidget* parent) : QFrame(parent), m_caption(new QLabel(this)), m_layout(new QVBoxLayout(this))
{
    setFrameShape(QFrame::StyledPanel);
    m_caption->setObjectName(QStringLiteral("lblHeaderCaption"));
    m_caption->setFixedHeight(kHeaderHeight);
    m_caption->setIndent(8);
    m_caption->setAutoFillBackground(true);
    // The label fills its own background, so the band shows the palette's highlight colour with
    // highlighted text on it.
    m_caption->setBackgroundRole(QPalette::Highlight);
    m_caption->setForegroundRole(QPalette::HighlightedText);
    QFont captionFont = m_caption->font();
    captionFont.setPointSize(12);
    m_caption->setFont(captionFont);

    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_caption);
}

QString THeaderPanel::caption() const
{
    return m_caption->text();
}

void THeaderPanel::setCaption(const QString& caption)
{
    m_caption->setText(caption);
}

void THeaderPanel::setContent(QWidget* content)
{
    // The panel becomes the content's parent, so the content is destroyed with the panel.
    content->setParent(this);
    // Stretch 1 gives the content all the height beyond the fixed 32-pixel caption band.
    m_layout->addWidget(content, 1);
}
