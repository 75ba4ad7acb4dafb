#pragma once

#include <QObject>
#include <QStringList>

#include <optional>

class QPlainTextEdit;

// Leads from the errors panel to the script: a double-click, or Enter, on a line of an
// engine error asks for the line the error names, counted from 1 in the text that ran.
class TErrorsPanelLinks : public QObject
{
    Q_OBJECT
public:
    explicit TErrorsPanelLinks(QPlainTextEdit& errors);

    // The line named by the error that the line at `index` of the errors text belongs to
    // (its heading, or one of the error lines below it); none when no heading above it
    // names a line from 1 on.
    static std::optional<int> runLineAt(const QStringList& errorLines, int index);

Q_SIGNALS:
    void runLineActivated(int runLine);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void activateCaretLine();

    QPlainTextEdit& m_errors;
};
