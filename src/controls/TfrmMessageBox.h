#pragma once

#include "controls/TfrmBaseDialog.h"

namespace dal {
class EngineError;
}

class QPushButton;
class QTextBrowser;
class QUrl;

enum class TMessageKind { Error, Warning, SaveScript, Information };
// YesNoCancel: Yes, No and Cancel; Cancel (and Esc) abandons the action that asked.
// YesNoDefaultNo: Yes and No with No the default (Enter) and focused, for a question
// whose Yes destroys something.
enum class TMessageButtons { OK, YesNo, YesNoCancel, YesNoDefaultNo };

// The program's one message box for errors, warnings and questions. It is reused:
// each Setup starts from the size and text view visibility of the previous use.
// The first box created is the program's shared box, used by ShowError below.
class TfrmMessageBox : public TfrmBaseDialog
{
    Q_OBJECT
public:
    explicit TfrmMessageBox(QWidget* parent = nullptr);
    ~TfrmMessageBox() override;

    // The result of exec() when the user answered No to a question with Cancel.
    static constexpr int NoResult = 2;

    // Prepares the box; the caller shows it modally. Yes answers Accepted; No answers
    // Rejected, or NoResult where the box also offers Cancel; Cancel and Esc answer Rejected.
    void Setup(TMessageKind kind, const QString& heading, TMessageButtons buttons,
               const QString& text);
    void ShowError(const QString& heading, const QString& text);
    void ShowWarning(const QString& heading, const QString& text);
    void ShowInformation(const QString& heading, const QString& text);
    void ShowEngineError(const dal::EngineError& error);

    // The program's shared box, or none while no box exists.
    static TfrmMessageBox* shared();

protected:
    QString bodyText() const override;

private:
    void showKind(TMessageKind kind);
    void setMessageText(const QString& text);
    void placeText(const QString& heading, int shownHeight);
    int fittedTextHeight() const;
    void showButtons(TMessageButtons buttons);
    void mmTextAnchorClicked(const QUrl& link);

    QTextBrowser* mmText = nullptr;
    QPushButton* btnNo = nullptr;
    QString m_text;
};

// Shows an error in the shared message box (or, before there is one, in a box of
// its own) and waits until the user closes it.
void ShowError(const QString& heading, const QString& text);

// Shows a warning with OK in the shared message box, as ShowError does: for a slip the
// user can mend in the window that asked (a required field left empty), not a failure.
void ShowWarning(const QString& heading, const QString& text);

// Shows an information with OK in the shared message box, as ShowError does.
void ShowInformation(const QString& heading, const QString& text);

// Shows an engine error: its severity class, state and line as the heading, one
// "SQL error" line per error of its collection as the text.
void ShowEngineError(const dal::EngineError& error);
