/*
 * A status bar whose panels are placed by hand from measured text widths. On every resize,
 * updateWidths() sizes the panels and drops panels in DropOrder until the file-name panel fits.
 * The file-name panel gets whatever room is left, and its path is shortened to that room. The
 * progress bar and Cancel button lie over the file-name panel while work runs. The encoding panel
 * takes Tab focus and reports clicks and Space, Return, Enter or Menu keys through
 * encodingPanelClicked, with a global position for a menu.
 */
#include "sqlwindow/TSQLStatusBar.h"

#include "core/SharedRoutines.h"
#include "core/Translation.h"
#include "desktop/PathEllipsis.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QToolButton>

namespace {

// Pixels kept free when the path is shortened to the file-name panel's width.
constexpr int FileNameSpare = 16;
// Added to the last panel's width beyond its text and margin.
constexpr int LastPanelExtra = 8;

} // namespace

TSQLStatusBar::TSQLStatusBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("sbMain"));
    // The minimum height leaves 8 pixels around one line of text.
    setMinimumHeight(fontMetrics().height() + 8);
    for (std::size_t index = 0; index < m_panels.size(); ++index) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("sbMainPanel%1").arg(index));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        m_panels[index] = panel;
    }
    // Only the width matters here; updateWidths() sets the real geometry.
    label(StatusPanel::State)->resize(StatePanelWidth, 0);
    QLabel* encoding = label(StatusPanel::Encoding);
    encoding->setFocusPolicy(Qt::TabFocus);
    m_panelNames[std::size_t(StatusPanel::Encoding)] = tr_("Script encoding");
    encoding->setAccessibleDescription(tr_("Press Space to choose the encoding of the script file."));
    // The filter catches the keys that open the encoding choice.
    encoding->installEventFilter(this);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("sbMainProgress"));
    m_progress->setAccessibleName(tr_("Progress"));
    m_progress->hide();
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("sbMainCancel"));
    m_cancel->setText(tr_("Cancel"));
    m_cancel->setFocusPolicy(Qt::TabFocus);
    m_cancel->hide();
    connect(m_cancel, &QToolButton::clicked, this, &TSQLStatusBar::cancelRequested);
    setFileName({});
    // Setting empty text still gives the encoding panel its accessible name, "Script encoding: ".
    setPanelText(StatusPanel::Encoding, QString());
}

void TSQLStatusBar::showProgress(qsizetype done, qsizetype total)
{
    m_progress->setRange(0, 1000);
    // Progress is in thousandths. Example: 3 of 8 done gives 3000 / 8 = 375. A total of 0 or less
    // shows 0.
    m_progress->setValue(total > 0 ? int(done * 1000 / total) : 0);
    // Re-placed on each call because the file-name panel may have moved since the bar was last
    // shown.
    placeProgress();
    m_progress->show();
    m_cancel->show();
}

void TSQLStatusBar::hideProgress()
{
    m_progress->hide();
    m_cancel->hide();
}

void TSQLStatusBar::placeProgress()
{
    // Guard for calls before the progress bar exists.
    if (!m_progress)
        return;
    const QRect panel = label(StatusPanel::FileName)->geometry();
    const int buttonWidth = m_cancel->sizeHint().width();
    // Cancel sits at the right end of the file-name panel. The bar fills the rest less a 2-pixel
    // gap, and its width never goes below zero.
    m_cancel->setGeometry(panel.right() - buttonWidth, panel.top(), buttonWidth, panel.height());
    m_progress->setGeometry(panel.left(), panel.top(), std::max(0, panel.width() - buttonWidth - 2), panel.height());
}

// A panel with a name of its own reports name and text to screen readers, which
// would otherwise read the name alone.
void TSQLStatusBar::setPanelText(StatusPanel panel, const QString& text)
{
    label(panel)->setText(text);
    const QString& name = m_panelNames[std::size_t(panel)];
    // Only panels given a name, such as the encoding panel, get an accessible name.
    if (!name.isEmpty())
        label(panel)->setAccessibleName(name + QStringLiteral(": ") + text);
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
        panel->setText(ShortenPath(m_fileName, fontMetrics(), m_fileNameWidth - FileNameSpare));
}

void TSQLStatusBar::updateWidths()
{
    Widths textWidths{};
    for (std::size_t index = 0; index < m_panels.size(); ++index)
        textWidths[index] = fontMetrics().horizontalAdvance(m_panels[index]->text());
    // Each text panel gets the width of "XXX" as its margin.
    const int margin = fontMetrics().horizontalAdvance(QStringLiteral("XXX"));
    const Widths widths = fittedWidths(textWidths, margin, width(), StatePanelWidth);
    // Panels are placed by hand, left to right, each followed by a border: a layout would
    // let their widths feed back into the bar's minimum width and grow the window.
    int left = PanelBorder / 2;
    for (std::size_t index = 0; index < m_panels.size(); ++index) {
        const int panelWidth = widths[index];
        m_panels[index]->setGeometry(left, 1, panelWidth, height() - 2);
        // Panels given no width are hidden rather than drawn as slivers.
        m_panels[index]->setVisible(panelWidth > 0);
        left += panelWidth + PanelBorder;
    }
    // Recorded for refreshFileName(), which resizeEvent() calls next.
    m_fileNameWidth = m_panels[std::size_t(StatusPanel::FileName)]->width();
    placeProgress();
}

TSQLStatusBar::Widths TSQLStatusBar::fittedWidths(const Widths& textWidths, int margin, int barWidth,
                                                  int statePanelWidth)
{
    Widths widths{};
    widths[std::size_t(StatusPanel::State)] = statePanelWidth;
    // Panels from Engine onwards are sized to their text plus margin; the State panel keeps its
    // fixed width.
    for (int index = int(StatusPanel::Engine); index < PanelCount; ++index)
        widths[std::size_t(index)] = textWidths[std::size_t(index)] + margin;
    widths[PanelCount - 1] += LastPanelExtra;
    const auto fileNameRoom = [&widths, barWidth] {
        int others = 0;
        for (int index = 0; index < PanelCount; ++index)
            others += index == int(StatusPanel::FileName) ? 0 : widths[std::size_t(index)];
        // Room is the bar width less the other panels and one border per panel. Example: a
        // 600-pixel bar whose other panels take 400 and borders 40 leaves 160.
        return barWidth - others - PanelBorder * PanelCount;
    };
    // Panels are zeroed in DropOrder, one at a time, only until the room is no longer negative.
    for (const StatusPanel panel : DropOrder) {
        if (fileNameRoom() >= 0)
            break;
        widths[std::size_t(panel)] = 0;
    }
    // If dropping could not make room, the file-name panel gets width 0 and is hidden.
    widths[std::size_t(StatusPanel::FileName)] = std::max(0, fileNameRoom());
    return widths;
}

// Widths are summed left to right, and the first panel whose running right edge passes x is
// returned. An x past every panel gives the last one.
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
    // Example: with PanelBorder 4, a click at x = 2 becomes 0 and lands in the first panel,
    // because panels start at PanelBorder / 2.
    if (panelAt(currentWidths(), position.x() - PanelBorder / 2) == int(StatusPanel::Encoding))
        Q_EMIT encodingPanelClicked(mapToGlobal(position));
    QFrame::mousePressEvent(event);
}

void TSQLStatusBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Widths come first so that refreshFileName() shortens the path to the new file-name width.
    updateWidths();
    refreshFileName();
}

bool TSQLStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == label(StatusPanel::Encoding) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // These keys are consumed, and the menu position is the panel's bottom-left corner, as a
        // click would need.
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Menu) {
            QLabel* panel = label(StatusPanel::Encoding);
            Q_EMIT encodingPanelClicked(panel->mapToGlobal(panel->rect().bottomLeft()));
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
