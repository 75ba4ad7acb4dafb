#include "sqlwindow/TErrorsPanelLinks.h"

#include "core/EngineErrorText.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <algorithm>

TErrorsPanelLinks::TErrorsPanelLinks(QPlainTextEdit& errors) : QObject(&errors), m_errors(errors)
{
    errors.installEventFilter(this);
    errors.viewport()->installEventFilter(this);
}

std::optional<int> TErrorsPanelLinks::runLineAt(const QStringList& errorLines, int index)
{
    for (int line = std::min(index, int(errorLines.size()) - 1); line >= 0; --line) {
        if (const std::optional<int> runLine = EngineErrorText::lineOfHeading(errorLines[line]))
            return *runLine >= 1 ? runLine : std::nullopt;
    }
    return std::nullopt;
}

bool TErrorsPanelLinks::eventFilter(QObject* watched, QEvent* event)
{
    // The first click of a double-click has put the caret on the clicked line.
    if (watched == m_errors.viewport() && event->type() == QEvent::MouseButtonDblClick)
        activateCaretLine();
    if (watched == &m_errors && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            activateCaretLine();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TErrorsPanelLinks::activateCaretLine()
{
    const QStringList lines = m_errors.toPlainText().split(u'\n');
    if (const std::optional<int> runLine = runLineAt(lines, m_errors.textCursor().blockNumber()))
        Q_EMIT runLineActivated(*runLine);
}
