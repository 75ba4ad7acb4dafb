#pragma once

#include <QObject>

class QDialog;

// Gives a dialog a title-bar help button that opens the dialog's help page instead of the
// pointer's context-help mode. Owned by the dialog; watches the application only while the
// dialog is shown.
class TTitleBarHelp : public QObject
{
public:
    TTitleBarHelp(QDialog& dialog, int helpContext);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDialog& m_dialog;
    int m_helpContext;
};
