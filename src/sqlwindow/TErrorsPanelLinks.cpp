/*
 * Links the errors panel to the editor. An event filter catches a double-click or Enter on the
 * panel and takes the caret's block in the errors text; runLineAt walks up from it to the nearest
 * engine-error heading, and the line named there is shown in the editor with a red triangle in
 * margin 1. runStarted records the editor line where the run's text began, which turns a run line
 * into an editor line. The marker margin has width 0 except while a line is marked, and each new
 * run or script replacement clears the mark.
 */
#include "sqlwindow/TErrorsPanelLinks.h"

#include "core/EngineErrorText.h"
#include "core/Translation.h"
#include "desktop/QsciHeaders.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <algorithm>

namespace {

// The gutter column beside the line numbers that marks the line of a reported error; it
// takes room only while a line is marked.
constexpr int MarkerMargin = 1;
constexpr int MarkerMarginWidth = 12;
constexpr int ErrorLineMarker = 1;

} // namespace

TErrorsPanelLinks::TErrorsPanelLinks(QPlainTextEdit& errors, QsciScintilla& editor)
    : QObject(&errors), m_errors(errors), m_errorsViewport(errors.viewport()), m_editor(editor)
{
    errors.setAccessibleDescription(tr_("Double-click an error or press Enter on it to go to its line in the script."));
    errors.installEventFilter(this);
    errors.viewport()->installEventFilter(this);
    prepareMarker();
}

void TErrorsPanelLinks::prepareMarker()
{
    m_editor.setMarginType(MarkerMargin, QsciScintilla::SymbolMargin);
    m_editor.setMarginWidth(MarkerMargin, 0);
    // The mask lets this margin show only the error-line marker.
    m_editor.setMarginMarkerMask(MarkerMargin, 1 << ErrorLineMarker);
    m_editor.markerDefine(QsciScintilla::RightTriangle, ErrorLineMarker);
    m_editor.setMarkerBackgroundColor(Qt::red, ErrorLineMarker);
}

void TErrorsPanelLinks::runStarted(int firstEditorLine)
{
    m_runFirstLine = firstEditorLine;
    clearMark();
}

void TErrorsPanelLinks::scriptReplaced()
{
    m_errors.clear();
    clearMark();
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
    // The viewport pointer is compared only: the panel may be half destroyed by now.
    if (watched == m_errorsViewport && event->type() == QEvent::MouseButtonDblClick)
        activateCaretLine();
    if (watched == &m_errors && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Returning true keeps Enter from reaching the panel itself.
            activateCaretLine();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TErrorsPanelLinks::activateCaretLine()
{
    // Splitting on '\n' gives one entry per text block, so blockNumber() indexes the list.
    const QStringList lines = m_errors.toPlainText().split(u'\n');
    if (const std::optional<int> runLine = runLineAt(lines, m_errors.textCursor().blockNumber()))
        showRunLine(*runLine);
}

void TErrorsPanelLinks::showRunLine(int runLine)
{
    const int line = std::min(m_runFirstLine + runLine - 1, std::max(m_editor.lines() - 1, 0));
    clearMark();
    // The margin takes room only while a line is marked; clearMark sets it back to 0.
    m_editor.setMarginWidth(MarkerMargin, MarkerMarginWidth);
    m_editor.markerAdd(line, ErrorLineMarker);
    m_editor.setCursorPosition(line, 0);
    m_editor.ensureLineVisible(line);
    m_editor.setFocus();
}

void TErrorsPanelLinks::clearMark()
{
    m_editor.markerDeleteAll(ErrorLineMarker);
    m_editor.setMarginWidth(MarkerMargin, 0);
}
