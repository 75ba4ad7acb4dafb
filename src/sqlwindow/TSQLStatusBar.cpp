#include "sqlwindow/TSQLStatusBar.h"

#include "app/SharedRoutines.h"
#include "app/Translation.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {

constexpr int FileNameSpare = 16;
constexpr int LastPanelExtra = 8;

} // namespace

TSQLStatusBar::TSQLStatusBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("sbMain"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(PanelBorder / 2, 1, PanelBorder / 2, 1);
    layout->setSpacing(PanelBorder);
    for (std::size_t index = 0; index < m_panels.size(); ++index) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("sbMainPanel%1").arg(index));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(panel);
        m_panels[index] = panel;
    }
    label(StatusPanel::State)->setFixedWidth(StatePanelWidth);
    QLabel* encoding = label(StatusPanel::Encoding);
    encoding->setFocusPolicy(Qt::TabFocus);
    encoding->setAccessibleName(tr_("Script encoding"));
    encoding->setAccessibleDescription(tr_("Press Space to choose the encoding of the script file."));
    encoding->installEventFilter(this);
    setFileName({});
}

void TSQLStatusBar::setPanelText(StatusPanel panel, const QString& text)
{
    label(panel)->setText(text);
}

QString TSQLStatusBar::panelText(StatusPanel panel) const
{
    return label(panel)->text();
}

int TSQLStatusBar::panelWidth(StatusPanel panel) const
{
    return label(panel)->width();
}

void TSQLStatusBar::setFileName(const QString& fileName)
{
    m_fileName = fileName;
    refreshFileName();
}

void TSQLStatusBar::refreshFileName()
{
    QLabel* panel = label(StatusPanel::FileName);
    if (m_fileName.isEmpty())
        panel->setText(tr_("(unnamed)"));
    else
        panel->setText(ShortenPath(m_fileName, fontMetrics(), panel->width() - FileNameSpare));
}

void TSQLStatusBar::updateWidths()
{
    Widths textWidths{};
    for (std::size_t index = 0; index < m_panels.size(); ++index)
        textWidths[index] = fontMetrics().horizontalAdvance(m_panels[index]->text());
    const int margin = fontMetrics().horizontalAdvance(QStringLiteral("XXX"));
    const Widths widths = fittedWidths(textWidths, margin, width(), label(StatusPanel::State)->width());
    for (std::size_t index = std::size_t(StatusPanel::FileName); index < m_panels.size(); ++index)
        m_panels[index]->setFixedWidth(std::max(0, widths[index]));
}

TSQLStatusBar::Widths TSQLStatusBar::fittedWidths(const Widths& textWidths, int margin, int barWidth,
                                                  int statePanelWidth)
{
    Widths widths{};
    widths[std::size_t(StatusPanel::State)] = statePanelWidth;
    int fitted = 0;
    for (int index = int(StatusPanel::Engine); index < PanelCount; ++index) {
        widths[std::size_t(index)] = textWidths[std::size_t(index)] + margin;
        fitted += widths[std::size_t(index)];
    }
    widths[PanelCount - 1] += LastPanelExtra;
    fitted += LastPanelExtra;
    widths[std::size_t(StatusPanel::FileName)] = barWidth - fitted - statePanelWidth - PanelBorder * PanelCount;
    return widths;
}

int TSQLStatusBar::panelAt(const Widths& widths, int x)
{
    int right = 0;
    for (int index = 0; index < PanelCount; ++index) {
        right += widths[std::size_t(index)];
        if (x < right)
            return index;
    }
    return PanelCount - 1;
}

// Each panel's share of the bar: its width and the border beside it.
TSQLStatusBar::Widths TSQLStatusBar::currentWidths() const
{
    Widths widths{};
    for (std::size_t index = 0; index < m_panels.size(); ++index)
        widths[index] = m_panels[index]->width() + PanelBorder;
    return widths;
}

void TSQLStatusBar::mousePressEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (panelAt(currentWidths(), position.x() - PanelBorder / 2) == int(StatusPanel::Encoding))
        Q_EMIT encodingPanelClicked(mapToGlobal(position));
    QFrame::mousePressEvent(event);
}

void TSQLStatusBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    updateWidths();
    refreshFileName();
}

bool TSQLStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == label(StatusPanel::Encoding) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Menu) {
            QLabel* panel = label(StatusPanel::Encoding);
            Q_EMIT encodingPanelClicked(panel->mapToGlobal(panel->rect().bottomLeft()));
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
