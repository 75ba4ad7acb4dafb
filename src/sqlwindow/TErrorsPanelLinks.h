#pragma once

#include <QObject>
#include <QStringList>

#include <optional>

class QPlainTextEdit;
class QsciScintilla;

// Leads from the errors panel to the script: a double-click, or Enter, on a line of an
// engine error puts the editor's caret on the line the error names and marks that line
// in the gutter until the next run. Engine errors count the lines of the text that ran,
// so the links know the editor line on which that text started.
class TErrorsPanelLinks : public QObject
{
    Q_OBJECT
public:
    TErrorsPanelLinks(QPlainTextEdit& errors, QsciScintilla& editor);

    // A run starts with its text on this editor line; the mark of the last run goes.
    void runStarted(int firstEditorLine);

    // Another script replaced the editor's text: the errors no longer name its lines, and
    // the panel is emptied along with the mark.
    void scriptReplaced();

    // The line named by the error that the line at `index` of the errors text belongs to
    // (its heading, or one of the error lines below it), counted from 1 in the text that
    // ran; none when no heading above it names a line from 1 on.
    static std::optional<int> runLineAt(const QStringList& errorLines, int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void prepareMarker();
    void activateCaretLine();
    void showRunLine(int runLine);
    void clearMark();

    QPlainTextEdit& m_errors;
    const QWidget* m_errorsViewport;
    QsciScintilla& m_editor;
    int m_runFirstLine = 0;
};
